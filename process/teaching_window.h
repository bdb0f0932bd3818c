// What the windows of the two teaching wizards (Process Setup and Calibration) share: the making
// of their controls from a table, the hiding of a page's controls, the window's side of the page
// logic that both hosts answer alike, and the messages and keys both procedures handle alike.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <initializer_list>

#include "base/app_state.h"
#include "base/error_report.h"
#include "base/messages.h"
#include "base/texts.h"
#include "link/devices.h"
#include "link/hardware_record.h"
#include "link/link.h"
#include "link/link_state.h"
#include "link/station.h"
#include "process/page_walk.h"
#include "base/process_model.h"
#include "process/run_window.h"
#include "process/wizard_frame.h"
#include "profile/setpoint_senders.h"

// One control of a wizard window: class, styles, id, creation text (a string id or a fixed text),
// font and subclass.
enum WizardSubclass : u8 { NoSubclass, ButtonSub, EditSub, GroupSub, UpDownSub, TrackbarSub };
template <class Ctrl>
struct WizardControlSpec {
    Ctrl Control;
    const char* Class;
    DWORD Style;
    DWORD ExStyle;
    WORD Id;
    u32 TextId;
    const char* Text;
    u8 GuiFont;
    u8 Sub;
};

// The control of a table row at place (x, y, width, height) in parent; null when it cannot be
// made. text receives its creation text.
HWND CreateSpecControl(HWND parent, const char* className, DWORD style, DWORD exStyle, WORD id, u32 textId,
                       const char* fixedText, u8 guiFont, u8 sub, const RECT& place, char* text, u32 textSize);
template <class Ctrl>
HWND CreateSpecControl(HWND parent, const WizardControlSpec<Ctrl>& spec, const RECT& place, char* text,
                       u32 textSize) {
    return CreateSpecControl(parent, spec.Class, spec.Style, spec.ExStyle, spec.Id, spec.TextId, spec.Text,
                             spec.GuiFont, spec.Sub, place, text, textSize);
}

// Every control of a page hidden: all but the step tabs and the Back, Next and Cancel buttons.
template <class Control>
void HideWizardPageControls(HWND* controls) {
    for (u32 i = 0; i < static_cast<u32>(Control::Count); i++) {
        const Control c = static_cast<Control>(i);
        if (c == Control::StepTabs || c == Control::BackButton || c == Control::NextButton ||
            c == Control::CancelButton)
            continue;
        ShowWindow(controls[i], SW_HIDE);
    }
}

// The timer of both windows after which the reflow-head air valve opens (the bypass delay).
enum : UINT_PTR { TeachingAirValveTimer = 3 };

// A motion request of a wizard window to the Run window's motion service.
void SendWizardMotion(HWND window, u32 code, u32 target);

// The window's side of the page logic where the Setup and calibration windows answer alike. Base
// is the wizard's host interface, Control its controls; the window, its control handles and its
// tab-order table are given.
template <class Base, class Control>
class TeachingWindowHost : public Base {
public:
    TeachingWindowHost(HWND (*window)(), HWND* controls, const NavEntry* nav)
        : Window(window), Controls(controls), Nav(nav) {}

    void LoadText(u32 id, char* buffer, u32 size) override { ::LoadText(id, buffer, static_cast<int>(size)); }
    void Trace(const char* line) override {
        OutputDebugStringA(line);
        OutputDebugStringA("\n");
    }
    f32 HeadPosition() override { return LinkState.HeadPosition.load(); }
    u32 PuffTime() override { return AppSettings.PuffTime; }
    void StoreZones(ProcessStep* step) override {
        SendMessageA(AppWindows.ProfileWindowHandle, MsgStoreZones, reinterpret_cast<WPARAM>(step), 0);
    }
    void StartProfileRun(ProcessStep* step) override {
        SendMessageA(AppWindows.ProfileWindowHandle, MsgStartProfileRun, reinterpret_cast<WPARAM>(step),
                     reinterpret_cast<LPARAM>(Window()));
    }
    void LoadVisionSettings(u32 keepDefaults, ProcessStep* step) override {
        SendMessageA(AppWindows.VisionWindowHandle, MsgLoadVisionSettings, keepDefaults, reinterpret_cast<LPARAM>(step));
    }
    void StoreVisionSettings(ProcessStep* step) override {
        SendMessageA(AppWindows.VisionWindowHandle, MsgStoreVisionSettings, 0, reinterpret_cast<LPARAM>(step));
    }
    void HideVisionWindow() override { ShowWindow(AppWindows.VisionWindowHandle, SW_HIDE); }
    void MotionRequest(u32 code, u32 target) override { SendWizardMotion(Window(), code, target); }
    void CancelMotion() override { SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0); }
    void StopProcessAndHomeHead() override { ::StopProcessAndHomeHead(0); }

    u32 TabCount() override { return static_cast<u32>(TabCtrl_GetItemCount(Ctl(Control::StepTabs))); }
    ProcessStep* TabStep(i32 position) override { return WizardTabStep(Ctl(Control::StepTabs), position); }
    void SelectTab(i32 position) override { TabCtrl_SetCurSel(Ctl(Control::StepTabs), position); }
    void ShowControl(Control control, u32 id, u32 enable) override { ::ShowControl(Ctl(control), id, enable); }
    void EnableControl(Control control, u32 enable) override { EnableWindow(Ctl(control), enable ? TRUE : FALSE); }
    void SetText(Control control, u32 id) override { SetControlTextId(Ctl(control), id); }
    void SetRawText(Control control, const char* text) override { SetWindowTextA(Ctl(control), text); }
    void SetChecked(Control control, u32 checked) override { SetWizardChecked(Ctl(control), checked); }
    u32 IsChecked(Control control) override { return WizardChecked(Ctl(control)); }
    void ShowLength(Control control, u32 mils) override { ::ShowLength(Ctl(control), mils); }
    void RepaintNow() override {
        for (Control c : {Control::StepTabs, Control::PromptText, Control::BackButton, Control::NextButton,
                          Control::CancelButton})
            UpdateWindow(Ctl(c));
    }
    void SetInitialFocus() override { ::SetInitialFocus(Nav); }
    void Beep() override { MessageBeep(MB_OK); }
    void PressButton(u32 next) override {
        SendMessageA(Window(), WM_COMMAND, MAKEWPARAM(next ? CmdNext : CmdBack, 0), 0);
    }
    void SetBusy(u32 on) override { SendMessageA(AppWindows.MainWindowHandle, MsgBusy, on, 0); }
    // Timer 3: the reflow-head air valve opens when the bypass delay has passed.
    void ArmAirValveTimer() override {
        SetTimer(Window(), TeachingAirValveTimer, GetHardwareSettings()->GetBypassDelay(), nullptr);
    }
    void KillAirValveTimer() override { KillTimer(Window(), TeachingAirValveTimer); }

    u32 CameraSlideState() override { return AppState.CameraSlideState.load(); }
    void SetCalProfileMode(u32 mode) override { AppState.CalProfileMode = mode; }
    void SetMainsSelectInput(u32 value) override { AppState.MainsSelectInput.store(value); }
    void SetBlowersOn() override { AppState.BlowersOn.store(1); }
    u32 RunControl() override { return AppState.RunControl.load(); }
    void ReportError(u32 category, u32 code) override { ::ReportError(category, code); }
    u32 SetOutput(i32 output, u32 on) override { return SetOutputChecked(output, on); }
    u32 SetLamps(u32 on, f32 top, f32 bottom) override { return ::SetLamps(on, top, bottom); }
    u32 SetAirFlowLevel(u32 zoneMode) override { return ::SetAirFlowLevel(zoneMode); }
    u32 ReadDigitalInput(u32 input, u32* value) override {
        return ::ReadDigitalInput(static_cast<i32>(input), value) == 0 ? 1 : 0;
    }
    u32 IsReflowHeadAt(f32 height) override { return ::IsReflowHeadAt(height); }
    void Wait(u32 ms) override { Sleep(ms); }

protected:
    HWND& Ctl(Control c) const { return Controls[static_cast<u32>(c)]; }

private:
    HWND (*Window)();
    HWND* Controls;
    const NavEntry* Nav;
};

// A teaching window: its page engine and state, its controls that the shared messages read, and
// its own handlers of the messages.
struct TeachingWindow {
    PageWalk& (*Walk)();
    PageWalkState* State;
    HWND* StepTabs;
    HWND* JogTrackbar;
    HWND* JogLabel;
    WORD StartCommand;          // the main window's command that starts the wizard
    void (*ShowFirstPage)();
    void (*LeaveFirstPage)();   // Next on the first page: the wizard's pages are made
    void (*Close)();            // the wizard ends where it stands
    void (*Cancelled)();        // Cancel, confirmed
    LRESULT (*OnCreate)(HWND window);
    void (*OnClose)(HWND window);   // null: nothing before the default
    LRESULT (*OnKeyDown)(HWND window, UINT msg, WPARAM key, LPARAM lParam);
    void (*OnCommand)(HWND window, WPARAM wParam);
    void (*OnHScroll)(HWND control);   // a trackbar of the window's own moved
    void (*OnTimer)(HWND window, UINT_PTR id);
    void (*OnProfilePhase)(HWND window, WPARAM wParam);
};

// The window procedure of a teaching window. Besides the window's own handlers: the step tabs'
// change of selection is refused (the page walk selects them), a finished motion and a
// camera-slide change go to the page, the jog distance is the jog trackbar's and its label shows
// it as it moves.
LRESULT TeachingWindowProc(const TeachingWindow& w, HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// The wizard's start, Back, Next, Cancel, the jog buttons, Start/Stop and Cycle Advance. 1 when id
// was one of them.
bool TeachingCommand(const TeachingWindow& w, HWND window, WORD id);
// Start/Stop: the profile page's run starts or stops.
void TeachingStartStop(const TeachingWindow& w);
// Cycle Advance: a running profile goes on to its next zone.
void TeachingCycleAdvance(const TeachingWindow& w);

// Tab, Up and Down move the focus over the tab-order table; Return presses the first of the
// buttons given (visible and enabled); Escape goes to Cancel when it can be used.
struct ReturnButton {
    HWND Control;
    WORD Command;
};
LRESULT TeachingKeyDown(const NavEntry* nav, HWND window, UINT msg, WPARAM key, LPARAM lParam,
                        std::initializer_list<ReturnButton> returnButtons, HWND cancel);
