// The motion service against the simulated station: each request code with its stepper lines
// on the wire, the Action buttons pressed and released through the simulator, the head safety
// switch, the Next button as Enter, and requests cleared or replaced while the head moves.
#include <cmath>

#include "process/motion_service.h"
#include "process/run_window.h"
#include "tests/win/devices_fixture.h"

namespace {

using Lines = std::vector<std::string>;

struct Done {
    WPARAM Result;
    LPARAM Finished;
};
std::vector<Done> gDone;
LRESULT gJogMils = 25;
int gEnterKeys = 0;
WNDPROC gMainProc;

LRESULT CALLBACK RequesterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MsgMotionDone) {
        gDone.push_back({wParam, lParam});
        return 0;
    }
    if (msg == MsgGetJogDistance) return gJogMils;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK CountingMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) ++gEnterKeys;
    return CallWindowProcA(gMainProc, hwnd, msg, wParam, lParam);
}

// A release or the slide leaving home is acted on within two 100 ms ticks; the bound here
// leaves a loaded machine room and still fails a stop that waits for the move's end.
constexpr double kReactionBound = 0.6;

class MotionTest : public DevicesTest {
protected:
    static void SetUpTestSuite() {
        DevicesTest::SetUpTestSuite();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RequesterProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "MotionRequesterClass";
        RegisterClassA(&wc);
        requester_ = CreateWindowExA(0, "MotionRequesterClass", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL,
                                     GetModuleHandleA(NULL), NULL);
        ASSERT_NE(requester_, (HWND)NULL);
    }
    void SetUp() override {
        DevicesTest::SetUp();
        Clear();
        AppState.RunControl.store(1);
        // The Action buttons move the head while a wizard is open.
        AppState.ActiveWizard.store(1);
        gDone.clear();
        gJogMils = 25;
    }
    void TearDown() override {
        Clear();
        SimCommand("release up");
        SimCommand("release down");
        SimCommand("slide home");
        SimCommand("safety closed");
        // Whatever still moves (a way home after a safety stop among it) ends before the next
        // test: the service is quiet once no line has gone out for a while and the head stands.
        size_t lines = 0;
        DWORD quietSince = GetTickCount();
        EXPECT_TRUE(PumpUntil(
            [&] {
                size_t now = StepperLines().size();
                if (now != lines) {
                    lines = now;
                    quietSince = GetTickCount();
                }
                return GetTickCount() - quietSince > 500 && HeadValue("moving") == 0.0;
            },
            15000));
        MoveReflowHead(4, 0.0f);
        EXPECT_EQ(Hazards(), 0u);
    }
    void Clear() { SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0); }
    void Request(u32 code, u32 mils) {
        SendMessageA(AppWindows.RunWindowHandle, MsgMotionRequest, MAKEWPARAM(code, mils),
                     reinterpret_cast<LPARAM>(requester_));
    }
    void Mark(const std::string& what) {
        mark_ += " " + what;
        ASSERT_TRUE(SimOk(SimCommand("mark " + mark_)));
    }
    // Places the head at a height, the drive's counter with it; or the head at physical with
    // the counter at inches (a count gone wrong).
    void PlaceHead(f32 inches) { PlaceHead(inches, inches); }
    void PlaceHead(f32 inches, f32 physical) {
        char line[64];
        snprintf(line, sizeof line, "set head %f", physical);
        ASSERT_TRUE(SimOk(SimCommand(line)));
        snprintf(line, sizeof line, "POS=%f", inches);
        ASSERT_EQ(SendStepperCommand(line), 1u);
        LinkState.HeadPosition = inches;
        Mark("placed");
    }
    // The lines that move the head or set its speed, without the position reads between them.
    Lines Moves() {
        Lines out;
        for (const std::string& l : StepperLines())
            if (l != "PRINT POS;") out.push_back(l);
        return out;
    }
    bool WaitMoves(size_t count, DWORD ms) {
        return PumpUntil([&] { return Moves().size() >= count; }, ms);
    }
    bool WaitDone(size_t count, DWORD ms) {
        return PumpUntil([&] { return gDone.size() >= count; }, ms);
    }
    // The simulated drive's motion events since the mark ("start", "end", "stop").
    std::vector<TranscriptLine> Motions(const char* what) {
        std::vector<TranscriptLine> out;
        for (const TranscriptLine& l : TranscriptSince(mark_))
            if (l.Event == "move" && l.What == what) out.push_back(l);
        return out;
    }
    bool WaitMotion(const char* what, size_t count, DWORD ms) {
        return PumpUntil([&] { return Motions(what).size() >= count; }, ms);
    }
    size_t Hazards() {
        size_t n = 0;
        for (const TranscriptLine& l : ReadTranscript()) n += l.Event == "hazard";
        return n;
    }
    // Seconds from the last mark to the first request whose stepper line is `line`; -1 when
    // there is none.
    double SecondsToLine(const std::string& line) {
        std::vector<TranscriptLine> since = TranscriptSince(mark_);
        double markAt = -1;
        for (const TranscriptLine& l : ReadTranscript())
            if (l.Event == "mark" && l.Text == mark_) markAt = l.T;
        for (const TranscriptLine& l : since)
            if (l.Dir == "in" && l.Op == 11 && l.Meaning == "stepper: " + line) return markAt < 0 ? -1 : l.T - markAt;
        return -1;
    }
    // The stop's position read has come back.
    bool StoppedAndReadBack() {
        return PumpUntil([this] { return std::fabs(LinkState.HeadPosition - HeadValue("counter")) < 1e-4; }, 3000);
    }
    // Since the last mark: the head was stopped by an SSTP that went out within two ticks of it,
    // before the move reached its end.
    void ExpectStoppedShort() {
        ASSERT_TRUE(WaitMotion("stop", 1, 5000));
        ExpectStopSentInTime();
        EXPECT_TRUE(Motions("end").empty());
    }
    // An SSTP went out since the last mark, within two ticks of it.
    void ExpectStopSentInTime() {
        double reaction = SecondsToLine("SSTP");
        EXPECT_GE(reaction, 0.0) << "no SSTP since the mark";
        EXPECT_LT(reaction, kReactionBound);
    }
    // Pumps for a while so that the service has had its chance to act (nothing must happen).
    void Quiet(DWORD ms) { PumpUntil([] { return false; }, ms); }

    static HWND requester_;
};
HWND MotionTest::requester_;

TEST_F(MotionTest, HoldToMoveGoesToTheTargetAndFinishesOnRelease) {
    Request(1, 1000);
    Quiet(300);
    EXPECT_TRUE(StepperLines().empty());
    ASSERT_TRUE(SimOk(SimCommand("press down")));
    // The drive takes the move at once; held, it runs on to its end and nothing is finished yet.
    ASSERT_TRUE(WaitMotion("end", 1, 5000));
    Quiet(300);
    EXPECT_TRUE(gDone.empty());
    ASSERT_TRUE(SimOk(SimCommand("release down")));
    ASSERT_TRUE(WaitDone(1, 5000));
    EXPECT_EQ(gDone[0].Result, 0u);
    EXPECT_EQ(gDone[0].Finished, 1);
    EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 0u);
    EXPECT_EQ(Moves(), (Lines{"MOVR +1.000000", "SSTP"}));
    EXPECT_NEAR(HeadValue("height"), 1.0, 0.002);

    // Already there: a zero-length move and a stop, then finished.
    gDone.clear();
    Mark("again");
    Request(1, 1000);
    SimCommand("press up");
    ASSERT_TRUE(WaitMoves(1, 3000));
    SimCommand("release up");
    ASSERT_TRUE(WaitDone(1, 5000));
    EXPECT_EQ(gDone[0].Result, 0u);
    EXPECT_EQ(Moves(), (Lines{"MOVR -0.000000", "SSTP"}));
    ExpectNoBox();
}

// Let go mid-move, the head stops where it is within two ticks, the request is not finished,
// and the position is the drive's; for a hold-to-move request, pressing again moves on to the
// target and finishes there.
TEST_F(MotionTest, ReleasedMidMoveStopsTheHeadShortOfTheTarget) {
    struct Case {
        u32 code;
        u32 mils;
        const char* first;     // the line that starts the move
        double releaseAt;      // inches the head has moved when the button is let go
        bool slow;
    } cases[] = {
        {1, 2000, "MOVR +2.000000", 0.4, false},
        {3, 0, "MOVR +2.250000", 0.1, true},
        {14, 0, "MOVR +7.800000", 0.1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        gDone.clear();
        Mark("code");
        Request(c.code, c.mils);
        SimCommand("press down");
        ASSERT_TRUE(PumpUntil([&] { return HeadValue("height") > c.releaseAt; }, 10000));
        SimCommand("release down");
        Lines started = Moves();
        ASSERT_EQ(started.size(), c.slow ? 2u : 1u);
        EXPECT_EQ(started.back(), c.first);
        Mark("released");
        ExpectStoppedShort();
        ASSERT_TRUE(StoppedAndReadBack());
        if (c.slow) {
            ASSERT_TRUE(PumpUntil([this] { return HeadValue("vm") == 1.5; }, 3000));
        }
        Quiet(300);
        EXPECT_TRUE(gDone.empty());
        EXPECT_EQ(RunWizardState.MotionRequestCode.load(), c.code);
        EXPECT_LT(HeadValue("height"), c.releaseAt + 0.3);
        Clear();
        PlaceHead(0.0f);
    }

    // Pressing again moves on from where the head stopped, to the target, and finishes there.
    gDone.clear();
    Mark("on");
    Request(1, 1000);
    SimCommand("press down");
    ASSERT_TRUE(PumpUntil([&] { return HeadValue("height") > 0.3; }, 5000));
    SimCommand("release down");
    ASSERT_TRUE(WaitMotion("stop", 1, 5000));
    ASSERT_TRUE(StoppedAndReadBack());
    Quiet(300);
    EXPECT_TRUE(gDone.empty());
    f32 stoppedAt = LinkState.HeadPosition;
    EXPECT_LT(stoppedAt, 0.9f);
    SimCommand("press down");
    ASSERT_TRUE(WaitMotion("end", 1, 5000));
    SimCommand("release down");
    ASSERT_TRUE(WaitDone(1, 5000));
    EXPECT_EQ(gDone[0].Result, 0u);
    Lines moves = Moves();
    ASSERT_EQ(moves.size(), 4u);
    char onward[32];
    snprintf(onward, sizeof onward, "MOVR +%f", 1.0f - stoppedAt);
    EXPECT_EQ(moves[2], onward);
    EXPECT_NEAR(HeadValue("height"), 1.0, 0.002);
    ExpectNoBox();
}

TEST_F(MotionTest, TimedAndInterlockedHoldToMove) {
    // Code 9 finishes once the move's time has passed, with the button still held.
    Request(9, 500);
    SimCommand("press down");
    ASSERT_TRUE(WaitDone(1, 5000));
    EXPECT_EQ(gDone[0].Result, 0u);
    EXPECT_EQ(Moves(), (Lines{"MOVR +0.500000", "SSTP"}));
    EXPECT_NEAR(HeadValue("height"), 0.5, 0.002);
    SimCommand("release down");

    // Codes 12 and 13 do not move while the camera slide is away from home, and stop a move
    // under way as soon as the slide leaves, with the button still held.
    for (u32 code : {12u, 13u}) {
        SCOPED_TRACE(code);
        Mark("interlock");
        ASSERT_TRUE(SimOk(SimCommand("slide out")));
        Request(code, 3000);
        SimCommand("press down");
        Quiet(600);
        EXPECT_TRUE(StepperLines().empty());
        SimCommand("release down");
        SimCommand("slide home");
        Clear();

        gDone.clear();
        PlaceHead(0.0f);
        Request(code, 3000);
        SimCommand("press down");
        ASSERT_TRUE(PumpUntil([&] { return HeadValue("height") > 0.3; }, 5000));
        SimCommand("slide moving");
        Mark("slide left");
        ExpectStoppedShort();
        Quiet(300);
        EXPECT_TRUE(gDone.empty());
        EXPECT_EQ(CountOf(Moves(), "SSTP"), 1u);
        EXPECT_EQ(Moves().size(), 1u);  // no new move with the slide away, button held or not
        SimCommand("release down");
        SimCommand("slide home");
        Clear();
    }
    ExpectNoBox();
}

// The coarse and manual codes once each, and a single step at the current speed.
TEST_F(MotionTest, CoarseManualAndSingleStepCodes) {
    // Code 4 goes down at the slow speed to 7.06, and only while the head is above it.
    PlaceHead(6.9f);
    Request(4, 0);
    SimCommand("press down");
    ASSERT_TRUE(WaitMotion("end", 1, 5000));
    SimCommand("release down");
    ASSERT_TRUE(WaitMoves(4, 5000));
    EXPECT_EQ(Moves(), (Lines{"VM=0.150000", "MOVR +0.160000", "SSTP", "VM=1.500000"}));
    Mark("at 7.06");
    SimCommand("press down");
    Quiet(500);
    SimCommand("release down");
    EXPECT_TRUE(StepperLines().empty());
    Clear();

    // Code 14 up: the slow speed to home, stopped on release.
    PlaceHead(1.0f);
    Request(14, 0);
    SimCommand("press up");
    ASSERT_TRUE(PumpUntil([this] { return HeadValue("height") < 0.9; }, 5000));
    SimCommand("release up");
    ASSERT_TRUE(WaitMoves(4, 5000));
    EXPECT_EQ(Moves(), (Lines{"VM=0.150000", "MOVR -1.000000", "SSTP", "VM=1.500000"}));
    EXPECT_TRUE(Motions("end").empty());
    Clear();

    // Code 15: Down to 6.5 and Up to home at the normal speed, only with the slide at home.
    PlaceHead(1.0f);
    Request(15, 0);
    SimCommand("press down");
    ASSERT_TRUE(PumpUntil([this] { return HeadValue("height") > 1.2; }, 5000));
    SimCommand("release down");
    ASSERT_TRUE(WaitMoves(2, 5000));
    ASSERT_TRUE(StoppedAndReadBack());
    EXPECT_EQ(Moves(), (Lines{"MOVR +5.500000", "SSTP"}));
    Mark("up");
    f32 at = LinkState.HeadPosition;
    SimCommand("press up");
    ASSERT_TRUE(WaitMotion("end", 1, 8000));
    SimCommand("release up");
    ASSERT_TRUE(WaitMoves(2, 5000));
    ASSERT_TRUE(StoppedAndReadBack());
    char up[32];
    snprintf(up, sizeof up, "MOVR -%f", at);
    EXPECT_EQ(Moves(), (Lines{up, "SSTP"}));
    Mark("slide out");
    SimCommand("slide out");
    SimCommand("press down");
    Quiet(500);
    SimCommand("release down");
    EXPECT_TRUE(Moves().empty());
    EXPECT_TRUE(gDone.empty());  // it never finishes by itself
    SimCommand("slide home");
    Clear();

    // Code 8: one step down at the current speed, made to its end, then code 11.
    PlaceHead(1.0f);
    Request(8, 200);
    ASSERT_TRUE(PumpUntil([] { return RunWizardState.MotionRequestCode.load() == 11; }, 5000));
    EXPECT_EQ(Moves(), (Lines{"MOVR +0.200000"}));
    EXPECT_EQ(Motions("end").size(), 1u);
    EXPECT_NEAR(HeadValue("height"), 1.2, 1e-4);
    ExpectNoBox();
}

// The head lower than its count says: the end-of-travel switch closing under a move down stops
// it there, short of where the count put the move's end, and with the switch closed no move
// down starts again while the button is held.
TEST_F(MotionTest, AMoveDownStopsWhereTheEndOfTravelSwitchCloses) {
    struct Case {
        u32 code, mils;
        f32 count;
        Lines moves;
    } cases[] = {
        {1, 7800, 6.6f, {"MOVR +1.200000", "SSTP"}},                              // hold to a target
        {14, 0, 6.6f, {"VM=0.150000", "MOVR +1.200000", "SSTP", "VM=1.500000"}},  // coarse to 7.8
        {4, 0, 6.0f, {"VM=0.150000", "MOVR +1.060000", "SSTP", "VM=1.500000"}},   // coarse to 7.06
        {15, 0, 5.0f, {"MOVR +1.500000", "SSTP"}},                                // manual to 6.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PlaceHead(c.count, 7.6f);   // the switch closes at 7.749
        Request(c.code, c.mils);
        SimCommand("press down");
        ASSERT_TRUE(WaitMotion("stop", 1, 8000)) << SimCommand("get head");
        Quiet(500);
        SimCommand("release down");
        ASSERT_TRUE(StoppedAndReadBack());
        EXPECT_EQ(Moves(), c.moves);
        ASSERT_EQ(Motions("stop").size(), 1u);
        EXPECT_EQ(Motions("stop")[0].Text.rfind("SSTP ", 0), 0u) << Motions("stop")[0].Text;
        EXPECT_TRUE(Motions("end").empty()) << "the move ran to its count";
        EXPECT_GE(HeadValue("height"), 7.74);
        EXPECT_TRUE(gDone.empty());
        Clear();
        ASSERT_TRUE(PumpUntil([] { return RunWizardState.MotionRequestCode.load() == 0; }, 2000));
    }
    // With the count right (the head 0.05 in above it, as homing leaves it), a move to the end
    // of the travel ends where the switch closes, and the release finishes it as at any other
    // height.
    PlaceHead(7.0f, 6.95f);
    Request(1, 7800);
    SimCommand("press down");
    ASSERT_TRUE(WaitMotion("end", 1, 5000));
    Quiet(300);
    SimCommand("release down");
    ASSERT_TRUE(WaitDone(1, 3000));
    EXPECT_EQ(gDone[0].Result, 0u);
    EXPECT_EQ(gDone[0].Finished, 1);
    EXPECT_EQ(Moves(), (Lines{"MOVR +0.800000", "SSTP"}));
    EXPECT_TRUE(Motions("stop").empty());
    ExpectNoBox();
}

TEST_F(MotionTest, FineStepsEachAfterTheOneBeforeHasEnded) {
    PlaceHead(1.0f);
    Request(10, 0);
    SimCommand("press up");
    ASSERT_TRUE(WaitMoves(9, 8000));
    SimCommand("release up");
    Quiet(800);
    Lines lines = Moves();
    ASSERT_GE(lines.size(), 9u);
    ASSERT_EQ(lines.size() % 3, 0u);
    for (size_t i = 0; i < lines.size(); i += 3)
        EXPECT_EQ((Lines{lines[i], lines[i + 1], lines[i + 2]}), (Lines{"VM=0.150000", "MOVR -0.025000", "VM=1.500000"}));
    EXPECT_NEAR(LinkState.HeadPosition, 1.0f - 0.025f * (lines.size() / 3), 1e-4f);
    EXPECT_NEAR(HeadValue("height"), LinkState.HeadPosition, 1e-4);
    // Every step ran to its end before the next one started, none was cut short.
    EXPECT_EQ(Motions("start").size(), lines.size() / 3);
    EXPECT_EQ(Motions("end").size(), lines.size() / 3);
    EXPECT_TRUE(Motions("stop").empty());

    // Code 11 Down at 2.0 with a quarter-inch jog: 2.25 is not below 2.25, so no move.
    PlaceHead(2.0f);
    gJogMils = 250;
    Request(11, 0);
    SimCommand("press down");
    Quiet(600);
    SimCommand("release down");
    EXPECT_TRUE(StepperLines().empty());
    ExpectNoBox();
}

TEST_F(MotionTest, SingleJogStepsBecomeJogRequestsOnceMade) {
    // One slow step up by the target; the request becomes code 10 only when the head stands
    // at its end (a lift's vacuum check waits for that).
    PlaceHead(1.0f);
    Request(5, 250);
    ASSERT_TRUE(WaitMoves(2, 3000));
    EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 5u);
    ASSERT_TRUE(PumpUntil([] { return RunWizardState.MotionRequestCode.load() == 10; }, 5000));
    EXPECT_EQ(HeadValue("moving"), 0.0);
    EXPECT_NEAR(HeadValue("height"), 0.75, 1e-4);
    EXPECT_EQ(Moves(), (Lines{"VM=0.150000", "MOVR -0.250000", "VM=1.500000"}));
    // A step that would reach 7.8 is not made: no move and no speed change.
    PlaceHead(7.78f);
    Request(7, 50);
    ASSERT_TRUE(PumpUntil([] { return RunWizardState.MotionRequestCode.load() == 10; }, 2000));
    Quiet(300);
    EXPECT_TRUE(StepperLines().empty());
    // While code 11 is pending a jog request 5 turns into 6 (a step at the current speed).
    Request(11, 0);
    Request(5, 30);
    ASSERT_TRUE(PumpUntil([] { return RunWizardState.MotionRequestCode.load() == 11; }, 2000));
    EXPECT_EQ(Moves(), (Lines{"MOVR -0.030000"}));
    // Two steps asked for before the first has ended are both made whole, one after the other
    // (the second, asked for while the first was pending, is a slow one).
    PlaceHead(7.0f);
    Request(11, 0);
    Request(5, 500);
    ASSERT_TRUE(WaitMotion("start", 1, 3000));
    Request(5, 500);
    ASSERT_TRUE(PumpUntil([this] { return Motions("end").size() == 2 && RunWizardState.MotionRequestCode.load() == 10; }, 10000));
    EXPECT_EQ(Moves(), (Lines{"MOVR -0.500000", "VM=0.150000", "MOVR -0.500000", "VM=1.500000"}));
    EXPECT_TRUE(Motions("stop").empty());
    EXPECT_NEAR(HeadValue("height"), 6.0, 1e-4);
    ExpectNoBox();
}

TEST_F(MotionTest, AClearedOrReplacedRequestStopsTheHeadWhereItIs) {
    PlaceHead(1.0f);
    Request(2, 0);
    SimCommand("press down");
    ASSERT_TRUE(WaitMoves(1, 3000));
    ASSERT_TRUE(PumpUntil([this] { return HeadValue("height") > 1.2; }, 5000));
    Clear();
    ASSERT_TRUE(WaitMoves(2, 3000));
    EXPECT_EQ(Moves(), (Lines{"SLEW +0.150000", "SSTP"}));
    ASSERT_TRUE(StoppedAndReadBack());
    EXPECT_EQ(HeadValue("moving"), 0.0);
    // The position is the drive's, not a target.
    EXPECT_NEAR(LinkState.HeadPosition, HeadValue("counter"), 1e-4);
    EXPECT_GT(LinkState.HeadPosition, 1.2f);
    SimCommand("release down");

    // Replaced by another request mid-slew: stopped too.
    Mark("replaced");
    Request(2, 0);
    SimCommand("press up");
    ASSERT_TRUE(WaitMoves(1, 3000));
    Request(10, 0);
    ASSERT_TRUE(WaitMoves(2, 3000));
    EXPECT_EQ(Moves()[1], "SSTP");
    SimCommand("release up");
    Quiet(300);
    EXPECT_EQ(HeadValue("moving"), 0.0);

    // A jog step cut off by a new request is stopped and the normal speed restored.
    PlaceHead(1.0f);
    gJogMils = 500;
    Request(10, 0);
    SimCommand("press up");
    ASSERT_TRUE(WaitMotion("start", 1, 3000));
    SimCommand("release up");
    Request(1, 1000);
    ASSERT_TRUE(WaitMoves(4, 3000));
    EXPECT_EQ(Moves(), (Lines{"VM=0.150000", "MOVR -0.500000", "SSTP", "VM=1.500000"}));
    ExpectNoBox();
}

// The head safety switch open: the head stands where it was (cut by the switch, or stopped by
// the program where the switch is only an input), the position is read back from the drive,
// the request ends with 111, and the way home waits for the switch to close again.
TEST_F(MotionTest, TheSafetySwitchStopsTheHeadAndItGoesHomeOnceClosed) {
    struct Case {
        u32 code;
        u32 mils;
        const char* press;
        LPARAM finished;
        bool cuts;          // the switch cuts the motor, or is only input 5
    } cases[] = {
        {1, 2000, "press down", 1, true},    // during a MOVR
        {2, 0, "press down", 0, true},       // during a slew: not finished
        {1, 2000, "press down", 1, false},   // the program's SSTP alone stops the head
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.cuts ? "switch cuts the motor" : "switch is only an input");
        gDone.clear();
        ASSERT_TRUE(SimOk(SimCommand(c.cuts ? "safety cut on" : "safety cut off")));
        PlaceHead(1.0f);
        Request(c.code, c.mils);
        SimCommand(c.press);
        ASSERT_TRUE(PumpUntil([this] { return HeadValue("height") > 1.2; }, 5000));
        Mark("opened");
        ASSERT_TRUE(SimOk(SimCommand("safety open")));
        ASSERT_TRUE(WaitDone(1, 5000));
        EXPECT_EQ(gDone.back().Result, 111u);
        EXPECT_EQ(gDone.back().Finished, c.finished);
        EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 0u);
        ExpectStopSentInTime();
        ASSERT_EQ(Motions("stop").size(), 1u);
        EXPECT_NE(Motions("stop")[0].Text.find(c.cuts ? "motor power cut" : "SSTP"), std::string::npos)
            << Motions("stop")[0].Text;
        double stood = HeadValue("height");
        EXPECT_GT(stood, 1.2);
        EXPECT_NEAR(LinkState.HeadPosition, HeadValue("counter"), 1e-4);  // not taken for home
        SimCommand(std::string("release ") + (c.press + 6));
        // Nothing is sent toward home while the switch is open.
        Quiet(1000);
        for (const std::string& line : Moves()) EXPECT_EQ(line.find("MOVR"), std::string::npos) << line;
        EXPECT_EQ(HeadValue("height"), stood);
        Mark("closed");
        ASSERT_TRUE(SimOk(SimCommand("safety closed")));
        ASSERT_TRUE(WaitMotion("end", 1, 8000));
        Lines moves = Moves();
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves[0].rfind("MOVR -", 0), 0u);
        EXPECT_NEAR(HeadValue("counter"), 0.0, 1e-4);
        EXPECT_NEAR(LinkState.HeadPosition, 0.0f, 1e-4f);
        EXPECT_EQ(gDone.size(), 1u);
        Quiet(300);
    }
    SimCommand("safety cut on");

    // Open before the button is pressed: the head never starts towards the target.
    gDone.clear();
    SimCommand("safety open");
    Mark("before");
    Request(1, 2000);
    SimCommand("press down");
    ASSERT_TRUE(WaitDone(1, 5000));
    EXPECT_EQ(gDone[0].Result, 111u);
    EXPECT_EQ(gDone[0].Finished, 1);
    for (const std::string& line : StepperLines()) EXPECT_EQ(line.find("MOVR +"), std::string::npos) << line;
    ExpectNoBox();
}

// The safety check comes last on every tick, also after a request ended on it: the switch that
// opens while a release stops the head is told to the requester at once.
TEST_F(MotionTest, TheSafetySwitchIsCheckedAfterARequestFinishesOnTheSameTick) {
    PlaceHead(0.0f);
    Request(1, 500);
    SimCommand("press down");
    ASSERT_TRUE(WaitMotion("end", 1, 5000));
    SimCommand("release down");
    // Once the stop is on its way (the tick's first read saw the switch closed), the switch
    // opens; late replies keep the stop going while it does.
    ASSERT_TRUE(PumpUntil([this] { return CountOf(Moves(), "SSTP") == 1; }, 3000));
    ASSERT_TRUE(SimOk(SimCommand("fault delay 400 3 op=16")));
    ASSERT_TRUE(SimOk(SimCommand("safety open")));
    ASSERT_TRUE(WaitDone(2, 5000));
    EXPECT_EQ(gDone[0].Result, 0u);
    EXPECT_EQ(gDone[1].Result, 111u);
    EXPECT_EQ(gDone[1].Finished, 1);
    ExpectNoBox();
}

TEST_F(MotionTest, ACancelStopsASlewAndEndsTheRequest) {
    PlaceHead(1.0f);
    Request(2, 0);
    SimCommand("press down");
    ASSERT_TRUE(WaitMoves(1, 3000));
    AppState.RunControl.store(2);
    ASSERT_TRUE(WaitDone(1, 5000));
    AppState.RunControl.store(1);
    EXPECT_EQ(gDone[0].Result, 0u);
    EXPECT_EQ(gDone[0].Finished, 1);
    EXPECT_EQ(StepperLines(), (Lines{"SLEW +0.150000", "SSTP", "PRINT POS;"}));
    EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 0u);
    ExpectNoBox();
}

TEST_F(MotionTest, TheNextButtonIsOneEnterKeyPerPress) {
    gMainProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(AppWindows.MainWindowHandle, GWLP_WNDPROC,
                                                           reinterpret_cast<LONG_PTR>(CountingMainProc)));
    gEnterKeys = 0;
    AppState.ActiveWizard = 1;
    Quiet(300);
    // Held for several polls: one key.
    SimCommand("press next");
    ASSERT_TRUE(PumpUntil([] { return gEnterKeys >= 1; }, 2000));
    Quiet(400);
    EXPECT_EQ(gEnterKeys, 1);
    SimCommand("release next");
    Quiet(200);
    SimCommand("press next");
    ASSERT_TRUE(PumpUntil([] { return gEnterKeys >= 2; }, 2000));
    SimCommand("release next");
    // No wizard open: the button is not polled.
    AppState.ActiveWizard = 0;
    Quiet(200);
    SimCommand("press next");
    Quiet(400);
    SimCommand("release next");
    EXPECT_EQ(gEnterKeys, 2);
    SetWindowLongPtrA(AppWindows.MainWindowHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gMainProc));
    ExpectNoBox();
}

}  // namespace

namespace {

struct LineResult {
    const char* Line;
    u32 Result = 999;
};

void SendLine(void* p) {
    auto* r = static_cast<LineResult*>(p);
    r->Result = SendStepperCommand(r->Line);
}

DWORD WINAPI SendLineThread(LPVOID p) {
    SendLine(p);
    return 0;
}

TEST_F(MotionTest, TwoThreadsLinesWaitTheirTurn) {
    // The action thread and the step thread both send lines; the reply hand-off serves one at
    // a time, so a line sent while another waits for its echo must wait, not take its reply.
    LineResult move{"MOVR +0.500000"};
    LineResult other{"MRC = 60"};
    // The drive answers at once; a late message status keeps the first reply outstanding.
    ASSERT_TRUE(SimOk(SimCommand("fault delay 600 op=14")));
    HANDLE t = CreateThread(NULL, 0, SendLineThread, &move, 0, NULL);
    ASSERT_TRUE(PumpUntil([] { return LinkState.StepperReplyPending.load() == 1; }, 3000));
    ASSERT_TRUE(RunPumping(SendLine, &other, 8000));
    ASSERT_TRUE(Motions("start").size() == 1);
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(t, 0) == WAIT_OBJECT_0; }, 8000));
    CloseHandle(t);
    EXPECT_EQ(move.Result, 1u);
    EXPECT_EQ(other.Result, 1u);
    EXPECT_EQ(StepperReplies(), (Lines{"MOVR +0.500000", "MRC = 60"}));
    ExpectNoBox();
}

}  // namespace
