// The Run window's creation and destruction with the tick thread: the words it clears, the
// 100 ms tick, the digital-input waits it serves, and its end waking a waiting stepper line.
#include "process/run_window.h"
#include "tests/win/devices_fixture.h"

namespace {

class RunWindowTest : public StationTest {
protected:
    static void SetUpTestSuite() {
        StationTest::SetUpTestSuite();
        // Words left over from before: the creation clears them.
        LinkState.InputWaitInput.store(7);
        LinkState.StepperReplyPending.store(1);
        RunWizardState.MotionRequestCode.store(9);
        ASSERT_EQ(RegisterRunWindowClass(GetModuleHandleA(NULL)), 1u);
        ASSERT_EQ(RegisterRunWindowClass(GetModuleHandleA(NULL)), 1u);
        AppWindows.RunWindowHandle = CreateWindowExA(0, "RunWindowClass", "", WS_CHILD | WS_DLGFRAME, 0, 0, 200, 100,
                                               AppWindows.MainWindowHandle, NULL, GetModuleHandleA(NULL), NULL);
    }
    void SetUp() override {
        ASSERT_TRUE(SimOk(SimCommand("restart")));
        StationTest::SetUp();
    }
};

TEST_F(RunWindowTest, CreationStartsTheThreadsWithTheLinkWordsCleared) {
    ASSERT_NE(AppWindows.RunWindowHandle, (HWND)NULL);
    EXPECT_FALSE(IsWindowVisible(AppWindows.RunWindowHandle));
    EXPECT_EQ(RunWizardState.ThreadsRunning.load(), 1u);
    EXPECT_EQ(LinkState.InputWaitInput.load(), 0u);
    EXPECT_EQ(LinkState.StepperReplyPending.load(), 0u);
    EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 0u);
    EXPECT_FLOAT_EQ(RunWizardState.MotionTarget.load(), 0.0f);
    EXPECT_NE(LinkState.StepperReplyEvent, (HANDLE)NULL);
    ASSERT_NE(RunWizardState.TickEvent, (HANDLE)NULL);
    // Ten ticks a second. The action thread waits on the same auto-reset event, so the pace
    // shows in the tick thread's own count-down of a digital-input wait: 1000 ms is ten ticks.
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForDigitalInput(10, 1, 1000), 105u);
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 800u);
    EXPECT_LE(took, 1300u);
}

// True once the tick thread has taken over a wait of waitMs for this input and counted at least
// two ticks of it down, within timeoutMs.
bool TickThreadServes(u32 input, u32 waitMs, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        if (LinkState.InputWaitInput.load() == input && LinkState.InputWaitResult.load() <= waitMs - 200) return true;
        Sleep(5);
    }
    return false;
}

std::atomic<DWORD> gPressedAt{0};
DWORD WINAPI PressUpOnceWaiting(LPVOID) {
    // Pressed only while the wait is on the tick thread: the wait cannot have ended by itself.
    if (!TickThreadServes(9, 3000, 3000)) return 1;
    gPressedAt = GetTickCount();
    SimCommand("press up");
    return 0;
}

TEST_F(RunWindowTest, TheTickThreadEndsDigitalInputWaits) {
    gPressedAt = 0;
    HANDLE presser = CreateThread(NULL, 0, PressUpOnceWaiting, NULL, 0, NULL);
    EXPECT_EQ(WaitForDigitalInput(9, 1, 3000), 0u);
    DWORD ended = GetTickCount();
    ASSERT_EQ(WaitForSingleObject(presser, 5000), WAIT_OBJECT_0);
    DWORD code = 9;
    GetExitCodeThread(presser, &code);
    CloseHandle(presser);
    EXPECT_EQ(code, 0u) << "the tick thread never took the wait over";
    ASSERT_NE(gPressedAt.load(), 0u);
    // Ended by the press, within a few ticks of it.
    EXPECT_LT(ended - gPressedAt.load(), 800u);
    SimCommand("release up");

    // Not pressed: 105 once the time has been counted down in ticks.
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForDigitalInput(10, 1, 500), 105u);
    DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 400u);
    EXPECT_LT(took, 1500u);
    EXPECT_EQ(LinkState.InputWaitInput.load(), 0u);
    ExpectNoBox();
}

DWORD WINAPI DropInputReadsOnceWaiting(LPVOID) {
    if (!TickThreadServes(10, 30000, 3000)) return 1;
    SimCommand("fault drop 2 op=6");
    return 0;
}

TEST_F(RunWindowTest, AFailedReadOnTheTickThreadEndsAWaitOnTheMainWindowsThread) {
    // The tick thread's reads fail while this thread, which owns the main window, waits; the
    // fatal report sends to that window, so the wait must handle it and end with 101.
    HANDLE dropper = CreateThread(NULL, 0, DropInputReadsOnceWaiting, NULL, 0, NULL);
    EXPECT_EQ(WaitForDigitalInput(10, 1, 30000), 101u);
    WaitForSingleObject(dropper, 5000);
    CloseHandle(dropper);
    ExpectFatalClose(CommsText(1));
    EXPECT_EQ(LinkState.InputWaitInput.load(), 0u);
}

TEST_F(RunWindowTest, StepperLinesCompleteThroughTheTickThread) {
    EXPECT_EQ(SendStepperCommand("MRC = 60"), 1u);
    ExpectNoBox();
}

struct Outstanding {
    u32 Result = 999;
};

DWORD WINAPI SendUnansweredMove(LPVOID p) {
    static_cast<Outstanding*>(p)->Result = SendStepperCommand("MOVR +0.005000");
    return 0;
}

// Last: the window goes for good.
TEST_F(RunWindowTest, DestructionEndsTheThreadsAndWakesAWaitingLineWithoutAReport) {
    // A drive that never answers keeps the line waiting.
    ASSERT_TRUE(SimOk(SimCommand("fault drive-silent")));
    Outstanding line;
    // Destroy while the line waits on a thread of its own.
    HANDLE t = CreateThread(NULL, 0, SendUnansweredMove, &line, 0, NULL);
    ASSERT_TRUE(PumpUntil([] { return LinkState.StepperReplyPending.load() == 1; }, 3000));
    DestroyWindow(AppWindows.RunWindowHandle);
    AppWindows.RunWindowHandle = NULL;
    bool finished = PumpUntil([&] { return WaitForSingleObject(t, 0) == WAIT_OBJECT_0; }, 2000);
    EXPECT_TRUE(finished);
    if (finished) CloseHandle(t);
    EXPECT_EQ(line.Result, 101u);
    EXPECT_EQ(RunWizardState.ThreadsRunning.load(), 0u);
    // The tick thread has ended: once a tick in flight has come, no more ticks.
    for (int i = 0; i < 20 && WaitForSingleObject(RunWizardState.TickEvent, 150) == WAIT_OBJECT_0; ++i) {}
    EXPECT_EQ(WaitForSingleObject(RunWizardState.TickEvent, 500), static_cast<DWORD>(WAIT_TIMEOUT));
    ExpectNoBox();
    SimCommand("restart");
}

}  // namespace
