// The Process Setup window in this process against the station simulator: the first page, a new
// removal process with its tabs, the Initialize page's vacuum pulse on the wire and its own
// Next, the Process Info page taking its texts into the header, and tabs the user cannot pick.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "link/io_codec.h"
#include "process/run_window.h"
#include "process/setup_window.h"
#include "process/wizard_frame.h"
#include "tests/win/devices_fixture.h"

namespace {

HWND Control(SetupControl c) { return SetupControls[static_cast<u32>(c)]; }

std::string TextOf(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool Shown(SetupControl c) { return IsWindowVisible(Control(c)) != FALSE; }
bool Enabled(SetupControl c) { return IsWindowEnabled(Control(c)) != FALSE; }

std::vector<std::string> TabLabels() {
    std::vector<std::string> labels;
    HWND tabs = Control(SetupControl::StepTabs);
    for (int i = 0; i < TabCtrl_GetItemCount(tabs); ++i) {
        char text[256] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tabs, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        labels.push_back(text);
    }
    return labels;
}

// Whether output n is on in an op 7 payload ("01 00 80").
bool OutputOn(const std::string& hex, int output) {
    BitPlace place;
    if (!DigitalOutputPlace(output, &place)) return false;
    unsigned bytes[3] = {};
    if (std::sscanf(hex.c_str(), "%x %x %x", &bytes[0], &bytes[1], &bytes[2]) != 3) return false;
    return (bytes[place.Byte] & place.Mask) != 0;
}

class SetupWindowTest : public DevicesTest {
protected:
    static void SetUpTestSuite() {
        DevicesTest::SetUpTestSuite();
        if (AppWindows.SetupWindowHandle) return;
        if (!AppWindows.GuiCharWidth) {
            AppWindows.GuiCharWidth = 7;
            AppWindows.GuiCharHeight = 16;
        }
        ASSERT_EQ(RegisterSetupWindowClass(GetModuleHandleA(NULL)), 1u);
        HWND setup = CreateWindowExA(0, "SetupWindowClass", "", WS_POPUP, 0, 0, 1100, 420, NULL, NULL,
                                     GetModuleHandleA(NULL), NULL);
        ASSERT_NE(setup, (HWND)NULL);
        ASSERT_EQ(AppWindows.SetupWindowHandle, setup);
    }
    void SetUp() override {
        DevicesTest::SetUp();
        AppSettings.ManMode = 0;
        std::memset(&SetupWizardState, 0, sizeof SetupWizardState);
    }
    void TearDown() override {
        AppState.ActiveWizard.store(0);
        ShowWindow(AppWindows.SetupWindowHandle, SW_HIDE);
    }
    void Command(WORD id) { SendMessageA(AppWindows.SetupWindowHandle, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // The wizard opened as the main window opens it: with no wizard open.
    void Open() {
        AppState.ActiveWizard.store(0);
        Command(CmdProcessSetup);
    }
    // The output words the program wrote since the test began.
    std::vector<std::string> OutputWrites() {
        std::vector<std::string> out;
        const std::string prefix = "write digital outputs ";
        for (const TranscriptLine& l : Requests())
            if (l.Op == 7 && l.Meaning.rfind(prefix, 0) == 0) out.push_back(l.Meaning.substr(prefix.size()));
        return out;
    }
};

}  // namespace

TEST_F(SetupWindowTest, FirstPageOffersTheChoiceOfAction) {
    Open();
    EXPECT_TRUE(IsWindowVisible(AppWindows.SetupWindowHandle));
    EXPECT_EQ(AppState.ActiveWizard.load(), 2u);
    EXPECT_EQ(TextOf(Control(SetupControl::PromptText)), "Choose the action you would like to perform.");
    EXPECT_EQ(TextOf(Control(SetupControl::Radio1)), "New Removal Process");
    EXPECT_EQ(TextOf(Control(SetupControl::Radio2)), "New Placement Process");
    EXPECT_EQ(TextOf(Control(SetupControl::Radio3)), "Modify Existing Process");
    EXPECT_EQ(SendMessageA(Control(SetupControl::Radio1), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(Shown(SetupControl::Radio6));   // Manual only with the ManMode setting
    EXPECT_FALSE(Shown(SetupControl::StepTabs));
    EXPECT_TRUE(Shown(SetupControl::BackButton));
    EXPECT_FALSE(Enabled(SetupControl::BackButton));
    EXPECT_EQ(TextOf(Control(SetupControl::NextButton)), "Next >");
    EXPECT_EQ(SendMessageA(Control(SetupControl::JogTrackbar), TBM_GETPOS, 0, 0), 25);
    EXPECT_EQ(SendMessageA(AppWindows.SetupWindowHandle, MsgGetJogDistance, 0, 0), 25);
    // Page controls of other pages stay hidden, the trackbars and the gauge too.
    for (SetupControl c : {SetupControl::ChipEdit, SetupControl::VacuumGauge, SetupControl::PuffTrackbar,
                           SetupControl::OperatorControlCheck})
        EXPECT_FALSE(Shown(c)) << static_cast<u32>(c);
    AppSettings.ManMode = 1;
    Open();
    EXPECT_TRUE(Shown(SetupControl::Radio6));
    EXPECT_EQ(TextOf(Control(SetupControl::Radio6)), "Manual");
}

TEST_F(SetupWindowTest, NewRemovalProcessInitializesAndOpensProcessInfo) {
    Open();
    Command(CmdNext);   // New Removal Process
    EXPECT_EQ(SetupWizardState.OnFirstPage, 0u);
    EXPECT_EQ(CurrentProcess.Header.Type, 1u);
    const std::vector<std::string> tabs = {"Initialize", "Process Info", "Cup / Nozzle", "Camera", "Vision",
                                           "Camera", "Nozzle Height", "Nozzle BackStep Height", "Lift",
                                           "Create Profile", "Home", "Component", "Finish"};
    EXPECT_EQ(TabLabels(), tabs);
    EXPECT_TRUE(Shown(SetupControl::StepTabs));
    // The head stood at Home: the Initialize page pulsed the vacuum tube and moved on by itself.
    EXPECT_EQ(SetupWizardState.CurrentTab, 1);
    EXPECT_EQ(TabCtrl_GetCurSel(Control(SetupControl::StepTabs)), 1);
    const std::vector<std::string> writes = OutputWrites();
    ASSERT_GE(writes.size(), 4u);
    const size_t first = writes.size() - 4;
    EXPECT_TRUE(OutputOn(writes[first], 0));                                     // VP1 on
    EXPECT_TRUE(OutputOn(writes[first + 1], 0) && OutputOn(writes[first + 1], 1));  // AV1 on
    EXPECT_TRUE(OutputOn(writes[first + 2], 0) && !OutputOn(writes[first + 2], 1)); // AV1 off
    EXPECT_FALSE(OutputOn(writes[first + 3], 0));                                // VP1 off
    EXPECT_EQ(TextOf(Control(SetupControl::PromptText)), "Please enter the following information for this process:");
    EXPECT_TRUE(Shown(SetupControl::ChipEdit));
    EXPECT_TRUE(Shown(SetupControl::InstructionButton));
    EXPECT_EQ(TextOf(Control(SetupControl::ChipEdit)), "");

    // What is typed reaches the header when the page is left by Next, within the edits' limits.
    SetWindowTextA(Control(SetupControl::ChipEdit), "BGA-676");
    SetWindowTextA(Control(SetupControl::ComponentEdit), "U12");
    SetWindowTextA(Control(SetupControl::PcbEdit), "Main board rev B");
    Command(CmdNext);
    EXPECT_STREQ(CurrentProcess.Header.ChipPackage, "BGA-676");
    EXPECT_STREQ(CurrentProcess.Header.ComponentRef, "U12");
    EXPECT_STREQ(CurrentProcess.Header.PcbDescription, "Main board rev B");
    EXPECT_EQ(SetupWizardState.CurrentTab, 2);
    EXPECT_EQ(TextOf(Control(SetupControl::Radio1)), "Yes");
    EXPECT_EQ(SendMessageA(Control(SetupControl::Radio2), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(Enabled(SetupControl::CupEdit));

    // A tab cannot be picked: the window forbids the change.
    NMHDR notify = {Control(SetupControl::StepTabs), 0, static_cast<UINT>(TCN_SELCHANGING)};
    EXPECT_EQ(SendMessageA(AppWindows.SetupWindowHandle, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify)), TRUE);
    EXPECT_EQ(TabCtrl_GetCurSel(Control(SetupControl::StepTabs)), 2);
}

TEST_F(SetupWindowTest, UpAndDownAskForTheFineStepAndKeysFollowTheButtons) {
    Open();
    SendMessageA(Control(SetupControl::JogTrackbar), TBM_SETPOS, TRUE, 40);
    Command(CmdJogDown);
    EXPECT_EQ(RunWizardState.MotionRequestCode.load(), 7u);
    EXPECT_FLOAT_EQ(RunWizardState.MotionTarget.load(), 0.040f);
    EXPECT_EQ(RunWizardState.MotionRequester.load(), AppWindows.SetupWindowHandle);
    SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0);
    // The first page shows 25 mils again each time.
    Open();
    EXPECT_EQ(SendMessageA(AppWindows.SetupWindowHandle, MsgGetJogDistance, 0, 0), 25);

    // Return presses Next only while Next can be pressed; Escape with Cancel disabled does nothing.
    EnableWindow(Control(SetupControl::NextButton), FALSE);
    EnableWindow(Control(SetupControl::CancelButton), FALSE);
    SendMessageA(AppWindows.SetupWindowHandle, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageA(AppWindows.SetupWindowHandle, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(SetupWizardState.OnFirstPage, 1u);
    EXPECT_TRUE(IsWindowVisible(AppWindows.SetupWindowHandle));
    EXPECT_TRUE(RecordedBoxes().empty());
    // Down on the first page's radios moves within their group.
    SetFocus(Control(SetupControl::Radio1));
    SendMessageA(Control(SetupControl::Radio1), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(GetFocus(), Control(SetupControl::Radio2));
    EXPECT_EQ(SendMessageA(Control(SetupControl::Radio2), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SetupWizardState.LastCommand & 0xFFFF, static_cast<u32>(CmdOption2));
    EXPECT_EQ(SetupWizardState.OnFirstPage, 1u);   // only recorded on the first page
}
