// Stepper lines against the simulated drive: their texts on the wire, the reply hand-off
// through the tick thread, position read-back, the speed, the wait's bound and a fatal report
// raised on the tick thread.
#include <cmath>

#include "tests/win/devices_fixture.h"

namespace {

class StepperTest : public DevicesTest {};

TEST_F(StepperTest, InitStepperSendsTheEightSetUpLinesInOrder) {
    LinkState.StepperSpeed = 0.0f;
    EXPECT_EQ(InitStepper(), 1u);
    const std::vector<std::string> expected = {"MUNIT = 51200/.5", "EUNIT= 2000/.25", "MRC = 60", "MAC = 60",
                                               "MHC = 20", "VM=1.500000", "ACCL=20.000000", "DECL=20.000000"};
    EXPECT_EQ(StepperLines(), expected);
    // Each line came back as its echo, fetched by the tick thread.
    EXPECT_EQ(StepperReplies(), expected);
    EXPECT_FLOAT_EQ(LinkState.StepperSpeed, 1.5f);
    EXPECT_EQ(LinkState.StepperReplyPending.load(), 0u);
    ExpectNoBox();
}

TEST_F(StepperTest, MovesSendTheirLinesAndKeepThePosition) {
    ASSERT_TRUE(SimOk(SimCommand("set head 4.0")));
    struct { u32 mode; f32 value; f32 from; const char* line; f32 after; } cases[] = {
        {0, 1.0f, 0.4f, "MOVR -0.400000", 0.0f},
        {0, 0.25f, 2.0f, "MOVR -0.250000", 1.75f},
        {1, 1.0f, 7.5f, "MOVR +0.300000", 7.8f},
        {1, 0.5f, 1.0f, "MOVR +0.500000", 1.5f},
        {3, 2.0f, 3.5f, "MOVR -1.500000", 2.0f},
        {3, 2.0f, 1.0f, "MOVR +1.000000", 2.0f},
        {5, 0.15f, 3.0f, "SLEW -0.150000", 3.0f},
        {6, 0.15f, 3.0f, "SLEW +0.150000", 3.0f},
    };
    for (auto& c : cases) {
        std::string mark = "case " + std::string(c.line);
        SimCommand("mark " + mark);
        LinkState.HeadPosition = c.from;
        EXPECT_EQ(MoveReflowHead(c.mode, c.value), 0u) << c.line;
        std::vector<TranscriptLine> requests = FramesOf(TranscriptSince(mark), "in");
        ASSERT_FALSE(requests.empty()) << c.line;
        EXPECT_EQ(requests[0].Meaning, std::string("stepper: ") + c.line);
        EXPECT_FLOAT_EQ(LinkState.HeadPosition, c.after) << c.line;
        if (c.mode >= 5) MoveReflowHead(4, 0.0f);
    }
    // The estimate belongs to the last relative move: 1.0 in at 1.5 in/s.
    LinkState.HeadPosition = 1.0f;
    EXPECT_EQ(MoveReflowHead(3, 2.0f), 0u);
    EXPECT_EQ(LinkState.MoveTimeEstimate, 741u);
    // A mode above 6 sends nothing.
    SimCommand("mark after");
    EXPECT_EQ(MoveReflowHead(7, 1.0f), 0u);
    EXPECT_TRUE(FramesOf(TranscriptSince("after"), "in").empty());
    ExpectNoBox();
}

TEST_F(StepperTest, PositionComesFromTheSecondReply) {
    ASSERT_EQ(SendStepperCommand("POS=1.25"), 1u);
    LinkState.HeadPosition = 9.0f;
    EXPECT_EQ(MoveReflowHead(4, 0.0f), 0u);
    EXPECT_FLOAT_EQ(LinkState.HeadPosition, 1.25f);
    EXPECT_EQ(StepperLines(), (std::vector<std::string>{"POS=1.25", "SSTP", "PRINT POS;"}));
    EXPECT_EQ(StepperReplies(), (std::vector<std::string>{"POS=1.25", "SSTP", "PRINT POS;", "1.250000"}));
    f32 position = 0.0f;
    EXPECT_EQ(ReadStepperPosition(&position), 0u);
    EXPECT_FLOAT_EQ(position, 1.25f);

    // A drive that puts a line end before its replies: the echoes still match, the position
    // is not taken for home, and a move is waited for to its end.
    ASSERT_TRUE(SimOk(SimCommand("drive framing leading")));
    EXPECT_EQ(ReadStepperPosition(&position), 0u);
    EXPECT_FLOAT_EQ(position, 1.25f);
    LinkState.HeadPosition = 1.25f;
    EXPECT_EQ(MoveReflowHead(3, 1.5f), 0u);
    EXPECT_EQ(WaitForHeadAt(1.5f, 0.25f), 0u);
    EXPECT_EQ(HeadValue("moving"), 0.0);
    EXPECT_NEAR(HeadValue("counter"), 1.5, 1e-6);
    ExpectNoBox();
}

// A position reply that is no position: without a number it is not home, and once the drive
// counts from home a number off the head's travel is no place the head can stand. Either is
// the drive's fault: nothing is kept of it and nothing moves after it. Before the first homing
// the drive counts from wherever it started, and any number is its count.
TEST_F(StepperTest, APositionReplyThatIsNoPositionIsAStepperFault) {
    struct {
        const char* reply;
        u32 countsFromHome;
        f32 kept;   // the position taken; NAN: the fault
    } cases[] = {
        {"abc", 1, NAN},       {"abc", 0, NAN},         {"", 1, NAN},
        {"9.500000", 1, NAN},  {"-0.200000", 1, NAN},   {"1e9", 1, NAN},
        {"7.850000", 1, 7.85f}, {"-0.050000", 1, -0.05f}, {"-3.250000", 0, -3.25f},
    };
    for (auto& c : cases) {
        SetUp();
        LinkState.DriveCountsFromHome.store(c.countsFromHome);
        LinkState.HeadPosition = 2.0f;
        ASSERT_TRUE(SimOk(SimCommand(std::string("drive position ") + c.reply))) << c.reply;
        const u32 stop = MoveReflowHead(4, 0.0f);
        if (!std::isnan(c.kept)) {
            EXPECT_EQ(stop, 0u) << c.reply;
            EXPECT_FLOAT_EQ(LinkState.HeadPosition, c.kept) << c.reply;
            ExpectNoBox();
            continue;
        }
        EXPECT_EQ(stop, 101u) << c.reply;
        EXPECT_FLOAT_EQ(LinkState.HeadPosition, 2.0f) << c.reply;
        // The next move is not computed from the reply: it is not made at all.
        const size_t sent = StepperLines().size();
        EXPECT_EQ(MoveReflowHead(3, 5.0f), 108u) << c.reply;
        EXPECT_EQ(StepperLines().size(), sent) << c.reply;
        ExpectFatalClose(CommsText(16));
        ReopenPort();
    }
    SimCommand("drive position auto");
}

// The end of a move is waited for by the drive's counter, not by the echo that comes when the
// drive takes it; a move that does not arrive is a failure once twice its time and 2 s passed.
TEST_F(StepperTest, WaitingForTheEndOfAMove) {
    LinkState.HeadPosition = 0.0f;
    ASSERT_EQ(MoveReflowHead(3, 1.0f), 0u);
    EXPECT_EQ(HeadValue("moving"), 1.0);  // the echo has come; the move runs on
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForHeadAt(1.0f, 1.0f), 0u);
    EXPECT_GE(GetTickCount() - start, 600u);
    EXPECT_EQ(HeadValue("moving"), 0.0);
    EXPECT_NEAR(HeadValue("height"), 1.0, 1e-6);

    // The safety switch holds the head: the move never arrives.
    ASSERT_TRUE(SimOk(SimCommand("safety open")));
    ASSERT_EQ(MoveReflowHead(3, 1.2f), 0u);
    start = GetTickCount();
    EXPECT_EQ(WaitForHeadAt(1.2f, 0.2f), 108u);
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 2000u);
    EXPECT_LT(took, 5000u);
    EXPECT_NEAR(HeadValue("height"), 1.0, 1e-6);
    SimCommand("safety closed");
    ExpectNoBox();
}

// A move down that is waited for stops where the end-of-travel switch closes, short of where
// the count put its end (the head stands lower than the count says), and fails.
TEST_F(StepperTest, AMoveDownThatIsWaitedForStopsAtTheEndOfTravel) {
    ASSERT_TRUE(SimOk(SimCommand("set head 7.4")));
    ASSERT_EQ(SendStepperCommand("POS=6.4"), 1u);
    LinkState.HeadPosition = 6.4f;
    SimCommand("mark move down");
    ASSERT_EQ(MoveReflowHead(3, 7.8f), 0u);
    EXPECT_EQ(WaitForHeadAt(7.8f, 1.4f), 108u);
    std::vector<TranscriptLine> motions;
    for (const TranscriptLine& l : TranscriptSince("move down"))
        if (l.Event == "move" && l.What != "start") motions.push_back(l);
    ASSERT_EQ(motions.size(), 1u);
    EXPECT_EQ(motions[0].What, "stop");
    EXPECT_EQ(motions[0].Text.rfind("SSTP ", 0), 0u) << motions[0].Text;
    EXPECT_GE(HeadValue("height"), 7.74);
    EXPECT_LT(HeadValue("height"), 7.95);
    EXPECT_FLOAT_EQ(LinkState.HeadPosition, static_cast<f32>(HeadValue("counter")));
    ExpectNoBox();
}

TEST_F(StepperTest, IsReflowHeadAtIncludesBothBounds) {
    struct { f32 position; u32 at; } cases[] = {{1.998f, 1}, {2.002f, 1}, {2.0f, 1}, {2.0025f, 0}, {1.9975f, 0}};
    for (auto& c : cases) {
        LinkState.HeadPosition = c.position;
        EXPECT_EQ(IsReflowHeadAt(2.0f), c.at) << c.position;
    }
}

TEST_F(StepperTest, ARefusedSpeedLineLeavesTheSpeedAndIsFatal) {
    ASSERT_TRUE(SimOk(SimCommand("fault refuse 22 1 op=11")));
    LinkState.StepperSpeed = 1.5f;
    EXPECT_EQ(SetStepperSpeed(0.15f), 112u);
    EXPECT_FLOAT_EQ(LinkState.StepperSpeed, 1.5f);
    ExpectFatalClose(CommsText(43));
}

TEST_F(StepperTest, AcknowledgementFailuresReportTheirCodes) {
    struct { const char* fault; unsigned code; } cases[] = {
        {"fault refuse EB 1 op=11", 42}, {"fault garbage 1 op=11", 40}, {"fault badcheck 1 op=11", 17},
    };
    for (auto& c : cases) {
        SetUp();
        ASSERT_TRUE(SimOk(SimCommand(c.fault)));
        EXPECT_EQ(SendStepperCommand("MRC = 60"), 0u) << c.fault;
        ExpectFatalClose(CommsText(c.code));
        ReopenPort();
    }
}

TEST_F(StepperTest, MovesBuiltOnAFailedLineFailAndKeepThePosition) {
    // Also with the link already failed (101): the move is a failure, not a success.
    AppState.FatalError.store(1);
    LinkState.HeadPosition = 2.0f;
    EXPECT_EQ(MoveReflowHead(1, 1.0f), 108u);
    EXPECT_EQ(MoveReflowHead(3, 0.5f), 108u);
    EXPECT_EQ(MoveReflowHead(4, 0.0f), 101u);
    EXPECT_EQ(SetStepperSpeed(0.15f), 112u);
    EXPECT_EQ(InitStepper(), 0u);
    EXPECT_EQ(HomeReflowHead(), 0u);
    f32 position = 5.0f;
    EXPECT_EQ(ReadStepperPosition(&position), 101u);
    EXPECT_FLOAT_EQ(position, 5.0f);
    EXPECT_FLOAT_EQ(LinkState.HeadPosition, 2.0f);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(StepperTest, AFatalReportOnTheTickThreadEndsTheWaitWithoutDeadlock) {
    gMutexFreeAtBox = -1;
    SetBoxObserver(NoteWhetherLinkIsFree);
    ASSERT_TRUE(SimOk(SimCommand("fault badcheck 1 op=16")));
    DWORD start = GetTickCount();
    // This thread owns the main window the report sends to, and waits for the reply meanwhile.
    EXPECT_EQ(SendStepperCommand("MHC = 20"), 101u);
    EXPECT_LT(GetTickCount() - start, 4000u);
    SetBoxObserver(nullptr);
    ExpectFatalClose(CommsText(19));
    std::vector<BoxRecord> boxes = RecordedBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].Thread, GetCurrentThreadId());
    EXPECT_EQ(gMutexFreeAtBox.load(), 1);
    EXPECT_EQ(LinkState.StepperReplyPending.load(), 0u);
}

TEST_F(StepperTest, ADriveThatDoesNotAnswerIsAFailureAfterTheBound) {
    ASSERT_TRUE(SimOk(SimCommand("fault drive-silent")));
    LinkState.HeadPosition = 0.0f;
    DWORD start = GetTickCount();
    // A long move has the same bound as any line: the drive answers when it takes a line.
    EXPECT_EQ(MoveReflowHead(1, 7.0f), 108u);
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 5000u);
    EXPECT_LT(took, 7000u);
    EXPECT_FLOAT_EQ(LinkState.HeadPosition, 0.0f);
    EXPECT_EQ(LinkState.StepperReplyPending.load(), 0u);
    ExpectFatalClose(CommsText(16));
    SimCommand("restart");
}

}  // namespace
