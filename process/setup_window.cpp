// The Process Setup window: creation and layout of its controls, its message handling, the
// first page, and the window's side of the page logic (SetupWindowHost).
#include "process/setup_window.h"

#include <commctrl.h>

#include <cstdio>

#include "base/creation.h"
#include "process/instruction_viewer.h"
#include "process/process_files.h"
#include "process/setup_layout.h"
#include "process/teaching_window.h"
#include "profile/run_core.h"

// Creates the Process Setup window's controls and connects them to the page logic. The window
// procedure passes its messages to TeachingWindowProc with the Teaching table of callbacks; the
// command handlers here record a command in SetupWizardState.LastCommand before running
// SetupWizard::Wizard, and the page logic reaches the controls through WindowHost. OnCreate has to
// run before any page is shown, since it sets the host and has the handles in SetupControls
// filled. Closing the setup stops pending lift work and motion and hides the window, leaving its
// controls in place.
HWND SetupControls[static_cast<u32>(SetupControl::Count)];

namespace {

using C = SetupControl;

// Timer ids of one window share a number space: setting a timer with an id already in use replaces
// the running one, so these must differ from each other and from other timers set on this window.
enum : UINT_PTR {
    AirValveTimer = TeachingAirValveTimer,   // the reflow-head air valve opens after the lift's bypass delay
    VacuumGaugeTimer = 13,
    LiftWatchTimer = 31,   // until the motion service has made the lift's step up
};

enum : WORD {
    CmdRadio6 = 3042,
    CmdManualStart = 3043,
    CmdManualCycleAdvance = 3044,
    CmdTubeLock = 3045,
    CmdTubeUp = 3046,
    CmdTubeFree = 3047,
    CmdVacOff = 3048,
    CmdVacOn = 3049,
    CmdDrop = 3052,
    CmdRadio12 = 3053,
    CmdPuff = 3054,
    CmdLpl = 3055,
    CmdInstruction = 3057,
    CmdFree = 3058,
};

// Returns a reference, so that creation can store a handle through it and the tables can take the
// slot's address. SetupNav and Teaching are set up before any control exists; holding addresses
// lets them see the handles filled in later.
HWND& Ctl(C c) { return SetupControls[static_cast<u32>(c)]; }

using ControlSpec = WizardControlSpec<C>;

constexpr DWORD Push = BS_PUSHBUTTON;
constexpr DWORD Radio = BS_AUTORADIOBUTTON | BS_VCENTER;
constexpr DWORD Label = SS_LEFT | SS_CENTERIMAGE;
constexpr DWORD Edit = ES_AUTOHSCROLL;

// Controls are created in this order, so one that serves as a parent has to stand before its
// children. A row gives its caption either as a text id with a null literal, or as a literal with
// text id 0.
const ControlSpec ControlSpecs[] = {
    {C::StepTabs, WC_TABCONTROLA, WS_VISIBLE | TCS_BUTTONS | TCS_FLATBUTTONS | TCS_FIXEDWIDTH | TCS_FOCUSNEVER,
     WS_EX_CONTROLPARENT, 0, 0, "", 1, NoSubclass},
    {C::BackButton, "BUTTON", Push, 0, CmdBack, 66, nullptr, 1, ButtonSub},
    {C::NextButton, "BUTTON", Push, 0, CmdNext, 65, nullptr, 1, ButtonSub},
    {C::CancelButton, "BUTTON", Push, 0, CmdCancel, 68, nullptr, 1, ButtonSub},
    {C::InstructionButton, "BUTTON", Push, 0, CmdInstruction, 423, nullptr, 1, ButtonSub},
    {C::PromptText, "STATIC", Label, WS_EX_STATICEDGE, 0, 0, "Prompt", 0, NoSubclass},
    {C::Prompt2Text, "STATIC", Label, 0, 0, 0, "Prompt2", 0, NoSubclass},
    {C::ChipLabel, "STATIC", Label, 0, 0, 148, nullptr, 0, NoSubclass},
    {C::ChipEdit, "EDIT", Edit, WS_EX_CLIENTEDGE, 0, 0, "Chip", 0, EditSub},
    {C::ComponentLabel, "STATIC", Label, 0, 0, 149, nullptr, 0, NoSubclass},
    {C::ComponentEdit, "EDIT", Edit, WS_EX_CLIENTEDGE, 0, 0, "Component", 0, EditSub},
    {C::PcbLabel, "STATIC", Label, 0, 0, 150, nullptr, 0, NoSubclass},
    {C::PcbEdit, "EDIT", Edit, WS_EX_CLIENTEDGE, 0, 0, "PCB", 0, EditSub},
    {C::UserPromptLabel, "STATIC", Label, 0, 0, 84, nullptr, 0, NoSubclass},
    {C::UserPromptEdit, "EDIT", Edit, WS_EX_CLIENTEDGE, 0, 0, "User Prompt", 0, EditSub},
    {C::SelectNextText, "STATIC", Label, 0, 0, 21, nullptr, 0, NoSubclass},
    {C::CupLabel, "STATIC", Label, 0, 0, 86, nullptr, 0, NoSubclass},
    {C::CupEdit, "EDIT", Edit, WS_EX_CLIENTEDGE, 0, 0, "Cup Number", 0, EditSub},
    {C::NozzleLabel, "STATIC", Label, 0, 0, 23, nullptr, 0, NoSubclass},
    {C::NozzleEdit, "EDIT", Edit, WS_EX_CLIENTEDGE, 0, 0, "Nozzle Number", 0, EditSub},
    {C::Radio12, "BUTTON", Radio, 0, CmdRadio12, 0, "Radio 12", 0, ButtonSub},
    {C::Radio1, "BUTTON", Radio, 0, CmdOption1, 0, "Radio 1", 0, ButtonSub},
    {C::Radio2, "BUTTON", Radio, 0, CmdOption2, 0, "Radio 2", 0, ButtonSub},
    {C::Radio3, "BUTTON", Radio, 0, CmdOption3, 0, "Radio 3", 0, ButtonSub},
    {C::Radio6, "BUTTON", Radio, 0, CmdRadio6, 0, "Radio 6", 0, ButtonSub},
    {C::JogTrackbar, TRACKBAR_CLASSA, WS_VISIBLE | TBS_AUTOTICKS, 0, CmdJogDistance, 0, "", 0, TrackbarSub},
    {C::JogLabel, "STATIC", SS_LEFT, 0, 0, 0, "", 0, NoSubclass},
    {C::ThresholdEdit, "EDIT", 0, WS_EX_CLIENTEDGE, 0, 0, "Buddy", 0, EditSub},
    {C::ThresholdUpDown, UPDOWN_CLASSA, WS_BORDER | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0,
     CmdJogDistance, 0, "", 0, UpDownSub},
    {C::UpButton, "BUTTON", Push, 0, CmdJogUp, 92, nullptr, 1, ButtonSub},
    {C::DownButton, "BUTTON", Push, 0, CmdJogDown, 93, nullptr, 1, ButtonSub},
    {C::StartButton, "BUTTON", Push, 0, CmdStartStop, 102, nullptr, 1, ButtonSub},
    {C::CycleAdvanceButton, "BUTTON", Push, 0, CmdCycleAdvance, 124, nullptr, 1, ButtonSub},
    {C::ManualStartButton, "BUTTON", Push, 0, CmdManualStart, 124, nullptr, 1, ButtonSub},
    {C::ManualCycleAdvanceButton, "BUTTON", Push, 0, CmdManualCycleAdvance, 124, nullptr, 1, ButtonSub},
    {C::OperatorControlCheck, "BUTTON", BS_AUTOCHECKBOX, 0, 3041, 239, nullptr, 0, ButtonSub},
    {C::UseStepCheck, "BUTTON", BS_AUTOCHECKBOX, 0, 3041, 375, nullptr, 0, ButtonSub},
    {C::TubeGroup, "BUTTON", BS_GROUPBOX | BS_VCENTER, 0, 3050, 0, "Group1", 0, GroupSub},
    {C::TubeLockRadio, "BUTTON", Radio, 0, CmdTubeLock, 0, "Radio 7", 0, ButtonSub},
    {C::TubeUpRadio, "BUTTON", Radio, 0, CmdTubeUp, 0, "Radio 8", 0, ButtonSub},
    {C::TubeFreeRadio, "BUTTON", Radio, 0, CmdTubeFree, 0, "Radio 9", 0, ButtonSub},
    {C::FreeButton, "BUTTON", Push, 0, CmdFree, 380, nullptr, 1, ButtonSub},
    {C::VacGroup, "BUTTON", BS_GROUPBOX, 0, 3051, 0, "Group2", 0, GroupSub},
    {C::VacOffRadio, "BUTTON", Radio, 0, CmdVacOff, 0, "Radio 10", 0, ButtonSub},
    {C::VacOnRadio, "BUTTON", Radio, 0, CmdVacOn, 0, "Radio 11", 0, ButtonSub},
    {C::DropButton, "BUTTON", Push, 0, CmdDrop, 385, nullptr, 1, ButtonSub},
    {C::VacuumLabel, "STATIC", Label, 0, 0, 392, nullptr, 0, NoSubclass},
    {C::VacuumValue, "STATIC", Label, 0, 0, 0, "", 0, NoSubclass},
    {C::VacuumGauge, PROGRESS_CLASSA, WS_VISIBLE | PBS_SMOOTH, 0, 0, 0, "", 0, NoSubclass},
    {C::LplTrackbar, TRACKBAR_CLASSA, WS_VISIBLE | TBS_NOTICKS, 0, CmdLpl, 0, "", 0, TrackbarSub},
    {C::LplLabel, "STATIC", SS_LEFT, 0, 0, 396, nullptr, 0, NoSubclass},
    {C::LplValue, "STATIC", SS_LEFT, 0, 0, 0, "", 0, NoSubclass},
    {C::PuffTrackbar, TRACKBAR_CLASSA, WS_VISIBLE | TBS_NOTICKS, 0, CmdPuff, 0, "", 0, TrackbarSub},
    {C::PuffLabel, "STATIC", SS_LEFT, 0, 0, 393, nullptr, 0, NoSubclass},
    {C::PotLabel, "STATIC", SS_LEFT, 0, 0, 395, nullptr, 0, NoSubclass},
    {C::PuffValue, "STATIC", SS_LEFT, 0, 0, 0, "", 0, NoSubclass},
};

// Tab order: control, radio group, command on Return or selection.
const NavEntry SetupNav[] = {
    {&Ctl(C::Radio1), 1, CmdOption1},        {&Ctl(C::Radio2), 1, CmdOption2},
    {&Ctl(C::Radio3), 1, CmdOption3},        {&Ctl(C::Radio6), 1, CmdRadio6},
    {&Ctl(C::Radio12), 1, CmdRadio12},       {&Ctl(C::TubeLockRadio), 3, CmdTubeLock},
    {&Ctl(C::TubeUpRadio), 3, CmdTubeUp},    {&Ctl(C::TubeFreeRadio), 3, CmdTubeFree},
    {&Ctl(C::VacOffRadio), 4, CmdVacOff},    {&Ctl(C::VacOnRadio), 4, CmdVacOn},
    {&Ctl(C::DropButton), 0, CmdDrop},       {&Ctl(C::FreeButton), 0, CmdFree},
    {&Ctl(C::StartButton), 0, CmdStartStop}, {&Ctl(C::CycleAdvanceButton), 0, CmdCycleAdvance},
    {&Ctl(C::ManualStartButton), 0, CmdManualStart},
    {&Ctl(C::ManualCycleAdvanceButton), 0, CmdManualCycleAdvance},
    {&Ctl(C::ChipEdit), 0, 0},               {&Ctl(C::ComponentEdit), 0, 0},
    {&Ctl(C::PcbEdit), 0, 0},                {&Ctl(C::UserPromptEdit), 0, 0},
    {&Ctl(C::CupEdit), 0, 0},                {&Ctl(C::NozzleEdit), 0, 0},
    {&Ctl(C::JogTrackbar), 0, CmdJogDistance}, {&Ctl(C::PuffTrackbar), 0, CmdPuff},
    {&Ctl(C::LplTrackbar), 0, CmdLpl},       {&Ctl(C::UpButton), 0, CmdJogUp},
    {&Ctl(C::ThresholdEdit), 0, 0},          {&Ctl(C::ThresholdUpDown), -1, 0},
    {&Ctl(C::DownButton), 0, CmdJogDown},    {&Ctl(C::OperatorControlCheck), 0, 0},
    {&Ctl(C::UseStepCheck), 0, 0},           {&Ctl(C::VacuumGauge), 0, 0},
    {&Ctl(C::BackButton), 0, CmdBack},       {&Ctl(C::NextButton), 0, CmdNext},
    {&Ctl(C::CancelButton), 0, CmdCancel},   {nullptr, 0, 0},
};

HWND SetupWindow() { return AppWindows.SetupWindowHandle; }

void SetCheck(HWND control, u32 on) { SetWizardChecked(control, on); }

// Picks a PDF, stores its path in AppState and opens it at once in the viewer.
void ChooseInstructionDocument() {
    // Has to start empty, because the dialog takes the buffer's content as the file name to begin
    // with.
    char path[256] = "";
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    // The filter is a list of strings closed by an empty one: the written \0 ends the pattern and
    // the literal's own terminator closes the list.
    dialog.lpstrFilter = "Instructions (*.pdf)\0*.pdf\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof path;
    dialog.lpstrInitialDir = ".";
    dialog.lpstrDefExt = "pdf";
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // Cancelled: the process keeps the document it had.
    if (!GetOpenFileNameA(&dialog)) return;
    std::snprintf(AppState.InstructionPdfPath, sizeof AppState.InstructionPdfPath, "%s", path);
    // The viewer is the one the settings name, so the document is shown as the run shows it.
    StartInstructionViewer(AppState.InstructionPdfPath);
}

// Carries out the page logic's requests on the real window. Several methods share their name with
// a global function; the :: in front is needed there, since the plain name would find the method
// itself and recurse without end.
class SetupWindowHost : public TeachingWindowHost<SetupWizardHost, SetupControl> {
public:
    SetupWindowHost() : TeachingWindowHost(&SetupWindow, SetupControls, SetupNav) {}

    void SetExistingProcessOpen(u32 open) override { AppState.ExistingProcessOpen = open; }
    void LoadZones(ProcessStep* step) override {
        // SendMessage returns only after the profile window has handled the message, so the
        // repaint requested next comes after the zones were passed on.
        SendMessageA(AppWindows.ProfileWindowHandle, MsgLoadZones, reinterpret_cast<WPARAM>(step), 0);
        InvalidateRect(AppWindows.ProfileWindowHandle, nullptr, TRUE);
    }
    void ShowSetupFirstPage() override { ::ShowSetupFirstPage(); }
    void DeleteStepTabs() override { TabCtrl_DeleteAllItems(Ctl(C::StepTabs)); }
    void AppendStepTab(ProcessStep* step) override { ::AppendStepTab(step); }
    void ReplaceStepTab(i32 position, ProcessStep* step) override { ::ReplaceStepTab(position, step); }
    void InsertStepTab(i32 position, ProcessStep* step) override {
        SetWizardTab(Ctl(C::StepTabs), position, step, 1);
    }
    void GetText(SetupControl control, char* buffer, u32 size) override {
        GetWindowTextA(Ctl(control), buffer, static_cast<int>(size));
    }
    u32 UpDownPosition() override {
        // UDM_GETPOS returns the position in the low word and an error indication in the high
        // word.
        return LOWORD(SendMessageA(Ctl(C::ThresholdUpDown), UDM_GETPOS, 0, 0));
    }
    u32 OpenProcessFile() override {
        char path[260] = "*.torvik";
        return ::OpenProcessFile(SetupWindow(), path, sizeof path);
    }
    void ForgetInstructionDocument() override { AppState.InstructionPdfPath[0] = '\0'; }
    void ReportNoTemplate(u32) override {
        MessageBoxA(SetupWindow(), "This process file has no setup pages.", nullptr, MB_OK | MB_ICONINFORMATION);
    }
    void HideSetupPageControls() override { ::HideSetupPageControls(); }
    void SetPosition(SetupControl control, u32 position) override {
        // The two control classes take the position differently: the up-down in the low word of
        // lParam, with wParam zero, the trackbar as the whole lParam, with wParam asking for a
        // redraw. A control other than the up-down is treated as a trackbar.
        if (control == C::ThresholdUpDown) SendMessageA(Ctl(control), UDM_SETPOS, 0, MAKELPARAM(position, 0));
        else SendMessageA(Ctl(control), TBM_SETPOS, TRUE, position);
    }
    void FocusNextButton() override { SetFocus(Ctl(C::NextButton)); }
    void CloseProcessSetup() override { ::CloseProcessSetup(); }
    void ChooseInstructionPdf() override { ChooseInstructionDocument(); }
    u32 SaveProcessFile() override { return ::SaveProcessFile(AppWindows.MainWindowHandle); }
    u32 RehomeReflowHead() override { return ::RehomeReflowHead(); }
    u32 SetPreheatBlowers(u32 zoneMode) override { return ::SetPreheatBlowers(zoneMode); }
    ProcessStep* RunningStep() override { return ProfileRunState.CurrentStep; }
    // Turns the result round: the global function reports success as 0, the host interface as 1.
    u32 CheckVacuumLevel(f32 threshold, u32* enough) override { return ::CheckVacuumLevel(threshold, enough) == 0 ? 1 : 0; }
    // Polls every 100 ms. Calling it again while the timer runs restarts the interval and adds no
    // second timer.
    void WatchLift() override { SetTimer(SetupWindow(), LiftWatchTimer, 100, nullptr); }
};

SetupWindowHost WindowHost;

u32 TrackbarPosition(C c) { return static_cast<u32>(SendMessageA(Ctl(c), TBM_GETPOS, 0, 0)); }

// The jog distance goes back to 25, the middle of its range of 1 to 50, while the other two bars
// show the stored settings. The labels are written here as well, so that they agree with the bars
// before the user moves one.
void ShowTrackbars() {
    SendMessageA(Ctl(C::JogTrackbar), TBM_SETPOS, TRUE, 25);
    ShowLength(Ctl(C::JogLabel), 25);
    SendMessageA(Ctl(C::PuffTrackbar), TBM_SETPOS, TRUE, AppSettings.PuffTime);
    ShowTrackbarValue(Ctl(C::PuffValue), AppSettings.PuffTime);
    SendMessageA(Ctl(C::LplTrackbar), TBM_SETPOS, TRUE, AppSettings.PrehSurrSetPoint);
    ShowTrackbarValue(Ctl(C::LplValue), AppSettings.PrehSurrSetPoint);
}

// Scales the reading by 16 and limits it to the gauge's 0 to 100: a reading of 3.7 gives 59.2,
// shown as 59, and 7 gives 112, cut to 100. SetupWizardState keeps the value with its fraction. If
// the main window leaves level untouched, 0 is shown.
void OnVacuumGauge() {
    f32 level = 0.0f;
    SendMessageA(AppWindows.MainWindowHandle, MsgGetVacuum, reinterpret_cast<WPARAM>(&level), 0);
    level *= 16.0f;
    // Written as a negated comparison so that a NaN, which fails every comparison, also becomes 0
    // and never reaches the conversion to int.
    if (!(level >= 0.0f)) level = 0.0f;
    if (level > 100.0f) level = 100.0f;
    SetupWizardState.VacuumLevel = level;
    const int shown = static_cast<int>(level);
    SendMessageA(Ctl(C::VacuumGauge), PBM_SETPOS, shown, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%d", shown);
    SetWindowTextA(Ctl(C::VacuumValue), text);
}

void OnTimer(HWND window, UINT_PTR id) {
    switch (id) {
    case AirValveTimer:
        // Window timers repeat until killed; this one is meant to open the valve once.
        KillTimer(window, AirValveTimer);
        SetOutputChecked(AV3, 1);
        return;
    case VacuumGaugeTimer:
        OnVacuumGauge();
        return;
    case LiftWatchTimer:
        // The lift's step up is made once the service has turned the request into a jog.
        // (5 becomes 6 when it comes during a fine jog of the camera pages.)
        if (RunWizardState.MotionRequestCode.load() == 5 || RunWizardState.MotionRequestCode.load() == 6) return;
        // Stopped before LiftMade, so that one lift is not reported again at the next tick.
        KillTimer(window, LiftWatchTimer);
        LiftMade();
        return;
    default:
        return;
    }
}

void LeaveFirstPage() {
    // When no process could be made, CreateProcessFromTemplate returns 0 and the first page simply
    // stays up.
    if (CreateProcessFromTemplate()) SetupWizard::Wizard(0, SetupNavigation);
}

// Declared ahead because OnCommand needs the table and the table holds OnCommand's address.
extern const TeachingWindow Teaching;

// The shared teaching commands get the first look, and what they take does not reach the switch.
// For the page's own commands LastCommand is stored before the wizard or a teaching function runs,
// so that the command is already in place for it.
void OnCommand(HWND window, WPARAM wParam) {
    const WORD id = LOWORD(wParam);
    if (TeachingCommand(Teaching, window, id)) return;
    switch (id) {
    case CmdManualStart:
        SetupWizardState.LastCommand = static_cast<u32>(wParam);
        TeachingStartStop(Teaching);
        return;
    case CmdManualCycleAdvance:
        SetupWizardState.LastCommand = static_cast<u32>(wParam);
        TeachingCycleAdvance(Teaching);
        return;
    case CmdOption1: case CmdOption2: case CmdOption3: case CmdTubeLock: case CmdTubeUp: case CmdTubeFree:
    case CmdVacOff: case CmdVacOn: case CmdDrop: case CmdRadio12:
        SetupWizardState.LastCommand = static_cast<u32>(wParam);
        // On the first page a radio click is just recorded: the choice is read from the buttons
        // when the page is left, and there may be no process for the wizard to work on yet.
        if (!SetupWizardState.OnFirstPage) SetupWizard::Wizard(0, SetupControlEvent);
        return;
    case CmdInstruction:
        SetupWizardState.LastCommand = static_cast<u32>(wParam);
        SetupWizard::Wizard(0, SetupControlEvent);
        return;
    case CmdFree:
        // Acts on the outputs directly, without recording a command or running the wizard, so the
        // page stays as it is.
        SetupWizard::SwitchOutputs({{S1, 1}, {VP1, 1}, {AV4, 0}, {AV1, 1}});
        return;
    default:
        return;
    }
}

// The settings follow the thumb at once, with no separate confirmation. Scrolls from other
// controls change nothing here.
void OnHScroll(HWND control) {
    if (control == Ctl(C::PuffTrackbar)) {
        AppSettings.PuffTime = TrackbarPosition(C::PuffTrackbar);
        ShowTrackbarValue(Ctl(C::PuffValue), AppSettings.PuffTime);
    } else if (control == Ctl(C::LplTrackbar)) {
        AppSettings.PrehSurrSetPoint = TrackbarPosition(C::LplTrackbar);
        ShowTrackbarValue(Ctl(C::LplValue), AppSettings.PrehSurrSetPoint);
    }
}

LRESULT OnKeyDown(HWND window, UINT msg, WPARAM key, LPARAM lParam) {
    return TeachingKeyDown(SetupNav, window, msg, key, lParam, {{Ctl(C::NextButton), CmdNext}}, Ctl(C::CancelButton));
}

// Handle and host are set before the controls are created, so both are in place for whatever
// creation calls. The gauge timer starts last, because its handler writes to controls that must
// exist by then.
LRESULT OnCreate(HWND window) {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    // Without the common controls the window stays empty; it still answers its messages.
    if (!InitCommonControlsEx(&classes)) return 1;
    AppWindows.SetupWindowHandle = window;
    SetupWizard::SetHost(&WindowHost);
    if (!CreateSetupWizardControls(window)) {
        ReportCreationFailure("Setup window controls");
        // A result of -1 to WM_CREATE makes Windows destroy the window, and CreateWindowEx then
        // returns null.
        return -1;
    }
    SetTimer(window, VacuumGaugeTimer, 2200, nullptr);
    return 0;
}

// Follows the running profile by zone: zone 4 starts the lift, zone 5 ends the run, and other
// zones need nothing from this window.
void OnProfilePhase(HWND window, WPARAM wParam) {
    if (ProfileRunState.CurrentZone == 4) {
        StartLiftMethod();
    } else if (ProfileRunState.CurrentZone == 5) {
        KillTimer(window, LiftWatchTimer);
        // The run is over: its air valve closes, and no pending delay may open it again.
        AbandonLift();
        // Comes after the watch timer and the pending lift have been stopped; closing the valve
        // first would leave room for a late lift step to open it again.
        SetOutputChecked(AV3, 0);
        // Cleared before the wizard runs, so that the page logic already finds the run ended.
        SetupWizardState.ProfileRunning = 0;
        SetupWizardState.LastCommand = static_cast<u32>(wParam);
        SetupWizard::Wizard(0, SetupControlEvent);
    }
}

void OnClose(HWND window) { KillTimer(window, VacuumGaugeTimer); }

// Filled by position, so the order has to match the members of TeachingWindow. CloseProcessSetup
// stands in two places: both of those events end the setup the same way.
const TeachingWindow Teaching = {
    &SetupWizard::Walk, &SetupWizardState, &Ctl(C::StepTabs), &Ctl(C::JogTrackbar), &Ctl(C::JogLabel),
    CmdProcessSetup,    &ShowSetupFirstPage, &LeaveFirstPage, &CloseProcessSetup, &CloseProcessSetup,
    &OnCreate,          &OnClose,          &OnKeyDown,        &OnCommand,         &OnHScroll,
    &OnTimer,           &OnProfilePhase};

}  // namespace

void ShowTrackbarValue(HWND control, u32 value) {
    char text[16];
    // Padded to three characters, so 25 becomes a space and 25; longer values such as 1000 are
    // written in full.
    std::snprintf(text, sizeof text, "%3u", value);
    SetWindowTextA(control, text);
}

// Creates the controls in table order and then sets their limits and ranges. Returns 0 at the
// first control that cannot be created, upon which OnCreate refuses the window.
u32 CreateSetupWizardControls(HWND window) {
    RECT rc;
    GetClientRect(window, &rc);
    const i32 cw = AppWindows.GuiCharWidth, ch = AppWindows.GuiCharHeight;
    for (const ControlSpec& spec : ControlSpecs) {
        const SetupRect r = SetupControlRect(spec.Control, rc.right, rc.bottom, cw, ch);
        const C parentId = SetupControlParent(spec.Control);
        // StepTabs as parent stands for the window itself: the tab control's slot is still empty
        // when its own row is handled, and controls laid out on it are made its siblings. Another
        // parent must already have its handle.
        HWND parent = parentId == C::StepTabs ? window : Ctl(parentId);
        char text[256];
        // Holds x, y, width and height, not the right and bottom edges that a RECT normally
        // carries.
        const RECT place = {r.X, r.Y, r.Width, r.Height};
        Ctl(spec.Control) = CreateSpecControl(parent, spec, place, text, sizeof text);
        if (!Ctl(spec.Control)) return 0;
        // Its width depends on the caption's measured size, which is known only after creation,
        // hence the second placement.
        if (spec.Control == C::FreeButton) {
            const SetupRect fit = FitButtonToText(r, ControlTextSize(Ctl(spec.Control), text).cx, cw);
            MoveWindow(Ctl(spec.Control), fit.X, fit.Y, fit.Width, fit.Height, FALSE);
        }
    }
    TabCtrl_SetItemSize(Ctl(C::StepTabs), SetupTabWidth(rc.right), AppWindows.GuiCharHeight + 6);
    // EM_LIMITTEXT counts characters without the terminating null, so reading these fields in full
    // takes 16 bytes, the PCB text 31 and the user prompt 256.
    for (C edit : {C::ChipEdit, C::ComponentEdit, C::CupEdit, C::NozzleEdit})
        SendMessageA(Ctl(edit), EM_LIMITTEXT, 15, 0);
    SendMessageA(Ctl(C::PcbEdit), EM_LIMITTEXT, 30, 0);
    SendMessageA(Ctl(C::UserPromptEdit), EM_LIMITTEXT, 255, 0);
    SendMessageA(Ctl(C::JogTrackbar), TBM_SETRANGE, TRUE, MAKELPARAM(1, 50));
    SendMessageA(Ctl(C::JogTrackbar), TBM_SETTICFREQ, 10, 0);
    SendMessageA(Ctl(C::JogTrackbar), TBM_SETPAGESIZE, 0, 1);
    // The up-down does not pick its buddy by itself, as UDS_AUTOBUDDY is not among its styles. The
    // edit is attached before range and position are set, so the starting 5 shows in it.
    SendMessageA(Ctl(C::ThresholdUpDown), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Ctl(C::ThresholdEdit)), 0);
    // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, the reverse
    // of TBM_SETRANGE: this is 1 to 10.
    SendMessageA(Ctl(C::ThresholdUpDown), UDM_SETRANGE, 0, MAKELPARAM(10, 1));
    SendMessageA(Ctl(C::ThresholdUpDown), UDM_SETPOS, 0, MAKELPARAM(5, 0));
    // OnVacuumGauge limits its values to this same range, so a change has to be made in both
    // places.
    SendMessageA(Ctl(C::VacuumGauge), PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageA(Ctl(C::VacuumGauge), PBM_SETSTEP, 1, 0);
    for (C bar : {C::LplTrackbar, C::PuffTrackbar}) {
        SendMessageA(Ctl(bar), TBM_SETRANGE, TRUE, MAKELPARAM(0, bar == C::LplTrackbar ? 350 : 1000));
        SendMessageA(Ctl(bar), TBM_SETTICFREQ, 10, 0);
        SendMessageA(Ctl(bar), TBM_SETPAGESIZE, 0, 1);
    }
    return 1;
}

void HideSetupPageControls() { HideWizardPageControls<C>(SetupControls); }

// Also the way back to the start from a later page, so it clears what an earlier pass may have
// left: the pending teach, the slide watch, the running flag, the current tab and the profile
// display.
void ShowSetupFirstPage() {
    // Set first, so that a radio command arriving while the page is being put up is merely
    // recorded by OnCommand.
    SetupWizardState.OnFirstPage = 1;
    AppState.ActiveWizard.store(2);
    SetupWizardState.SlideWatch = 0;
    SetupWizardState.TeachPending = 0;
    SetupWizardState.CurrentTab = 0;
    SetupWizardState.ProfileRunning = 0;
    SetupWizardState.KeepVisionDefaults = 1;
    SendMessageA(AppWindows.ProfileWindowHandle, MsgClearProfile, 0, 0);
    ShowWindow(Ctl(C::StepTabs), SW_HIDE);
    // Everything is hidden before the page's own controls are shown; the other order would hide
    // those again.
    HideSetupPageControls();
    ShowWindow(SetupWindow(), SW_SHOW);
    ShowControl(Ctl(C::PromptText), 16, 1);
    ShowControl(Ctl(C::Radio1), 73, 1);
    ShowControl(Ctl(C::Radio2), 69, 1);
    ShowControl(Ctl(C::Radio3), 80, 1);
    // One choice is preset, so that Next finds a radio checked even if the user touches nothing.
    SetCheck(Ctl(C::Radio1), 1);
    SetCheck(Ctl(C::Radio2), 0);
    SetCheck(Ctl(C::Radio3), 0);
    SetFocus(Ctl(C::Radio1));
    ShowTrackbars();
    // The manual choice is offered only in this mode, and it starts unchecked so that it does not
    // compete with the preset removal choice.
    if (AppSettings.ManMode) {
        SetCheck(Ctl(C::Radio6), 0);
        ShowControl(Ctl(C::Radio6), 379, 1);
    }
    ShowControl(Ctl(C::BackButton), 0, 0);
    ShowControl(Ctl(C::NextButton), 65, 1);
    ShowControl(Ctl(C::CancelButton), 0, 1);
}

// Stops what could still act after the wizard is gone, then hides the windows. The setup window is
// not destroyed, so its controls and the gauge timer live on until it is.
void CloseProcessSetup() {
    // The page is not stored: what it holds belongs to a process that may no longer be the
    // current one once the wizard has closed.
    SetupWizardState.SlideWatch = 0;
    // The watch goes before the lift is abandoned, so that no later tick reports a lift that was
    // given up.
    KillTimer(SetupWindow(), LiftWatchTimer);
    AbandonLift();
    SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0);
    ShowWindow(AppWindows.VisionWindowHandle, SW_HIDE);
    ShowWindow(SetupWindow(), SW_HIDE);
    // Sent last, so that the run window learns of the closing when motion has been cancelled and
    // the windows are hidden.
    SendMessageA(AppWindows.RunWindowHandle, MsgWizardClosed, 0, 0);
}

// The item count is the index just past the last tab, so the new one lands at the end. The final 1
// inserts a tab, whereas the 0 in ReplaceStepTab rewrites an existing one.
void AppendStepTab(ProcessStep* step) { SetWizardTab(Ctl(C::StepTabs), TabCtrl_GetItemCount(Ctl(C::StepTabs)), step, 1); }
void ReplaceStepTab(i32 position, ProcessStep* step) { SetWizardTab(Ctl(C::StepTabs), position, step, 0); }

// Holds no handling of its own: behaviour particular to this window belongs in the callbacks of
// the Teaching table.
LRESULT CALLBACK SetupWizardWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return TeachingWindowProc(Teaching, window, msg, wParam, lParam);
}

u32 RegisterSetupWindowClass(HINSTANCE instance) {
    return RegisterWizardClass(instance, "SetupWindowClass", SetupWizardWndProc, 2);
}
