// The calibration window in this process against the station simulator: its controls as
// created, the intro page of each procedure, the tabs the user cannot pick, and the keys and
// buttons that must do nothing where the page does not offer them.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/messages.h"
#include "process/calibration_window.h"
#include "process/setup_window.h"
#include "process/wizard_frame.h"
#include "tests/win/devices_fixture.h"

namespace {

HWND Control(CalControl c) { return CalControls[static_cast<u32>(c)]; }

std::string TextOf(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool Shown(CalControl c) { return IsWindowVisible(Control(c)) != FALSE; }
bool Enabled(CalControl c) { return IsWindowEnabled(Control(c)) != FALSE; }
std::string ClassOf(CalControl c) {
    char name[64] = "";
    GetClassNameA(Control(c), name, sizeof name);
    return name;
}

class CalWindowTest : public DevicesTest {
protected:
    static void SetUpTestSuite() {
        DevicesTest::SetUpTestSuite();
        CreateWizardWindows();
    }
    void SetUp() override {
        DevicesTest::SetUp();
        std::memset(&CalWizardState, 0, sizeof CalWizardState);
    }
    void TearDown() override {
        AppState.ActiveWizard.store(0);
        AppState.CalibrationType = 0;
        ShowWindow(AppWindows.CalWindowHandle, SW_HIDE);
    }
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(AppWindows.CalWindowHandle, msg, w, l); }
    void Command(WORD id) { Send(WM_COMMAND, MAKEWPARAM(id, 0)); }
    // A calibration started as the main window starts one: with no wizard open.
    void Start(u32 type) {
        AppState.ActiveWizard.store(0);
        AppState.CalibrationType = type;
        Command(CmdStartCalibration);
    }
};

TEST_F(CalWindowTest, ControlsAsCreated) {
    EXPECT_EQ(AppState.CalProfileMode, 0u);
    EXPECT_EQ(ClassOf(CalControl::StepTabs), "SysTabControl32");
    for (CalControl bar : {CalControl::JogTrackbar, CalControl::FlowTrackbar})
        EXPECT_EQ(ClassOf(bar), "msctls_trackbar32");
    EXPECT_EQ(SendMessageA(Control(CalControl::JogTrackbar), TBM_GETRANGEMIN, 0, 0), 1);
    EXPECT_EQ(SendMessageA(Control(CalControl::JogTrackbar), TBM_GETRANGEMAX, 0, 0), 50);
    // A flow page's air stops at the least a heater may heat in.
    EXPECT_EQ(SendMessageA(Control(CalControl::FlowTrackbar), TBM_GETRANGEMIN, 0, 0), 20);
    EXPECT_EQ(SendMessageA(Control(CalControl::FlowTrackbar), TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(GetDlgCtrlID(Control(CalControl::RepeatButton)), 3039);
    EXPECT_EQ(GetDlgCtrlID(Control(CalControl::FlowTrackbar)), 3040);
    // Repeat and Back share one place.
    RECT back, repeat;
    GetWindowRect(Control(CalControl::BackButton), &back);
    GetWindowRect(Control(CalControl::RepeatButton), &repeat);
    EXPECT_TRUE(EqualRect(&back, &repeat));
}

TEST_F(CalWindowTest, IntroPageOfEachProcedure) {
    struct Row { u32 type; const char* prompt; bool radios; };
    const Row rows[] = {
        {3, "Place Calibration fixture in board holder with top plate removed and insert vacuum nozzle, p/n QHT-47 into vacuum tube.", false},
        {4, "To start calibration procedure press Next.", false}, {5, "To start calibration procedure press Next.", true},
        {6, "To start calibration procedure press Next.", true},  {7, "To start calibration procedure press Next.", true},
        {8, "To start calibration procedure press Next.", false}, {9, "To start calibration procedure press Next.", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        ShowWindow(Control(CalControl::Radio1), SW_HIDE);
        ShowWindow(Control(CalControl::Radio2), SW_HIDE);
        Start(r.type);
        EXPECT_EQ(AppState.ActiveWizard.load(), 3u);
        EXPECT_EQ(CalWizardState.OnFirstPage, 1u);
        EXPECT_TRUE(IsWindowVisible(AppWindows.CalWindowHandle));
        EXPECT_EQ(TextOf(Control(CalControl::PromptText)), r.prompt);
        EXPECT_EQ(Shown(CalControl::Radio1), r.radios);
        EXPECT_EQ(Shown(CalControl::Radio2), r.radios);
        if (r.radios) {
            EXPECT_EQ(TextOf(Control(CalControl::Radio1)), "Large preheater");
            EXPECT_EQ(TextOf(Control(CalControl::Radio2)), "Small preheater");
            EXPECT_EQ(SendMessageA(Control(CalControl::Radio1), BM_GETCHECK, 0, 0), BST_CHECKED);
        }
        EXPECT_FALSE(Shown(CalControl::StepTabs));
        EXPECT_FALSE(Shown(CalControl::FlowTrackbar));
        EXPECT_FALSE(Shown(CalControl::JogTrackbar));
        EXPECT_TRUE(Shown(CalControl::BackButton) && !Enabled(CalControl::BackButton));
        EXPECT_TRUE(Shown(CalControl::RepeatButton) && !Enabled(CalControl::RepeatButton));
        EXPECT_EQ(TextOf(Control(CalControl::NextButton)), "Next >");
        EXPECT_TRUE(Enabled(CalControl::NextButton) && Enabled(CalControl::CancelButton));
        EXPECT_EQ(Send(MsgGetJogDistance), 25);
    }
    // A radio on the intro page does not start the walk.
    Command(CmdOption2);
    EXPECT_EQ(CalWizardState.OnFirstPage, 1u);
}

TEST_F(CalWindowTest, TabsCannotBePickedAndAbsentButtonsDoNothing) {
    Start(8);
    Send(WM_KEYDOWN, VK_RETURN);   // Next: the Initialize page, then the Setup page
    ASSERT_EQ(CalWizardState.OnFirstPage, 0u);
    ASSERT_EQ(TabCtrl_GetItemCount(Control(CalControl::StepTabs)), 5);
    EXPECT_EQ(CalWizardState.CurrentTab, 1);
    EXPECT_EQ(TextOf(Control(CalControl::PromptText)), "Pull out camera  and move back centering fixture to continue.");
    EXPECT_FALSE(Enabled(CalControl::NextButton));

    NMHDR pick = {Control(CalControl::StepTabs), 0, static_cast<UINT>(TCN_SELCHANGING)};
    EXPECT_EQ(Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&pick)), TRUE);
    // Return with Next disabled and no Start button leaves the page; Cycle Advance with no run
    // changes nothing.
    Send(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(CalWizardState.CurrentTab, 1);
    AppState.RunControl.store(1);
    Command(CmdCycleAdvance);
    EXPECT_EQ(AppState.RunControl.load(), 1u);
}

TEST_F(CalWindowTest, ClosingOnACalibrationPageEndsItsCalibrationMode) {
    // Temp of Preheater: the Initialize and camera pages pass on (head and camera home), then
    // the Preset page and the calibration-profile page, which puts the run engine in its
    // preheater calibration mode.
    AppState.CameraSlideState.store(0);
    Start(7);
    Command(CmdNext);
    ASSERT_EQ(TextOf(Control(CalControl::PromptText)),
              " Install calibration fixture and open the hole. Connect fixture's TC to the connector of third channel.");
    Command(CmdNext);
    ASSERT_EQ(TextOf(Control(CalControl::StartButton)), "Start");
    EXPECT_EQ(AppState.CalProfileMode, 2u);
    // Closed there (as Cancel closes it), the next profile run must be a normal one.
    CloseCalibration();
    EXPECT_EQ(AppState.CalProfileMode, 0u);
    EXPECT_FALSE(IsWindowVisible(AppWindows.CalWindowHandle));
}

}  // namespace
