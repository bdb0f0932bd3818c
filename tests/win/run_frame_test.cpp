// The wizards' frame on the Run window in this process: Tab and the arrow keys over its
// tab-order table, keys that reach no wizard, lengths in the display unit, the target a
// hold-to-run wait asks for, and the heights it refuses to ask for at all.
#include "process/run_window.h"
#include "process/wizard_frame.h"
#include "tests/win/devices_fixture.h"

namespace {

class FrameTest : public DevicesTest {
protected:
    void SetUp() override {
        DevicesTest::SetUp();
        HWND run = AppWindows.RunWindowHandle;
        SetWindowPos(run, HWND_TOP, 0, 0, 900, 400, SWP_SHOWWINDOW);
        // The page of a step: only what the step shows (the jog trackbar shows until a run).
        HideRunStepControls();
        for (HWND h : {RunControls.Back, RunControls.Next, RunControls.Cancel}) {
            ShowWindow(h, SW_SHOW);
            EnableWindow(h, TRUE);
        }
        SetForegroundWindow(run);
        AppState.ActiveWizard.store(1);
        AppState.RunControl.store(1);
    }
    void TearDown() override {
        AppState.ActiveWizard.store(0);
        HideRunStepControls();
        ShowWindow(AppWindows.RunWindowHandle, SW_HIDE);
    }
    void Key(HWND control, WPARAM key) {
        SendMessageA(control, WM_KEYDOWN, key, 0);
        PumpUntil([] { return false; }, 20);
    }
};

TEST_F(FrameTest, TabWalksTheVisibleEnabledRowsAndWraps) {
    SetFocus(RunControls.Back);
    ASSERT_EQ(GetFocus(), RunControls.Back);
    Key(RunControls.Back, VK_TAB);
    EXPECT_EQ(GetFocus(), RunControls.Next);
    // A disabled row is passed over; after the last comes the first.
    EnableWindow(RunControls.Cancel, FALSE);
    Key(RunControls.Next, VK_TAB);
    EXPECT_EQ(GetFocus(), RunControls.Back);
    EXPECT_EQ(AppWindows.FocusedControl, RunControls.Back);
    // With the focus outside the table, Tab does nothing.
    SetFocus(AppWindows.RunWindowHandle);
    HWND before = GetFocus();
    SendMessageA(AppWindows.RunWindowHandle, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), before);
}

TEST_F(FrameTest, UpAndDownMoveWithinTheRadioGroupAndHandTheCommandOn) {
    ShowControl(RunControls.Coarse, 0, 1);
    ShowControl(RunControls.Fine, 0, 1);
    SendMessageA(RunControls.Coarse, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(RunControls.Fine, BM_SETCHECK, BST_UNCHECKED, 0);
    SetFocus(RunControls.Coarse);
    RunWizardState.StepDirection.store(1);
    // Up on the first member changes nothing.
    Key(RunControls.Coarse, VK_UP);
    EXPECT_EQ(GetFocus(), RunControls.Coarse);
    EXPECT_EQ(RunWizardState.StepDirection.load(), 1u);
    // Down onto Fine selects it and hands CmdOption2 to the Run window: run the step again.
    Key(RunControls.Coarse, VK_DOWN);
    EXPECT_EQ(GetFocus(), RunControls.Fine);
    EXPECT_EQ(SendMessageA(RunControls.Fine, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(RunControls.Coarse, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(RunWizardState.StepDirection.load(), 2u);
    // Tab from the group leaves it; Tab back in lands on the selected member.
    Key(RunControls.Fine, VK_TAB);
    EXPECT_EQ(GetFocus(), RunControls.Back);
    ShowControl(RunControls.Save, 0, 1);
    SetFocus(RunControls.Save);
    Key(RunControls.Save, VK_TAB);
    EXPECT_EQ(GetFocus(), RunControls.Fine);
}

TEST_F(FrameTest, KeysWithoutAnActiveWizardOrCancelDoNothing) {
    // Escape with a hidden Cancel: no question.
    ShowWindow(RunControls.Cancel, SW_HIDE);
    SetFocus(RunControls.Back);
    Key(RunControls.Back, VK_ESCAPE);
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(RecordedBoxes().empty());
    EXPECT_EQ(AppState.RunControl.load(), 1u);
    // No wizard active: the control swallows the key and nobody gets it.
    AppState.ActiveWizard.store(0);
    Key(RunControls.Back, VK_TAB);
    EXPECT_EQ(GetFocus(), RunControls.Back);
}

TEST_F(FrameTest, LengthsInTheDisplayUnit) {
    AppSettings.UseEnglishUnits = 1;
    ShowLength(RunControls.JogLabel, 25);
    char text[64];
    GetWindowTextA(RunControls.JogLabel, text, sizeof text);
    EXPECT_STREQ(text, "25 mils");
    AppSettings.UseEnglishUnits = 0;
    ShowLength(RunControls.JogLabel, 25);
    GetWindowTextA(RunControls.JogLabel, text, sizeof text);
    EXPECT_STREQ(text, "0.6350 millimeters");
}

TEST_F(FrameTest, HoldToRunTargetsNeverWrap) {
    struct { f32 height; u32 mils; } cases[] = {
        {7.8f, 7800}, {0.0005f, 0}, {1.25f, 1250}, {-0.0001f, 0}, {-0.25f, 0}, {0.0f, 0}, {9.0f, 0},
    };
    for (auto& c : cases) {
        WPARAM w = HoldToRunRequest(c.height, 13);
        EXPECT_EQ(HIWORD(w), c.mils) << c.height;
        EXPECT_EQ(LOWORD(w), 13u) << c.height;
    }
}

struct HoldToRunWait {
    f32 Height;
    u32 Result = 999;
};

void WaitForHeight(void* p) {
    auto* wait = static_cast<HoldToRunWait*>(p);
    wait->Result = WaitActionComplete(wait->Height, 0);
}

TEST_F(FrameTest, AHeightPastTheTravelIsRefusedWithoutARequest) {
    // Just past 7.8 a target's mils are 0, which is Home: such a height must never become one.
    for (f32 height : {7.8005f, 7.801f, 7.8019f, 9.0f}) {
        SCOPED_TRACE(height);
        ClearRecordedBoxes();
        const u32 serial = RunWizardState.MotionRequestSerial.load();
        HoldToRunWait wait{height};
        bool ended = RunPumping(WaitForHeight, &wait, 3000);
        if (!ended) {
            // The wait took a request and holds on to it: end it so the next case starts clean.
            SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0);
            SetEvent(RunWizardState.MotionDoneEvent);
            PumpUntil([&] { return wait.Result != 999; }, 3000);
        }
        EXPECT_TRUE(ended) << "the wait asked for a move and waited for it";
        EXPECT_EQ(wait.Result, 0u);
        EXPECT_EQ(RunWizardState.MotionRequestSerial.load(), serial);
        EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 0u);
        ExpectReports({ReportText("Stepper Movement Error", 2, kAdviceTroubleshooting)});
    }
}

}  // namespace
