// The calibration wizard's window: creation and layout of its controls, its message handling,
// the intro page, the end of a calibration, and the window's side of the page logic
// (CalWindowHost).
#include "process/calibration_window.h"

#include <commctrl.h>

#include <cstdio>

#include "base/creation.h"
#include "link/correctors.h"
#include "process/calibration_procedures.h"
#include "process/teaching_window.h"
#include "profile/run_core.h"

// Indexed by CalControl. The entries are null until CreateCalWizardControls fills them, but their
// addresses are already held by the tab order table and by Teaching, so the array has to stay in
// place.
HWND CalControls[static_cast<u32>(CalControl::Count)];

namespace {

using C = CalControl;

enum : UINT_PTR {
    AirValveTimer = TeachingAirValveTimer,   // the reflow-head air valve opens after the bypass delay
    // Timer ids belong to the window, and a second SetTimer with the same id replaces the first.
    // This value must therefore differ from any other timer id used on the calibration window.
    RepeatTimer = 4,     // until the closed calibration's cancel has run to its end
};

// Returns a reference, so the same helper serves to store a new handle and to give its address to
// the tables.
HWND& Ctl(C c) { return CalControls[static_cast<u32>(c)]; }
HWND CalWindow() { return AppWindows.CalWindowHandle; }

// The type that Repeat starts again once the cancel of the closed one has ended; 0 none.
u32 RepeatType = 0;

using ControlSpec = WizardControlSpec<C>;

constexpr DWORD Push = BS_PUSHBUTTON;
// Auto radio buttons change their own check marks when clicked, which is why OnCommand only passes
// the event on.
constexpr DWORD Radio = BS_AUTORADIOBUTTON | BS_VCENTER;

// Each entry needs its own case in ControlRect; without one the control would be created with an
// empty rectangle.
const ControlSpec ControlSpecs[] = {
    {C::StepTabs, WC_TABCONTROLA, TCS_BUTTONS | TCS_FLATBUTTONS | TCS_FIXEDWIDTH | TCS_FOCUSNEVER,
     WS_EX_CONTROLPARENT, 0, 0, "", 1, NoSubclass},
    {C::BackButton, "BUTTON", Push, 0, CmdBack, 66, nullptr, 1, ButtonSub},
    {C::RepeatButton, "BUTTON", Push, 0, CmdRepeat, 66, nullptr, 1, ButtonSub},
    {C::NextButton, "BUTTON", Push, 0, CmdNext, 65, nullptr, 1, ButtonSub},
    {C::CancelButton, "BUTTON", Push, 0, CmdCancel, 68, nullptr, 1, ButtonSub},
    {C::PromptText, "STATIC", SS_CENTERIMAGE, WS_EX_STATICEDGE, 0, 0, "Prompt", 0, NoSubclass},
    {C::Prompt2Text, "STATIC", SS_CENTERIMAGE, WS_EX_STATICEDGE, 0, 0, "Prompt2", 0, NoSubclass},
    {C::Prompt3Text, "STATIC", SS_CENTERIMAGE, WS_EX_STATICEDGE, 0, 0, "Prompt3", 0, NoSubclass},
    {C::Radio1, "BUTTON", Radio, 0, CmdOption1, 0, "Radio 1", 0, ButtonSub},
    {C::Radio2, "BUTTON", Radio, 0, CmdOption2, 0, "Radio 2", 0, ButtonSub},
    {C::JogTrackbar, TRACKBAR_CLASSA, WS_VISIBLE | TBS_AUTOTICKS, 0, CmdJogDistance, 0, "", 0, TrackbarSub},
    {C::JogLabel, "STATIC", SS_CENTERIMAGE, 0, 0, 0, "", 0, NoSubclass},
    {C::UpButton, "BUTTON", Push, 0, CmdJogUp, 92, nullptr, 1, ButtonSub},
    {C::DownButton, "BUTTON", Push, 0, CmdJogDown, 93, nullptr, 1, ButtonSub},
    {C::StartButton, "BUTTON", Push, 0, CmdStartStop, 102, nullptr, 1, ButtonSub},
    {C::CycleAdvanceButton, "BUTTON", Push, 0, CmdCycleAdvance, 124, nullptr, 1, ButtonSub},
    {C::FlowTrackbar, TRACKBAR_CLASSA, WS_VISIBLE | TBS_AUTOTICKS, 0, CmdFlowLevel, 0, "", 0, TrackbarSub},
    {C::FlowValue, "STATIC", SS_CENTERIMAGE, 0, 0, 0, "", 0, NoSubclass},
};

// R and B are the right and bottom edges of the client area, and sizes follow the GUI font. With
// characters of 8 by 16, W is 120 and H is 28; in an area of 800 by 400, Next starts at x 525,
// Cancel at 675, and both at y 367.
RECT ControlRect(C c, i32 R, i32 B) {
    const i32 W = 15 * AppWindows.GuiCharWidth;
    const i32 H = (7 * AppWindows.GuiCharHeight) / 4;
    const i32 buttons = B - 5 - H;
    auto rect = [](i32 x, i32 y, i32 w, i32 h) { return RECT{x, y, w, h}; };
    switch (c) {
    case C::StepTabs: return rect(0, 0, R, B);
    case C::BackButton:
    // Back and Repeat take the same place, so a page may show only one of them.
    case C::RepeatButton: return rect(R - 5 - 3 * W - W / 4, buttons, W, H);
    case C::NextButton: return rect(R - 5 - 2 * W - W / 4, buttons, W, H);
    case C::CancelButton: return rect(R - 5 - W, buttons, W, H);
    case C::PromptText: return rect(5, H, R - 10, H);
    case C::Prompt2Text: return rect(5, 2 * H, R - 10, H);
    case C::Prompt3Text: return rect(205, 2 * H, R - 210, H);
    // Pages share these rows: Radio1 lies over Prompt2's row, and Radio2 and the Start button
    // begin at the same point. A page must therefore hide the controls of the one before it, or
    // they would overlap.
    case C::Radio1: return rect(5, 2 * H, 2 * W, H);
    case C::Radio2: return rect(5, 3 * H, 2 * W, H);
    case C::JogTrackbar: return rect(5 + 3 * W, 3 * H, W, H);
    case C::JogLabel: return rect(15 + 4 * W, 3 * H, 2 * W, H);
    case C::UpButton: return rect(5, 4 * H, W / 2, H);
    case C::DownButton: return rect(5 + W / 2, 4 * H, W / 2, H);
    case C::StartButton: return rect(5, 3 * H, W, H);
    case C::CycleAdvanceButton: return rect(5 + W, 3 * H, W * 3 / 2, H);
    case C::FlowTrackbar: return rect(5 + W, 3 * H, 2 * W, H);
    case C::FlowValue: return rect(15 + 3 * W, 3 * H, 2 * W, H);
    case C::Count: break;
    }
    return rect(0, 0, 0, 0);
}

// Tab order: control, radio group, command on Return or selection.
const NavEntry CalNavTable[] = {
    {&Ctl(C::Radio1), 1, CmdOption1},         {&Ctl(C::Radio2), 1, CmdOption2},
    {&Ctl(C::StartButton), 0, CmdStartStop},  {&Ctl(C::CycleAdvanceButton), 0, CmdCycleAdvance},
    {&Ctl(C::JogTrackbar), 0, CmdJogDistance}, {&Ctl(C::UpButton), 0, CmdJogUp},
    {&Ctl(C::DownButton), 0, CmdJogDown},     {&Ctl(C::BackButton), 0, CmdBack},
    {&Ctl(C::NextButton), 0, CmdNext},        {&Ctl(C::CancelButton), 0, CmdCancel},
    {&Ctl(C::FlowTrackbar), 0, CmdFlowLevel}, {nullptr, 0, 0},
};

u32 TrackbarPosition(C c) { return static_cast<u32>(SendMessageA(Ctl(c), TBM_GETPOS, 0, 0)); }

// Gives the page logic its access to the windows, AppState, the analog outputs and the hardware
// record. The logic itself sees only the CalWizardHost interface and needs no Win32.
class CalWindowHost : public TeachingWindowHost<CalWizardHost, CalControl> {
public:
    // Takes the function CalWindow and the arrays, not the handles in them, so this object can be
    // constructed before any window exists.
    CalWindowHost() : TeachingWindowHost(&CalWindow, CalControls, CalNavTable) {}

    void LoadZones(ProcessStep* step) override {
        SendMessageA(AppWindows.ProfileWindowHandle, MsgLoadZones, reinterpret_cast<WPARAM>(step), 0);
    }
    void RepaintProfileWindow() override { InvalidateRect(AppWindows.ProfileWindowHandle, nullptr, TRUE); }
    void SetCurveVisibility(const u32 curves[10]) override {
        // Sent, not posted: the message carries a pointer to the caller's array, and a posted
        // message could be read after that array is gone.
        SendMessageA(AppWindows.ProfileWindowHandle, MsgSetCurveVisibility, reinterpret_cast<WPARAM>(curves), 0);
        InvalidateRect(AppWindows.ProfileWindowHandle, nullptr, TRUE);
    }
    void ShowPanelControls(u32 show) override {
        SendMessageA(AppWindows.VisionPanelHandle, show ? MsgShowPanelControls : MsgHidePanelControls, 0, 0);
    }
    // The leading :: picks the free function. Without it the method would call itself without end;
    // the same holds for the other methods here that share a name with a free function.
    void ShowCalFirstPage() override { ::ShowCalFirstPage(); }
    void DeleteCalStepTabs() override { TabCtrl_DeleteAllItems(Ctl(C::StepTabs)); }
    void AppendCalStepTab(ProcessStep* step) override { ::AppendCalStepTab(step); }
    void HideCalPageControls() override { ::HideCalPageControls(); }
    void HideControl(C control) override { ShowWindow(Ctl(control), SW_HIDE); }
    // TBM_SETPOS sends no scroll message, so OnHScroll does not run and the label beside the
    // trackbar has to be set separately.
    void SetPosition(C control, u32 position) override { SendMessageA(Ctl(control), TBM_SETPOS, TRUE, position); }
    u32 Position(C control) override { return TrackbarPosition(control); }
    void CloseCalibration() override { ::CloseCalibration(); }
    u32 CalibrationType() override { return AppState.CalibrationType; }
    void SetCalibrationType(u32 type) override { AppState.CalibrationType = type; }
    u32 PreheaterType() override { return AppState.PreheaterType.load(); }
    void SetPreheaterType(u32 type) override { AppState.PreheaterType.store(type); }
    u32 MainsSelectInput() override { return AppState.MainsSelectInput.load(); }
    u32 SetAnalogChecked(u32 channel, f32 level) override { return ::SetAnalogChecked(channel, level); }
    u32 SetAnalogOutput(u32 channel, f32 level) override {
        return ::SetAnalogOutput(static_cast<i32>(channel), level);
    }
    void TurnHeatersOff() override { ::TurnHeatersOff(); }
    void SelectPreheatCorrections() override { ::SelectPreheatCorrections(); }
    HardwareSettingsObject& Hardware() override { return *GetHardwareSettings(); }
    void SaveHardwareSettings() override { GetHardwareSettings()->SaveHardwareSettings(); }
    void ReloadCorrectors() override {
        LargePreheatCorrector.Load();
        SmallPreheatCorrector.Load();
        ReflowCorrector.Load();
    }
    // An array parameter is only a pointer in C++, so the length 4 is not checked; both arrays
    // must have room for four zones.
    void GetZoneCorrections(i32 reflow[4], i32 preheat[4]) override {
        for (u32 z = 0; z < 4; z++) {
            reflow[z] = TemperatureState.ReflowCorrections[z];
            preheat[z] = TemperatureState.PreheatCorrections[z];
        }
    }
    void SetZoneCorrections(const i32 reflow[4], const i32 preheat[4]) override {
        for (u32 z = 0; z < 4; z++) {
            TemperatureState.ReflowCorrections[z] = reflow[z];
            TemperatureState.PreheatCorrections[z] = preheat[z];
        }
    }
};

// OnCreate hands out the address of this object, so it has to live as long as the page logic may
// run.
CalWindowHost WindowHost;

// The Run window's cancel of the closed calibration has run to its end: the home screen shows
// (the mode notice hidden) and the run is idle.
bool CancelEnded() {
    // All three conditions must hold in the same timer tick; if not, OnTimer asks again at the
    // next one. ActiveWizard was set to 3 by ShowCalFirstPage.
    return AppState.ActiveWizard.load() == 0 && AppState.RunControl.load() == 1 &&
           !IsWindowVisible(AppWindows.ModeNoticeHandle);
}

void OnTimer(HWND window, UINT_PTR id) {
    switch (id) {
    case AirValveTimer:
        // A Win32 timer repeats until it is killed, and the valve is to be opened once.
        KillTimer(window, AirValveTimer);
        SetOutputChecked(CalAV3, 1);
        return;
    case RepeatTimer:
        // Returning without killing the timer is what keeps the wait going.
        if (!CancelEnded()) return;
        KillTimer(window, RepeatTimer);
        // OnRepeat left the type at 0, so it has to be back before the start command below is
        // sent. The timer is already stopped by then, so no further tick can start the calibration
        // twice.
        AppState.CalibrationType = RepeatType;
        RepeatType = 0;
        // The main window takes the calibration mode again and sends 1005 back here.
        SendMessageA(AppWindows.MainWindowHandle, WM_COMMAND, CmdStartCalibration, 0);
        return;
    default:
        return;
    }
}

void OnRepeat(HWND window) {
    // The finished calibration is closed through the Run window's cancel path, which runs on its
    // step thread: the same type starts again only once that has switched the station off and
    // shown the home screen, so the new calibration's outputs do not meet the old one's reset.
    const u32 type = CurrentProcess.Header.Type;
    CloseCalibration();
    AppState.CalibrationType = 0;
    RepeatType = type;
    // The window is hidden by now but still gets its timer messages, so OnTimer polls CancelEnded
    // about ten times a second.
    SetTimer(window, RepeatTimer, 100, nullptr);
}

// Declared ahead because OnCommand uses the table while the table holds the address of OnCommand.
// Without extern, a const object would need its initializer here.
extern const TeachingWindow Teaching;

// A cancelled calibration leaves no type for the next start to take.
void OnCancelled() {
    // CloseCalibration does not clear the type itself, so it is done here after the close.
    CloseCalibration();
    AppState.CalibrationType = 0;
}

void OnCommand(HWND window, WPARAM wParam) {
    const WORD id = LOWORD(wParam);
    // The shared teaching code sees each command first. An id it reports as handled never reaches
    // the switch below.
    if (TeachingCommand(Teaching, window, id)) return;
    switch (id) {
    case CmdOption1:
    case CmdOption2:
    case CmdOption3:
        // On the intro page no calibration step is running yet, so a radio click only changes the
        // check mark there.
        if (!CalWizardState.OnFirstPage) CalWizard::Wizard(0, CalControlEvent);
        return;
    case CmdRepeat:
        OnRepeat(window);
        return;
    default:
        return;
    }
}

void OnHScroll(HWND control) {
    if (control == Ctl(C::FlowTrackbar)) {
        // The label follows the thumb first; then the page logic gets its event and can read the
        // position through CalWindowHost::Position. Scrolling of the jog trackbar is not handled
        // here.
        ShowPercentValue(C::FlowValue, TrackbarPosition(C::FlowTrackbar));
        CalWizard::Wizard(0, CalControlEvent);
    }
}

LRESULT OnKeyDown(HWND window, UINT msg, WPARAM key, LPARAM lParam) {
    return TeachingKeyDown(CalNavTable, window, msg, key, lParam,
                           {{Ctl(C::StartButton), CmdStartStop}, {Ctl(C::NextButton), CmdNext}}, Ctl(C::CancelButton));
}

void OnProfilePhase(HWND window, WPARAM) {
    // Zone 4 starts the lift and zone 5 ends the run; a message in any other zone changes nothing
    // here.
    if (ProfileRunState.CurrentZone == 4) {
        StartCalLiftMethod();
    } else if (ProfileRunState.CurrentZone == 5) {
        // The run is over: its air valve closes and must not be opened by a pending delay.
        KillTimer(window, AirValveTimer);
        SetOutputChecked(CalAV3, 0);
        // Cleared before the event, so that the page logic already finds the run finished when it
        // is called.
        CalWizardState.ProfileRunning = 0;
        CalWizard::Wizard(0, CalControlEvent);
    }
}

LRESULT OnCreate(HWND window) {
    // The trackbars are bar classes: without them the jog and flow controls do not exist.
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    // Without the common controls the window stays empty; it still answers its messages.
    if (!InitCommonControlsEx(&classes)) return 1;
    // The host reads the window through this handle, so it is stored before the host is set and
    // the controls are created.
    AppWindows.CalWindowHandle = window;
    CalWizard::SetHost(&WindowHost);
    if (!CreateCalWizardControls(window)) {
        ReportCreationFailure("Calibration window controls");
        // As the result of WM_CREATE, -1 makes Windows abandon the window; the return of 1 above
        // lets it live on.
        return -1;
    }
    AppState.CalProfileMode = 0;
    return 0;
}

// Filled by position. ShowCalFirstPage, BuildCalibrationSteps, CloseCalibration and OnCancelled
// take and return nothing, so two of them swapped would still compile and run at the wrong moment.
const TeachingWindow Teaching = {
    &CalWizard::Walk,    &CalWizardState,   &Ctl(C::StepTabs), &Ctl(C::JogTrackbar), &Ctl(C::JogLabel),
    CmdStartCalibration, &ShowCalFirstPage, &CalWizard::BuildCalibrationSteps, &CloseCalibration, &OnCancelled,
    &OnCreate,           nullptr,           &OnKeyDown,        &OnCommand,        &OnHScroll,
    &OnTimer,            &OnProfilePhase};

}  // namespace

// Lays the controls out once, from the client area at creation. It stops at the first control that
// fails and returns 0; those already made are children and go with the window.
u32 CreateCalWizardControls(HWND window) {
    RECT rc;
    GetClientRect(window, &rc);
    for (const ControlSpec& spec : ControlSpecs) {
        const RECT r = ControlRect(spec.Control, rc.right, rc.bottom);
        char text[256];
        Ctl(spec.Control) = CreateSpecControl(window, spec, r, text, sizeof text);
        if (!Ctl(spec.Control)) return 0;
    }
    // Five tabs fit across the window: at a width of 800 each is 160 - 9 = 151 wide. The width
    // takes effect because the tab control has TCS_FIXEDWIDTH.
    TabCtrl_SetItemSize(Ctl(C::StepTabs), rc.right / 5 - 9, AppWindows.GuiCharHeight + 6);
    SendMessageA(Ctl(C::JogTrackbar), TBM_SETRANGE, TRUE, MAKELPARAM(1, 50));
    // A flow page runs its heater: its air stops at the least the heater may heat in.
    SendMessageA(Ctl(C::FlowTrackbar), TBM_SETRANGE, TRUE, MAKELPARAM(kMinHeatingAirflowPercent, 100));
    for (C bar : {C::JogTrackbar, C::FlowTrackbar}) {
        SendMessageA(Ctl(bar), TBM_SETTICFREQ, 10, 0);
        // The trackbar limits a position to its own range, so 1 puts the flow thumb at its
        // minimum.
        SendMessageA(Ctl(bar), TBM_SETPOS, TRUE, 1);
    }
    return 1;
}

void HideCalPageControls() { HideWizardPageControls<C>(CalControls); }

// Runs for each new calibration, so it resets what an earlier one left behind: the page state, the
// loaded profile, the visible controls and the radio choice. The record steps are not built here
// but on Next.
void ShowCalFirstPage() {
    CalWizardState.TeachPending = 0;
    CalWizardState.CurrentTab = 0;
    CalWizardState.ProfileRunning = 0;
    CalWizardState.KeepVisionDefaults = 1;
    SendMessageA(AppWindows.ProfileWindowHandle, MsgClearProfile, 0, 0);
    AppState.ActiveWizard.store(3);
    // While this is 1, OnCommand keeps radio clicks from the page logic.
    CalWizardState.OnFirstPage = 1;
    ShowWindow(Ctl(C::StepTabs), SW_HIDE);
    HideCalPageControls();
    // Null for a type that is no calibration: the window then appears without prompt or radios,
    // but with Next and Cancel.
    const CalibrationIntro* intro = FindCalibrationIntro(AppState.CalibrationType);
    // An intro that uses the profile window needs no branch, because CloseCalibration shows that
    // window again and hides the placeholder.
    if (intro && !intro->ShowsProfileWindow) {
        ShowWindow(AppWindows.ProfileClWindowHandle, SW_SHOW);
        ShowWindow(AppWindows.ProfileWindowHandle, SW_HIDE);
        AppState.CalViewActive = 1;
    }
    ShowWindow(CalWindow(), SW_SHOW);
    if (intro) ShowControl(Ctl(C::PromptText), intro->PromptId, 1);
    if (intro && intro->PreheaterRadios) {
        // Both radios are set, so the choice of an earlier calibration does not remain. The first
        // is the default whatever PreheaterType holds.
        SetWizardChecked(Ctl(C::Radio1), 1);
        SetWizardChecked(Ctl(C::Radio2), 0);
        ShowControl(Ctl(C::Radio1), 368, 1);
        ShowControl(Ctl(C::Radio2), 369, 1);
        SetFocus(Ctl(C::Radio1));
    }
    ShowControl(Ctl(C::BackButton), 0, 0);
    ShowControl(Ctl(C::RepeatButton), 0, 0);
    ShowControl(Ctl(C::NextButton), 65, 1);
    ShowControl(Ctl(C::CancelButton), 0, 1);
    // Halfway along the range of 1 to 50. The label is set from the same number two lines on, and
    // the two must be changed together.
    SendMessageA(Ctl(C::JogTrackbar), TBM_SETPOS, TRUE, 25);
    ShowLength(Ctl(C::JogLabel), 25);
}

void CloseCalibration() {
    HWND window = CalWindow();
    // Nothing of the calibration may act after it: the air valve's delay, a calibration mode
    // that the next profile run would take for its own, a measurement of an unfinished page.
    KillTimer(window, AirValveTimer);
    CalWizard::AbandonPage();
    AppState.CalProfileMode = 0;
    CalWizardState.ProfileRunning = 0;
    AppState.CalViewActive = 0;
    CalWizardState.SlideWatch = 0;
    // Starts again from the slide's present state, so the next calibration does not compare with
    // one from before.
    CalWizardState.SlideState = AppState.CameraSlideState.load();
    SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0);
    ShowWindow(window, SW_HIDE);
    ShowWindow(AppWindows.ProfileClWindowHandle, SW_HIDE);
    ShowWindow(AppWindows.VisionWindowHandle, SW_HIDE);
    // Undoes the swap made by ShowCalFirstPage for intros that use the placeholder.
    ShowWindow(AppWindows.ProfileWindowHandle, SW_SHOW);
    // Sent last, so the Run window hears of the close when the calibration state is already
    // cleared and the windows are back in place.
    SendMessageA(AppWindows.RunWindowHandle, MsgWizardClosed, 0, 0);
}

void AppendCalStepTab(ProcessStep* step) {
    // Tabs count from 0, so the present count is the index just past the last one: with three tabs
    // the new one gets index 3.
    SetWizardTab(Ctl(C::StepTabs), TabCtrl_GetItemCount(Ctl(C::StepTabs)), step, 1);
}

// Windows calls a plain function without context, so this one adds the Teaching table that leads
// the shared procedure to the handlers above.
LRESULT CALLBACK CalWizardWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return TeachingWindowProc(Teaching, window, msg, wParam, lParam);
}

// Has to run before the calibration window is created, and the creation must use the same class
// name.
u32 RegisterCalWindowClass(HINSTANCE instance) {
    return RegisterWizardClass(instance, "CalWindowClass", CalWizardWndProc, 3);
}
