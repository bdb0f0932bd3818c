// The Run window's cancel of a closed Setup or Calibration wizard, in this process against the
// station simulator: what an earlier Process Run left behind must not reach the records of the
// process the closed wizard built.
#include <windows.h>

#include <cstring>

#include "base/users.h"
#include "process/calibration_procedures.h"
#include "process/calibration_window.h"
#include "process/run_window.h"
#include "process/setup_window.h"
#include "process/wizard_frame.h"
#include "tests/win/devices_fixture.h"

namespace {

// Where the earlier run's Finish stands: a camera-settings record in a new removal process.
constexpr i32 kEarlierFinish = 5;

class WizardCloseTest : public DevicesTest {
protected:
    static void SetUpTestSuite() {
        DevicesTest::SetUpTestSuite();
        CreateWizardWindows();
    }
    void SetUp() override {
        DevicesTest::SetUp();
        std::memset(&SetupWizardState, 0, sizeof SetupWizardState);
        std::memset(&CalWizardState, 0, sizeof CalWizardState);
        AppSettings.ManMode = 0;
        AppState.RunControl.store(1);
        UserSession.EditRights = 1;
    }
    void TearDown() override {
        UserSession.EditRights = 0;
        AppState.ActiveWizard.store(0);
        AppState.CalibrationType = 0;
        ShowWindow(AppWindows.SetupWindowHandle, SW_HIDE);
        ShowWindow(AppWindows.CalWindowHandle, SW_HIDE);
    }

    // A Process Run of one Finish record at kEarlierFinish, to its Finish page.
    void RunAProcessToItsFinish() {
        std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
        CurrentProcess.StepTable[kEarlierFinish].Kind = Finish;
        CurrentProcess.StepTable[kEarlierFinish].Use = 1;
        CurrentProcess.StepTable[kEarlierFinish + 1].Kind = EndProcess;
        CurrentProcess.StepTable[kEarlierFinish + 1].Use = 1;
        RunWizardState.EnteredDirection.store(StepStay);
        StartProcessRun();
        ASSERT_TRUE(PumpUntil([] { return RunWizardState.FinishPage.load() == 1 &&
                                          RunWizardState.EnteredDirection.load() == StepNextDirection; },
                              5000));
    }
    // The same, ended from its Finish page: the run's step index stays where that run left it.
    void RunAnEarlierProcessToItsFinish() {
        ASSERT_NO_FATAL_FAILURE(RunAProcessToItsFinish());
        SendMessageA(AppWindows.RunWindowHandle, WM_COMMAND, CmdCancel, 0);
        ASSERT_EQ(AppState.ActiveWizard.load(), 0u);
        ASSERT_EQ(RunWizardState.CurrentStepIndex.load(), kEarlierFinish);
    }
};

void OpenSetup() {
    SendMessageA(AppWindows.SetupWindowHandle, WM_COMMAND, CmdProcessSetup, 0);
    SendMessageA(AppWindows.SetupWindowHandle, WM_COMMAND, CmdNext, 0);   // New Removal Process
}

void OpenCalibration() {
    AppState.CalibrationType = CalibrationThermoCouples;
    SendMessageA(AppWindows.CalWindowHandle, WM_COMMAND, CmdStartCalibration, 0);
    SendMessageA(AppWindows.CalWindowHandle, WM_COMMAND, CmdNext, 0);
}

TEST_F(WizardCloseTest, ClosingAWizardAfterAProcessRunLeavesItsProcessAlone) {
    struct Wizard {
        const char* Name;
        u32 Active;
        void (*Open)();
        void (*Close)();
    };
    const Wizard wizards[] = {
        {"Process Setup", 2, OpenSetup, CloseProcessSetup},
        {"Calibration", 3, OpenCalibration, CloseCalibration},
    };
    for (const Wizard& w : wizards) {
        SCOPED_TRACE(w.Name);
        RunAnEarlierProcessToItsFinish();
        w.Open();
        ASSERT_EQ(AppState.ActiveWizard.load(), w.Active);
        ASSERT_NE(CurrentProcess.StepTable[kEarlierFinish].Kind, static_cast<u32>(Finish));
        // The head stands where no record of the new process has its height.
        LinkState.HeadPosition = 1.25f;
        const ProcessRecord built = CurrentProcess;
        ClearRecordedMessages();
        w.Close();
        // The Run window's cancel runs on its step thread and ends with the station's busy
        // notice taken back.
        ASSERT_TRUE(PumpUntil([] { return AppState.ActiveWizard.load() == 0 && CountRecorded(MsgBusy) >= 2; },
                              10000));
        EXPECT_EQ(AppState.RunControl.load(), 1u);
        for (u32 i = 0; i < ProcessStepCount; ++i)
            EXPECT_EQ(std::memcmp(&built.StepTable[i], &CurrentProcess.StepTable[i], sizeof built.StepTable[i]), 0)
                << "record " << i << " taught height " << built.StepTable[i].TaughtHeight << " became "
                << CurrentProcess.StepTable[i].TaughtHeight;
        EXPECT_EQ(std::memcmp(&built.Header, &CurrentProcess.Header, sizeof built.Header), 0);
        LinkState.HeadPosition = 0.0f;
    }
    EXPECT_TRUE(RecordedBoxes().empty()) << DescribeBoxes(RecordedBoxes());
}

// Each wizard window's own start command, sent while another wizard (or the same one) is open,
// starts nothing: the open wizard keeps the process, and the run its step. The run's Repeat
// from its own Finish page still starts it again.
TEST_F(WizardCloseTest, AWizardWindowStartsNothingWhileAWizardIsOpen) {
    struct Start {
        const char* Name;
        HWND* Window;
        WORD Command;
    };
    const Start starts[] = {{"Process Run", &AppWindows.RunWindowHandle, CmdStartRun},
                            {"Process Setup", &AppWindows.SetupWindowHandle, CmdProcessSetup},
                            {"Calibration", &AppWindows.CalWindowHandle, CmdStartCalibration}};
    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    CurrentProcess.StepTable[3].Kind = Finish;
    CurrentProcess.StepTable[3].Use = 1;
    AppState.CalibrationType = CalibrationThermoCouples;
    for (const Start& start : starts) {
        for (u32 open = 1; open <= 3; ++open) {
            SCOPED_TRACE(std::string(start.Name) + " while wizard " + std::to_string(open) + " is open");
            AppState.ActiveWizard.store(open);
            RunWizardState.FinishPage.store(0);
            RunWizardState.CurrentStepIndex.store(3);
            RunWizardState.FirstCameraSettings.store(0);
            ShowWindow(*start.Window, SW_HIDE);
            const ProcessRecord before = CurrentProcess;
            // Each start does its work before the command returns.
            SendMessageA(*start.Window, WM_COMMAND, start.Command, 0);
            EXPECT_EQ(AppState.ActiveWizard.load(), open);
            EXPECT_EQ(RunWizardState.CurrentStepIndex.load(), 3);
            EXPECT_EQ(RunWizardState.FirstCameraSettings.load(), 0u);
            EXPECT_FALSE(IsWindowVisible(*start.Window));
            EXPECT_EQ(std::memcmp(&before, &CurrentProcess, sizeof before), 0);
        }
    }
    AppState.ActiveWizard.store(0);
    AppState.CalibrationType = 0;

    ASSERT_NO_FATAL_FAILURE(RunAProcessToItsFinish());
    // Repeat: Next on the Finish page.
    RunWizardState.EnteredDirection.store(StepStay);
    SendMessageA(AppWindows.RunWindowHandle, WM_COMMAND, CmdNext, 0);
    EXPECT_TRUE(PumpUntil([] { return RunWizardState.FinishPage.load() == 1 && AppState.ActiveWizard.load() == 1 &&
                                      RunWizardState.EnteredDirection.load() == StepNextDirection; },
                          5000));
    SendMessageA(AppWindows.RunWindowHandle, WM_COMMAND, CmdCancel, 0);
    EXPECT_EQ(AppState.ActiveWizard.load(), 0u);
    EXPECT_TRUE(RecordedBoxes().empty()) << DescribeBoxes(RecordedBoxes());
}

}  // namespace
