// Replies that fail verification: bad check byte, refusals, a garbage first byte, an over-long
// length, a reply without the data the command needs. Each with its tries, pauses and report.
#include "tests/win/link_fixture.h"

namespace {

class FaultTest : public StationTest {};

// Pauses between tries are 1000 ms; the replies come within a few ms of their requests.
void ExpectPausesOfOneSecond(const std::vector<TranscriptLine>& requests, size_t count) {
    ASSERT_EQ(requests.size(), count);
    for (double gap : Gaps(requests)) {
        EXPECT_GE(gap, 0.95);
        EXPECT_LT(gap, 1.4);
    }
}

TEST_F(FaultTest, BadCheckByteIsAFailedTryAndTheSecondTrySucceeds) {
    ASSERT_TRUE(SimOk(SimCommand("fault badcheck 1 op=6")));
    ASSERT_TRUE(SimOk(SimCommand("press down")));
    u32 down = 0;
    EXPECT_EQ(ReadDigitalInput(10, &down), 0u);
    SimCommand("release down");
    EXPECT_EQ(down, 1u);
    ExpectPausesOfOneSecond(Requests(), 2);
    ExpectNoBox();
}

TEST_F(FaultTest, BadCheckByteOnAllThreeTemperatureTriesIsFatal) {
    ASSERT_TRUE(SimOk(SimCommand("fault badcheck 3 op=5")));
    f32 t[15];
    EXPECT_EQ(ReadTemperatures(0, t), 101u);
    ExpectPausesOfOneSecond(Requests(), 3);
    ExpectFatalClose(CommsText(44));
}

TEST_F(FaultTest, RefusalEBThenAcknowledgedOnTheSecondTry) {
    ResetOutputShadowsForTest();
    ASSERT_TRUE(SimOk(SimCommand("fault refuse EB 1 op=7")));
    EXPECT_EQ(SetDigitalOutput(12, 1), 0u);
    ExpectPausesOfOneSecond(Requests(), 2);
    EXPECT_EQ(SimCommand("get outputs"), "ok 00 40 00");
    ExpectNoBox();
}

TEST_F(FaultTest, RefusalWithAnotherCodeOnBothTriesIsFatal) {
    ASSERT_TRUE(SimOk(SimCommand("fault refuse 01 2 op=7")));
    EXPECT_EQ(ResetDigitalOutputs(), 101u);
    ExpectPausesOfOneSecond(Requests(), 2);
    ExpectFatalClose(CommsText(3));
}

TEST_F(FaultTest, RawTemperaturesFailingThreeTimesReportTheirOwnCode) {
    ASSERT_TRUE(SimOk(SimCommand("fault refuse 22 3 op=5")));
    f32 t[16];
    EXPECT_EQ(ReadRawTemperatures(0, t), 101u);
    ExpectPausesOfOneSecond(Requests(), 3);
    ExpectFatalClose(CommsText(45));
}

TEST_F(FaultTest, GarbageFirstByteFailsAOneTryCommandAndLeavesNothingForTheNextOne) {
    ASSERT_TRUE(SimOk(SimCommand("fault garbage 1 op=10")));
    EXPECT_EQ(SetLoopSetPoint(2, 120.0f), 101u);
    EXPECT_EQ(Requests().size(), 1u);
    ExpectFatalClose(CommsText(5));
    // A5 06 were taken as the header; the 00 FA behind them must not start the next reply.
    AppState.FatalError.store(0);
    ClearRecordedBoxes();
    ClearRecordedMessages();
    EXPECT_EQ(SetLoopSetPoint(2, 130.0f), 0u);
    EXPECT_EQ(Requests().size(), 2u);
    ExpectNoBox();
}

TEST_F(FaultTest, OverlongReplyIsDiscardedWithoutOverrunningTheBuffer) {
    ASSERT_TRUE(SimOk(SimCommand("fault overlength 1 op=1")));
    u32 status = 9;
    EXPECT_EQ(ReadControllerStatus(1, &status), 101u);
    EXPECT_EQ(status, 9u);
    ExpectFatalClose(CommsText(7));
    // All 258 bytes were taken off the ring, so the next exchange starts clean.
    EXPECT_EQ(CommBytesAvailable(0), 0u);
    std::vector<TranscriptLine> replies = Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Hex.substr(0, 5), "06 FF");
    AppState.FatalError.store(0);
    EXPECT_EQ(ReadControllerStatus(1, &status), 0u);
}

TEST_F(FaultTest, ShortReplyIsAFailedTryNotStaleData) {
    ASSERT_TRUE(SimOk(SimCommand("temp 6 111")));
    ASSERT_TRUE(SimOk(SimCommand("fault short 1 op=5")));
    RawAnalog[6] = -5.0f;
    f32 t[16];
    EXPECT_EQ(ReadRawTemperatures(0, t), 0u);
    EXPECT_FLOAT_EQ(t[6], 111.0f);
    ExpectPausesOfOneSecond(Requests(), 2);
    ExpectNoBox();
    SimCommand("temp 6 auto");
}

TEST_F(FaultTest, ShortReplyToBothInputReadsIsFatal) {
    ASSERT_TRUE(SimOk(SimCommand("fault short 2 op=6")));
    u32 in[13];
    EXPECT_EQ(ReadDigitalInput(0, in), 101u);
    ExpectPausesOfOneSecond(Requests(), 2);
    ExpectFatalClose(CommsText(1));
}

TEST_F(FaultTest, ShortHardwareRecordIsAFailure) {
    ASSERT_TRUE(SimOk(SimCommand("fault short 1 op=18")));
    u8 record[32] = {};
    u32 r = ReadHardwareFromController(record);
    EXPECT_EQ(r, 0u);
    EXPECT_FALSE(InnerExchangeOk(r));
    EXPECT_EQ(Requests().size(), 1u);
    ExpectFatalClose(CommsText(39));
}

TEST_F(FaultTest, OneTryCommandsReportTheirCodes) {
    struct { const char* fault; unsigned code; } cases[] = {
        {"fault refuse EB 1 op=8", 4}, {"fault refuse 10 1 op=9", 6}, {"fault badcheck 1 op=12", 8},
        {"fault refuse 10 1 op=19", 38},
    };
    u8 record[32] = {};
    for (auto& c : cases) {
        SetUp();
        ASSERT_TRUE(SimOk(SimCommand(c.fault)));
        u32 r = 0;
        switch (c.code) {
            case 4: r = SetAnalogOutput(2, 0.5f); break;
            case 6: r = SetLoopTuning(3, 1.0f, 2.0f); break;
            case 8: r = ResetController(); break;
            case 38: r = WriteHardwareToController(record); break;
        }
        EXPECT_EQ(r, c.code == 38 ? 0u : 101u) << c.fault;
        EXPECT_EQ(Requests().size(), 1u) << c.fault;
        ExpectFatalClose(CommsText(c.code));
    }
}

}  // namespace

namespace {

class RingTest : public StationTest {};

TEST_F(RingTest, FullRingDropsBytesAndItsReaderThreadReportsIt) {
    // Sixteen op 5 replies of 71 bytes each, none taken: more than the ring's 1024.
    const u8 request[] = {0x05, 0x00, 0xFB};
    ASSERT_TRUE(LinkBegin());
    for (int i = 0; i < 16; ++i) ASSERT_EQ(WriteFrame(1, request, sizeof request), 1u);
    LinkEnd();
    // The reader thread shows the box and sends to the main window, so this thread pumps.
    ASSERT_TRUE(WaitForBoxes(2, 15000)) << DescribeBoxes(RecordedBoxes());
    EXPECT_NE(RecordedBoxes()[0].Thread, GetCurrentThreadId());
    ExpectFatalClose(CommsText(33));
    EXPECT_EQ(CommBytesAvailable(0), 1024u);
    ReopenPort();
    EXPECT_EQ(CommBytesAvailable(0), 0u);
}

}  // namespace
