// The parts of the Setup and calibration windows that the two windows share.
#include "process/teaching_window.h"

#include <cstdio>

namespace {
// IsWindowVisible also looks at the parents, so a control on a hidden window does not count as
// usable, whatever its own style says.
bool Usable(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

// NoSubclass and a number outside the enum both give null. A new WizardSubclass value needs its
// case here, or its controls get no subclass procedure.
WNDPROC SubclassProcedure(u8 sub) {
    switch (sub) {
    case ButtonSub: return WizardButtonSubclassProc;
    case EditSub: return WizardEditSubclassProc;
    case GroupSub: return WizardGroupSubclassProc;
    case UpDownSub: return WizardUpDownSubclassProc;
    case TrackbarSub: return WizardTrackbarSubclassProc;
    default: return nullptr;
    }
}
}  // namespace

// A fixed text wins over textId, which is then not read. It passes through "%s", so a percent sign
// in it stays literal, and it is cut to fit textSize with its terminator.
HWND CreateSpecControl(HWND parent, const char* className, DWORD style, DWORD exStyle, WORD id, u32 textId,
                       const char* fixedText, u8 guiFont, u8 sub, const RECT& place, char* text, u32 textSize) {
    if (fixedText) std::snprintf(text, textSize, "%s", fixedText);
    else LoadText(textId, text, static_cast<int>(textSize));
    return CreateWizardControl(parent, className, style, exStyle, id, text, place, guiFont, SubclassProcedure(sub));
}

// Code travels in the low word and target in the high word, 16 bits each: code 5 with target 250
// gives 0x00FA0005. A target above 65535 would lose its upper bits.
void SendWizardMotion(HWND window, u32 code, u32 target) {
    SendMessageA(AppWindows.RunWindowHandle, MsgMotionRequest, MAKEWPARAM(code, target),
                 reinterpret_cast<LPARAM>(window));
}

namespace {

// TRUE to TCN_SELCHANGING keeps the old tab. TabCtrl_SetCurSel sends no such notification, so the
// page logic can still select tabs through SelectTab.
LRESULT OnNotify(const TeachingWindow& w, LPARAM lParam) {
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    return header->hwndFrom == *w.StepTabs && header->code == TCN_SELCHANGING ? TRUE : 0;
}

// After a failed motion the page logic is not called, so the page gets no motion event to go on
// from.
void OnMotionDone(const TeachingWindow& w, WPARAM failed) {
    if (failed != 0) ReportError(5, 2);
    else w.Walk().Walk(0, WalkMotionEvent);
}

LRESULT JogDistance(const TeachingWindow& w) {
    return static_cast<u32>(SendMessageA(*w.JogTrackbar, TBM_GETPOS, 0, 0));
}

void OnHScroll(const TeachingWindow& w, HWND control) {
    if (control == *w.JogTrackbar) ShowLength(*w.JogLabel, static_cast<u32>(JogDistance(w)));
    else w.OnHScroll(control);
}

// While SlideWatch is 0 the report is dropped whole: SlideState keeps its old value too.
void OnCameraSlide(const TeachingWindow& w, WPARAM slide) {
    if (!w.State->SlideWatch) return;
    w.State->SlideState = static_cast<u32>(slide);
    w.Walk().Walk(0, WalkControlEvent);
}

}  // namespace

LRESULT TeachingWindowProc(const TeachingWindow& w, HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return w.OnCreate(window);
    case WM_CLOSE:
        // This runs before the default handling below, which destroys the window, so the handler
        // still finds the window and its controls.
        if (w.OnClose) w.OnClose(window);
        break;
    case WM_NOTIFY:
        return OnNotify(w, lParam);
    case WM_KEYDOWN:
        return w.OnKeyDown(window, msg, wParam, lParam);
    case WM_COMMAND:
        w.OnCommand(window, wParam);
        return 0;
    case WM_HSCROLL:
        OnHScroll(w, reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_TIMER:
        w.OnTimer(window, wParam);
        return 0;
    case MsgProfilePhase:
        w.OnProfilePhase(window, wParam);
        return 0;
    case MsgMotionDone:
        OnMotionDone(w, wParam);
        return 0;
    case MsgGetJogDistance:
        return JogDistance(w);
    case MsgCameraSlide:
        OnCameraSlide(w, wParam);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

void TeachingStartStop(const TeachingWindow& w) {
    // The flag flips first because both the RunControl value and the page walk depend on the new
    // state: from 0 it becomes 1 and RunControl 0, from 1 it becomes 0 and RunControl 3.
    w.State->ProfileRunning = w.State->ProfileRunning ? 0 : 1;
    AppState.RunControl.store(w.State->ProfileRunning ? 0 : 3);
    w.Walk().Walk(0, WalkControlEvent);
}

void TeachingCycleAdvance(const TeachingWindow& w) {
    if (w.State->ProfileRunning) AppState.RunControl.store(4);
}

bool TeachingCommand(const TeachingWindow& w, HWND window, WORD id) {
    // StartCommand differs per window and is known only at run time, so it cannot be a case label
    // below.
    if (id == w.StartCommand) {
        // Its first page would take the process that an open wizard works on.
        if (WizardStartAllowed()) w.ShowFirstPage();
        return true;
    }
    switch (id) {
    case CmdCancel:
        if (ConfirmWizardCancel(window)) w.Cancelled();
        return true;
    case CmdBack:
        w.Walk().Walk(-1, WalkNavigation);
        return true;
    case CmdNext:
        if (w.State->OnFirstPage) {
            // Cleared before the pages are made, so the following Next takes the other branch and
            // walks.
            w.State->OnFirstPage = 0;
            w.LeaveFirstPage();
        } else if (w.Walk().Walk(1, WalkNavigation)) {
            w.Close();
        }
        return true;
    case CmdJogUp:
    case CmdJogDown:
        SendWizardMotion(window, id == CmdJogUp ? 5 : 7, static_cast<u32>(SendMessageA(*w.JogTrackbar, TBM_GETPOS, 0, 0)));
        return true;
    case CmdStartStop:
        TeachingStartStop(w);
        return true;
    case CmdCycleAdvance:
        TeachingCycleAdvance(w);
        return true;
    default:
        return false;
    }
}

LRESULT TeachingKeyDown(const NavEntry* nav, HWND window, UINT msg, WPARAM key, LPARAM lParam,
                        std::initializer_list<ReturnButton> returnButtons, HWND cancel) {
    switch (key) {
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
        HandleNavigationKey(nav, key, window);
        return 0;
    case VK_RETURN:
        // The order of the list decides: only the first usable button is pressed, and the key then
        // still goes to the default procedure.
        for (const ReturnButton& b : returnButtons)
            if (Usable(b.Control)) {
                SendMessageA(window, WM_COMMAND, MAKEWPARAM(b.Command, 0), 0);
                break;
            }
        break;
    case VK_ESCAPE:
        if (Usable(cancel)) {
            HandleNavigationKey(nav, key, window);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, msg, key, lParam);
}
