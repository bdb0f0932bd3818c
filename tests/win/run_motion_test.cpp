// The motion service against the simulated station: each request code with its stepper lines
// on the wire, the Action buttons pressed and released through the simulator, the head safety
// switch, the Next button as Enter, and requests cleared or replaced while the head moves.
#include <cmath>

#include "process/motion_service.h"
#include "process/run_window.h"
#include "tests/win/devices_fixture.h"

namespace {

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
        gDone.clear();
        gJogMils = 25;
    }
    void TearDown() override {
        Clear();
        SimCommand("release up");
        SimCommand("release down");
        SimCommand("safety closed");
        // Whatever still moves is stopped before the next test.
        PumpUntil([] { return false; }, 300);
        MoveReflowHead(4, 0.0f);
    }
    void Clear() { SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0); }
    void Request(u32 code, u32 mils) {
        SendMessageA(AppWindows.RunWindowHandle, MsgMotionRequest, MAKEWPARAM(code, mils),
                     reinterpret_cast<LPARAM>(requester_));
    }
    // Places the head at a height, the drive's counter with it.
    void PlaceHead(f32 inches) {
        char line[64];
        snprintf(line, sizeof line, "set head %f", inches);
        ASSERT_TRUE(SimOk(SimCommand(line)));
        snprintf(line, sizeof line, "POS=%f", inches);
        ASSERT_EQ(SendStepperCommand(line), 1u);
        LinkState.HeadPosition = inches;
        SimCommand("mark " + mark_ + " placed");
        mark_ += " placed";
    }
    bool WaitLines(size_t count, DWORD ms) {
        return PumpUntil([&] { return StepperLines().size() >= count; }, ms);
    }
    bool WaitDone(size_t count, DWORD ms) {
        return PumpUntil([&] { return gDone.size() >= count; }, ms);
    }
    // Pumps for a while so that the service has had its chance to act (nothing must happen).
    void Quiet(DWORD ms) { PumpUntil([] { return false; }, ms); }

    static HWND requester_;
};
HWND MotionTest::requester_;

using Lines = std::vector<std::string>;

TEST_F(MotionTest, HoldToMoveGoesToTheTargetAndFinishesOnRelease) {
    Request(1, 1000);
    Quiet(300);
    EXPECT_TRUE(StepperLines().empty());
    ASSERT_TRUE(SimOk(SimCommand("press down")));
    ASSERT_TRUE(WaitLines(1, 3000));
    ASSERT_TRUE(PumpUntil([] { return std::fabs(LinkState.HeadPosition - 1.0f) < 1e-4f; }, 5000));
    ASSERT_TRUE(SimOk(SimCommand("release down")));
    ASSERT_TRUE(WaitDone(1, 5000));
    EXPECT_EQ(gDone[0].Result, 0u);
    EXPECT_EQ(gDone[0].Finished, 1);
    EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 0u);
    EXPECT_EQ(StepperLines(), (Lines{"MOVR +1.000000", "SSTP", "PRINT POS;"}));
    EXPECT_NEAR(HeadValue("height"), 1.0, 0.002);

    // Already there: a zero-length move and a stop, then finished.
    gDone.clear();
    SimCommand("mark " + mark_ + " again");
    mark_ += " again";
    Request(1, 1000);
    SimCommand("press up");
    ASSERT_TRUE(WaitLines(1, 3000));
    SimCommand("release up");
    ASSERT_TRUE(WaitDone(1, 5000));
    EXPECT_EQ(gDone[0].Result, 0u);
    EXPECT_EQ(StepperLines(), (Lines{"MOVR -0.000000", "SSTP", "PRINT POS;"}));
    ExpectNoBox();
}

TEST_F(MotionTest, ReleasedShortOfTheTargetDoesNotFinish) {
    // The head is stopped short by a fault of its own: the drive's counter says 0.99.
    Request(1, 1000);
    SimCommand("press down");
    ASSERT_TRUE(WaitLines(1, 3000));
    ASSERT_TRUE(PumpUntil([] { return std::fabs(LinkState.HeadPosition - 1.0f) < 1e-4f; }, 5000));
    ASSERT_EQ(SendStepperCommand("POS=0.990000"), 1u);
    SimCommand("release down");
    ASSERT_TRUE(PumpUntil([] { return std::fabs(LinkState.HeadPosition - 0.99f) < 1e-4f; }, 5000));
    Quiet(300);
    EXPECT_TRUE(gDone.empty());
    EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 1u);
    // Pressing again moves on to the target.
    SimCommand("press down");
    ASSERT_TRUE(PumpUntil([] { return std::fabs(LinkState.HeadPosition - 1.0f) < 1e-4f; }, 5000));
    SimCommand("release down");
    ASSERT_TRUE(WaitDone(1, 5000));
    Lines lines = StepperLines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "MOVR +0.010000");
    ExpectNoBox();
}

TEST_F(MotionTest, TimedAndInterlockedHoldToMove) {
    // Code 9 finishes once the move's time has passed, with the button still held.
    Request(9, 500);
    SimCommand("press down");
    ASSERT_TRUE(WaitDone(1, 5000));
    EXPECT_EQ(gDone[0].Result, 0u);
    EXPECT_EQ(StepperLines(), (Lines{"MOVR +0.500000", "SSTP", "PRINT POS;"}));
    SimCommand("release down");

    // Codes 12 and 13 do not move while the camera slide is away from home.
    for (u32 code : {12u, 13u}) {
        SimCommand("mark " + mark_ + " interlock");
        mark_ += " interlock";
        ASSERT_TRUE(SimOk(SimCommand("slide out")));
        Request(code, 1000);
        SimCommand("press down");
        Quiet(600);
        EXPECT_TRUE(StepperLines().empty()) << code;
        SimCommand("release down");
        SimCommand("slide home");
        Clear();
    }
    ExpectNoBox();
}

TEST_F(MotionTest, CoarseMovesAtTheSlowSpeedAndStopOnRelease) {
    PlaceHead(2.0f);
    Request(3, 0);
    SimCommand("press down");
    ASSERT_TRUE(WaitLines(2, 3000));
    SimCommand("release down");
    ASSERT_TRUE(WaitLines(5, 8000));
    Quiet(300);
    // Down to 2.25 at 0.15 in/s, stopped and read back, the normal speed again; not finished,
    // since a coarse request's target is home.
    EXPECT_EQ(StepperLines(), (Lines{"VM=0.150000", "MOVR +0.250000", "SSTP", "PRINT POS;", "VM=1.500000"}));
    EXPECT_TRUE(gDone.empty());
    EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 3u);
    EXPECT_NEAR(HeadValue("vm"), 1.5, 1e-6);
    ExpectNoBox();
}

TEST_F(MotionTest, FineStepsByTheJogDistanceWhileHeld) {
    PlaceHead(1.0f);
    Request(10, 0);
    SimCommand("press up");
    ASSERT_TRUE(WaitLines(6, 5000));
    SimCommand("release up");
    Quiet(500);
    Lines lines = StepperLines();
    ASSERT_GE(lines.size(), 6u);
    ASSERT_EQ(lines.size() % 3, 0u);
    for (size_t i = 0; i < lines.size(); i += 3)
        EXPECT_EQ((Lines{lines[i], lines[i + 1], lines[i + 2]}), (Lines{"VM=0.150000", "MOVR -0.025000", "VM=1.500000"}));
    EXPECT_NEAR(LinkState.HeadPosition, 1.0f - 0.025f * (lines.size() / 3), 1e-4f);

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

TEST_F(MotionTest, SingleJogStepsBecomeJogRequests) {
    // One slow step up by the target, then code 10.
    PlaceHead(1.0f);
    Request(5, 40);
    ASSERT_TRUE(WaitLines(3, 3000));
    ASSERT_TRUE(PumpUntil([] { return RunWizardState.MotionRequestCode.load() == 10; }, 2000));
    EXPECT_EQ(StepperLines(), (Lines{"VM=0.150000", "MOVR -0.040000", "VM=1.500000"}));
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
    EXPECT_EQ(StepperLines(), (Lines{"MOVR -0.030000"}));
    ExpectNoBox();
}

TEST_F(MotionTest, AClearedOrReplacedRequestStopsTheHeadWhereItIs) {
    PlaceHead(1.0f);
    Request(2, 0);
    SimCommand("press down");
    ASSERT_TRUE(WaitLines(1, 3000));
    ASSERT_TRUE(PumpUntil([this] { return HeadValue("height") > 1.2; }, 5000));
    Clear();
    ASSERT_TRUE(WaitLines(3, 3000));
    EXPECT_EQ(StepperLines(), (Lines{"SLEW +0.150000", "SSTP", "PRINT POS;"}));
    Quiet(300);
    EXPECT_EQ(HeadValue("moving"), 0.0);
    // The position is the drive's, not a target.
    EXPECT_NEAR(LinkState.HeadPosition, HeadValue("counter"), 1e-4);
    EXPECT_GT(LinkState.HeadPosition, 1.2f);
    SimCommand("release down");

    // Replaced by another request mid-slew: stopped too.
    SimCommand("mark " + mark_ + " replaced");
    mark_ += " replaced";
    Request(2, 0);
    SimCommand("press up");
    ASSERT_TRUE(WaitLines(1, 3000));
    Request(10, 0);
    ASSERT_TRUE(WaitLines(3, 3000));
    EXPECT_EQ(StepperLines()[1], "SSTP");
    SimCommand("release up");
    Quiet(300);
    EXPECT_EQ(HeadValue("moving"), 0.0);
    ExpectNoBox();
}

TEST_F(MotionTest, TheSafetySwitchStopsTheHeadAndSendsItHome) {
    // Opened during a slew: stop, back to 0.0, request ended with 111 (not finished, code 2).
    PlaceHead(1.0f);
    Request(2, 0);
    SimCommand("press down");
    ASSERT_TRUE(WaitLines(1, 3000));
    ASSERT_TRUE(SimOk(SimCommand("safety open")));
    ASSERT_TRUE(WaitDone(1, 8000));
    EXPECT_EQ(gDone.back().Result, 111u);
    EXPECT_EQ(gDone.back().Finished, 0);
    Lines lines = StepperLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ((Lines{lines[1], lines[2]}), (Lines{"SSTP", "PRINT POS;"}));
    EXPECT_EQ(lines[3].rfind("MOVR -", 0), 0u);
    EXPECT_NEAR(LinkState.HeadPosition, 0.0f, 1e-4f);
    EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 0u);
    SimCommand("release down");

    // Open before the button is pressed: the head never starts towards the target.
    gDone.clear();
    SimCommand("mark " + mark_ + " before");
    mark_ += " before";
    Request(1, 2000);
    SimCommand("press down");
    ASSERT_TRUE(WaitDone(1, 5000));
    EXPECT_EQ(gDone[0].Result, 111u);
    EXPECT_EQ(gDone[0].Finished, 1);
    for (const std::string& line : StepperLines()) EXPECT_EQ(line.find("MOVR +"), std::string::npos) << line;
    ExpectNoBox();
}

TEST_F(MotionTest, ACancelStopsASlewAndEndsTheRequest) {
    PlaceHead(1.0f);
    Request(2, 0);
    SimCommand("press down");
    ASSERT_TRUE(WaitLines(1, 3000));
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

TEST_F(MotionTest, TwoThreadsLinesWaitTheirTurn) {
    // The action thread and the step thread both send lines; the reply hand-off serves one at
    // a time, so a line sent while another waits for its echo must wait, not take its reply.
    LineResult move{"MOVR +0.500000"};
    LineResult other{"MRC = 60"};
    HANDLE t = CreateThread(NULL, 0, [](LPVOID p) -> DWORD { SendLine(p); return 0; }, &move, 0, NULL);
    ASSERT_TRUE(PumpUntil([] { return LinkState.StepperReplyPending.load() == 1; }, 3000));
    ASSERT_TRUE(RunPumping(SendLine, &other, 8000));
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(t, 0) == WAIT_OBJECT_0; }, 8000));
    CloseHandle(t);
    EXPECT_EQ(move.Result, 1u);
    EXPECT_EQ(other.Result, 1u);
    EXPECT_EQ(StepperReplies(), (Lines{"MOVR +0.500000", "MRC = 60"}));
    ExpectNoBox();
}

}  // namespace
