// The calibration wizard's window: creation and layout of its controls, its message handling,
// the intro page, the end of a calibration, and the window's side of the page logic
// (CalWindowHost).
#include "process/calibration_window.h"

#include <commctrl.h>

#include <cstdio>

#include "base/app_state.h"
#include "base/creation.h"
#include "base/error_report.h"
#include "base/messages.h"
#include "base/texts.h"
#include "link/correctors.h"
#include "link/hardware_record.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/station.h"
#include "link/devices.h"
#include "process/calibration_procedures.h"
#include "process/run_window.h"
#include "process/wizard_frame.h"
#include "profile/run_core.h"
#include "profile/setpoint_senders.h"

HWND CalControls[static_cast<u32>(CalControl::Count)];

namespace {

using C = CalControl;

enum : UINT_PTR {
    AirValveTimer = 3,   // the reflow-head air valve opens after the bypass delay
    RepeatTimer = 4,     // until the closed calibration's cancel has run to its end
};

HWND& Ctl(C c) { return CalControls[static_cast<u32>(c)]; }
HWND CalWindow() { return AppWindows.CalWindowHandle; }

// The type that Repeat starts again once the cancel of the closed one has ended; 0 none.
u32 RepeatType = 0;

enum Subclass : u8 { NoSubclass, ButtonSub, TrackbarSub };
struct ControlSpec {
    C Control;
    const char* Class;
    DWORD Style;
    DWORD ExStyle;
    WORD Id;
    u32 TextId;
    const char* Text;
    u8 GuiFont;
    u8 Sub;
};

constexpr DWORD Push = BS_PUSHBUTTON;
constexpr DWORD Radio = BS_AUTORADIOBUTTON | BS_VCENTER;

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

RECT ControlRect(C c, i32 R, i32 B) {
    const i32 W = 15 * AppWindows.GuiCharWidth;
    const i32 H = (7 * AppWindows.GuiCharHeight) / 4;
    const i32 buttons = B - 5 - H;
    auto rect = [](i32 x, i32 y, i32 w, i32 h) { return RECT{x, y, w, h}; };
    switch (c) {
    case C::StepTabs: return rect(0, 0, R, B);
    case C::BackButton:
    case C::RepeatButton: return rect(R - 5 - 3 * W - W / 4, buttons, W, H);
    case C::NextButton: return rect(R - 5 - 2 * W - W / 4, buttons, W, H);
    case C::CancelButton: return rect(R - 5 - W, buttons, W, H);
    case C::PromptText: return rect(5, H, R - 10, H);
    case C::Prompt2Text: return rect(5, 2 * H, R - 10, H);
    case C::Prompt3Text: return rect(205, 2 * H, R - 210, H);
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

void SendMotion(u32 code, u32 target) {
    SendMessageA(AppWindows.RunWindowHandle, MsgMotionRequest, MAKEWPARAM(code, target),
                 reinterpret_cast<LPARAM>(CalWindow()));
}

class CalWindowHost : public CalWizardHost {
public:
    void LoadText(u32 id, char* buffer, u32 size) override { ::LoadText(id, buffer, static_cast<int>(size)); }
    void Trace(const char* line) override {
        OutputDebugStringA(line);
        OutputDebugStringA("\n");
    }
    void LoadZones(ProcessStep* step) override {
        SendMessageA(AppWindows.ProfileWindowHandle, MsgLoadZones, reinterpret_cast<WPARAM>(step), 0);
    }
    void RepaintProfileWindow() override { InvalidateRect(AppWindows.ProfileWindowHandle, nullptr, TRUE); }
    void StoreZones(ProcessStep* step) override {
        SendMessageA(AppWindows.ProfileWindowHandle, MsgStoreZones, reinterpret_cast<WPARAM>(step), 0);
    }
    void SetCurveVisibility(const u32 curves[10]) override {
        SendMessageA(AppWindows.ProfileWindowHandle, MsgSetCurveVisibility, reinterpret_cast<WPARAM>(curves), 0);
        InvalidateRect(AppWindows.ProfileWindowHandle, nullptr, TRUE);
    }
    void StartProfileRun(ProcessStep* step) override {
        SendMessageA(AppWindows.ProfileWindowHandle, MsgStartProfileRun, reinterpret_cast<WPARAM>(step),
                     reinterpret_cast<LPARAM>(CalWindow()));
    }
    void LoadVisionSettings(u32 keepDefaults, ProcessStep* step) override {
        SendMessageA(AppWindows.VisionWindowHandle, MsgLoadVisionSettings, keepDefaults, reinterpret_cast<LPARAM>(step));
    }
    void StoreVisionSettings(ProcessStep* step) override {
        SendMessageA(AppWindows.VisionWindowHandle, MsgStoreVisionSettings, 0, reinterpret_cast<LPARAM>(step));
    }
    void HideVisionWindow() override { ShowWindow(AppWindows.VisionWindowHandle, SW_HIDE); }
    void ShowPanelControls(u32 show) override {
        SendMessageA(AppWindows.VisionPanelHandle, show ? MsgShowPanelControls : MsgHidePanelControls, 0, 0);
    }
    void MotionRequest(u32 code, u32 target) override { SendMotion(code, target); }
    void CancelMotion() override { SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0); }
    void StopProcessAndHomeHead() override { ::StopProcessAndHomeHead(0); }
    void ShowCalFirstPage() override { ::ShowCalFirstPage(); }
    void DeleteCalStepTabs() override { TabCtrl_DeleteAllItems(Ctl(C::StepTabs)); }
    void AppendCalStepTab(ProcessStep* step) override { ::AppendCalStepTab(step); }
    u32 TabCount() override { return static_cast<u32>(TabCtrl_GetItemCount(Ctl(C::StepTabs))); }
    ProcessStep* TabStep(i32 position) override { return WizardTabStep(Ctl(C::StepTabs), position); }
    void SelectTab(i32 position) override { TabCtrl_SetCurSel(Ctl(C::StepTabs), position); }
    void HideCalPageControls() override { ::HideCalPageControls(); }
    void ShowControl(C control, u32 id, u32 enable) override { ::ShowControl(Ctl(control), id, enable); }
    void HideControl(C control) override { ShowWindow(Ctl(control), SW_HIDE); }
    void EnableControl(C control, u32 enable) override { EnableWindow(Ctl(control), enable ? TRUE : FALSE); }
    void SetText(C control, u32 id) override { SetControlTextId(Ctl(control), id); }
    void SetRawText(C control, const char* text) override { SetWindowTextA(Ctl(control), text); }
    void SetChecked(C control, u32 checked) override { SetWizardChecked(Ctl(control), checked); }
    u32 IsChecked(C control) override { return WizardChecked(Ctl(control)); }
    void SetPosition(C control, u32 position) override { SendMessageA(Ctl(control), TBM_SETPOS, TRUE, position); }
    u32 Position(C control) override { return TrackbarPosition(control); }
    void ShowLength(C control, u32 mils) override { ::ShowLength(Ctl(control), mils); }
    void RepaintNow() override {
        for (C c : {C::StepTabs, C::PromptText, C::BackButton, C::NextButton, C::CancelButton}) UpdateWindow(Ctl(c));
    }
    void SetInitialFocus() override { ::SetInitialFocus(CalNavTable); }
    void Beep() override { MessageBeep(MB_OK); }
    void PressButton(u32 next) override {
        SendMessageA(CalWindow(), WM_COMMAND, MAKEWPARAM(next ? CmdNext : CmdBack, 0), 0);
    }
    void CloseCalibration() override { ::CloseCalibration(); }
    void SetBusy(u32 on) override { SendMessageA(AppWindows.MainWindowHandle, MsgBusy, on, 0); }
    void ArmAirValveTimer() override {
        SetTimer(CalWindow(), AirValveTimer, GetHardwareSettings()->GetBypassDelay(), nullptr);
    }
    void KillAirValveTimer() override { KillTimer(CalWindow(), AirValveTimer); }
    u32 CalibrationType() override { return AppState.CalibrationType; }
    void SetCalibrationType(u32 type) override { AppState.CalibrationType = type; }
    u32 PreheaterType() override { return AppState.PreheaterType.load(); }
    void SetPreheaterType(u32 type) override { AppState.PreheaterType.store(type); }
    u32 MainsSelectInput() override { return AppState.MainsSelectInput.load(); }
    void SetMainsSelectInput(u32 value) override { AppState.MainsSelectInput.store(value); }
    void SetBlowersOn() override { AppState.BlowersOn.store(1); }
    u32 RunControl() override { return AppState.RunControl.load(); }
    void SetCalProfileMode(u32 mode) override { AppState.CalProfileMode = mode; }
    u32 CameraSlideState() override { return AppState.CameraSlideState.load(); }
    f32 HeadPosition() override { return LinkState.HeadPosition.load(); }
    u32 PuffTime() override { return AppSettings.PuffTime; }
    u32 SetOutput(i32 output, u32 on) override { return SetOutputChecked(output, on); }
    u32 SetLamps(u32 on, f32 top, f32 bottom) override { return ::SetLamps(on, top, bottom); }
    u32 SetAnalogChecked(u32 channel, f32 level) override { return ::SetAnalogChecked(channel, level); }
    u32 SetAnalogOutput(u32 channel, f32 level) override {
        return ::SetAnalogOutput(static_cast<i32>(channel), level);
    }
    u32 SetAirFlowLevel(u32 zoneMode) override { return ::SetAirFlowLevel(zoneMode); }
    u32 ReadDigitalInput(u32 input, u32* value) override {
        return ::ReadDigitalInput(static_cast<i32>(input), value) == 0 ? 1 : 0;
    }
    u32 IsReflowHeadAt(f32 height) override { return ::IsReflowHeadAt(height); }
    void TurnHeatersOff() override { ::TurnHeatersOff(); }
    void SelectPreheatCorrections() override { ::SelectPreheatCorrections(); }
    void Wait(u32 ms) override { Sleep(ms); }
    void ReportError(u32 category, u32 code) override { ::ReportError(category, code); }
    HardwareSettingsObject& Hardware() override { return *GetHardwareSettings(); }
    void SaveHardwareSettings() override { GetHardwareSettings()->SaveHardwareSettings(); }
    void ReloadCorrectors() override {
        LargePreheatCorrector.Load();
        SmallPreheatCorrector.Load();
        ReflowCorrector.Load();
    }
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

CalWindowHost WindowHost;

// The Run window's cancel of the closed calibration has run to its end: the home screen shows
// (the mode notice hidden) and the run is idle.
bool CancelEnded() {
    return AppState.ActiveWizard.load() == 0 && AppState.RunControl.load() == 1 &&
           !IsWindowVisible(AppWindows.ModeNoticeHandle);
}

void OnTimer(HWND window, UINT_PTR id) {
    switch (id) {
    case AirValveTimer:
        KillTimer(window, AirValveTimer);
        SetOutputChecked(CalAV3, 1);
        return;
    case RepeatTimer:
        if (!CancelEnded()) return;
        KillTimer(window, RepeatTimer);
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
    SetTimer(window, RepeatTimer, 100, nullptr);
}

void OnCommand(HWND window, WPARAM wParam) {
    const WORD id = LOWORD(wParam);
    switch (id) {
    case CmdStartCalibration:
        // Its steps would replace the process that an open wizard works on.
        if (!WizardStartAllowed()) return;
        ShowCalFirstPage();
        return;
    case CmdBack:
        CalWizard::Wizard(-1, CalNavigation);
        return;
    case CmdNext:
        if (CalWizardState.OnFirstPage) {
            CalWizardState.OnFirstPage = 0;
            CalWizard::BuildCalibrationSteps();
        } else if (CalWizard::Wizard(1, CalNavigation)) {
            CloseCalibration();
        }
        return;
    case CmdCancel:
        if (ConfirmWizardCancel(window)) {
            CloseCalibration();
            AppState.CalibrationType = 0;
        }
        return;
    case CmdJogUp:
    case CmdJogDown:
        SendMotion(id == CmdJogUp ? 5 : 7, TrackbarPosition(C::JogTrackbar));
        return;
    case CmdStartStop:
        CalWizardState.ProfileRunning = CalWizardState.ProfileRunning ? 0 : 1;
        AppState.RunControl.store(CalWizardState.ProfileRunning ? 0 : 3);
        CalWizard::Wizard(0, CalControlEvent);
        return;
    case CmdCycleAdvance:
        if (CalWizardState.ProfileRunning) AppState.RunControl.store(4);
        return;
    case CmdOption1:
    case CmdOption2:
    case CmdOption3:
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
    if (control == Ctl(C::JogTrackbar)) {
        ShowLength(Ctl(C::JogLabel), TrackbarPosition(C::JogTrackbar));
    } else if (control == Ctl(C::FlowTrackbar)) {
        ShowPercentValue(C::FlowValue, TrackbarPosition(C::FlowTrackbar));
        CalWizard::Wizard(0, CalControlEvent);
    }
}

bool Usable(C c) { return IsWindowVisible(Ctl(c)) && IsWindowEnabled(Ctl(c)); }

LRESULT OnKeyDown(HWND window, UINT msg, WPARAM key, LPARAM lParam) {
    switch (key) {
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
        HandleNavigationKey(CalNavTable, key, window);
        return 0;
    case VK_RETURN:
        if (Usable(C::StartButton)) SendMessageA(window, WM_COMMAND, MAKEWPARAM(CmdStartStop, 0), 0);
        else if (Usable(C::NextButton)) SendMessageA(window, WM_COMMAND, MAKEWPARAM(CmdNext, 0), 0);
        break;
    case VK_ESCAPE:
        if (Usable(C::CancelButton)) {
            HandleNavigationKey(CalNavTable, key, window);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, msg, key, lParam);
}

void OnProfilePhase(HWND window) {
    if (ProfileRunState.CurrentZone == 4) {
        StartCalLiftMethod();
    } else if (ProfileRunState.CurrentZone == 5) {
        // The run is over: its air valve closes and must not be opened by a pending delay.
        KillTimer(window, AirValveTimer);
        SetOutputChecked(CalAV3, 0);
        CalWizardState.ProfileRunning = 0;
        CalWizard::Wizard(0, CalControlEvent);
    }
}

}  // namespace

u32 CreateCalWizardControls(HWND window) {
    RECT rc;
    GetClientRect(window, &rc);
    for (const ControlSpec& spec : ControlSpecs) {
        const RECT r = ControlRect(spec.Control, rc.right, rc.bottom);
        char text[256];
        if (spec.Text) std::snprintf(text, sizeof text, "%s", spec.Text);
        else LoadText(spec.TextId, text, sizeof text);
        const WNDPROC sub = spec.Sub == ButtonSub     ? WizardButtonSubclassProc
                            : spec.Sub == TrackbarSub ? WizardTrackbarSubclassProc
                                                      : nullptr;
        Ctl(spec.Control) =
            CreateWizardControl(window, spec.Class, spec.Style, spec.ExStyle, spec.Id, text, r, spec.GuiFont, sub);
        if (!Ctl(spec.Control)) return 0;
    }
    TabCtrl_SetItemSize(Ctl(C::StepTabs), rc.right / 5 - 9, AppWindows.GuiCharHeight + 6);
    SendMessageA(Ctl(C::JogTrackbar), TBM_SETRANGE, TRUE, MAKELPARAM(1, 50));
    // A flow page runs its heater: its air stops at the least the heater may heat in.
    SendMessageA(Ctl(C::FlowTrackbar), TBM_SETRANGE, TRUE, MAKELPARAM(kMinHeatingAirflowPercent, 100));
    for (C bar : {C::JogTrackbar, C::FlowTrackbar}) {
        SendMessageA(Ctl(bar), TBM_SETTICFREQ, 10, 0);
        SendMessageA(Ctl(bar), TBM_SETPOS, TRUE, 1);
    }
    return 1;
}

void HideCalPageControls() {
    for (u32 i = 0; i < static_cast<u32>(C::Count); i++) {
        const C c = static_cast<C>(i);
        if (c == C::StepTabs || c == C::BackButton || c == C::NextButton || c == C::CancelButton) continue;
        ShowWindow(CalControls[i], SW_HIDE);
    }
}

void ShowCalFirstPage() {
    CalWizardState.TeachPending = 0;
    CalWizardState.CurrentTab = 0;
    CalWizardState.ProfileRunning = 0;
    CalWizardState.KeepVisionDefaults = 1;
    SendMessageA(AppWindows.ProfileWindowHandle, MsgClearProfile, 0, 0);
    AppState.ActiveWizard.store(3);
    CalWizardState.OnFirstPage = 1;
    ShowWindow(Ctl(C::StepTabs), SW_HIDE);
    HideCalPageControls();
    const CalibrationIntro* intro = FindCalibrationIntro(AppState.CalibrationType);
    if (intro && !intro->ShowsProfileWindow) {
        ShowWindow(AppWindows.ProfileClWindowHandle, SW_SHOW);
        ShowWindow(AppWindows.ProfileWindowHandle, SW_HIDE);
        AppState.CalViewActive = 1;
    }
    ShowWindow(CalWindow(), SW_SHOW);
    if (intro) ShowControl(Ctl(C::PromptText), intro->PromptId, 1);
    if (intro && intro->PreheaterRadios) {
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
    CalWizardState.SlideState = AppState.CameraSlideState.load();
    SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0);
    ShowWindow(window, SW_HIDE);
    ShowWindow(AppWindows.ProfileClWindowHandle, SW_HIDE);
    ShowWindow(AppWindows.VisionWindowHandle, SW_HIDE);
    ShowWindow(AppWindows.ProfileWindowHandle, SW_SHOW);
    SendMessageA(AppWindows.RunWindowHandle, MsgWizardClosed, 0, 0);
}

void AppendCalStepTab(ProcessStep* step) {
    SetWizardTab(Ctl(C::StepTabs), TabCtrl_GetItemCount(Ctl(C::StepTabs)), step, 1);
}

LRESULT CALLBACK CalWizardWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        // The trackbars are bar classes: without them the jog and flow controls do not exist.
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
        // Without the common controls the window stays empty; it still answers its messages.
        if (!InitCommonControlsEx(&classes)) return 1;
        AppWindows.CalWindowHandle = window;
        CalWizard::SetHost(&WindowHost);
        if (!CreateCalWizardControls(window)) {
            ReportCreationFailure("Calibration window controls");
            return -1;
        }
        AppState.CalProfileMode = 0;
        return 0;
    }
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        return header->hwndFrom == Ctl(C::StepTabs) && header->code == TCN_SELCHANGING ? TRUE : 0;
    }
    case WM_KEYDOWN:
        return OnKeyDown(window, msg, wParam, lParam);
    case WM_COMMAND:
        OnCommand(window, wParam);
        return 0;
    case WM_HSCROLL:
        OnHScroll(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_TIMER:
        OnTimer(window, wParam);
        return 0;
    case MsgProfilePhase:
        OnProfilePhase(window);
        return 0;
    case MsgMotionDone:
        if (wParam != 0) ReportError(5, 2);
        else CalWizard::Wizard(0, CalMotionEvent);
        return 0;
    case MsgGetJogDistance:
        return TrackbarPosition(C::JogTrackbar);
    case MsgCameraSlide:
        if (CalWizardState.SlideWatch) {
            CalWizardState.SlideState = static_cast<u32>(wParam);
            CalWizard::Wizard(0, CalControlEvent);
        }
        break;
    case WM_DESTROY:
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

u32 RegisterCalWindowClass(HINSTANCE instance) {
    return RegisterWizardClass(instance, "CalWindowClass", CalWizardWndProc, 3);
}
