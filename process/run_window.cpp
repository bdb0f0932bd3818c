// The Process Run window: its controls and messages, the start and end of a run, the way
// home after a cancel, the hold-to-run wait and the Action Pending popup. Its creation starts
// the worker threads and creates the events they share; its destruction ends them.
#include "process/run_window.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "base/activity_log.h"
#include "base/creation.h"
#include "base/settings_store.h"
#include "base/texts.h"
#include "link/devices.h"
#include "link/link.h"
#include "link/station.h"
#include "link/link_state.h"
#include "process/motion_service.h"
#include "process/process_files.h"
#include "profile/run_engine.h"
#include "base/process_model.h"
#include "process/step_engine.h"
#include "process/step_engine_core.h"
#include "process/wizard_frame.h"
#include "resources/run_ids.h"

// Runs the operator's side of a process run on the thread of the windows, while worker threads
// carry on the steps, the motion and the ticks. Buttons, keys and messages become atomic fields of
// RunWizardState and AppState.RunControl, and an event then wakes the thread that waits for the
// change. The value is stored first and the event set second, since a woken thread may read the
// state at once. WaitActionComplete closes the circle: it sends a motion request to this window
// and waits for MotionDoneEvent, which the window sets when the motion is reported finished.
RunWizardStateRecord RunWizardState;
RunControlsRecord RunControls;
HWND PendingWindowHandle;

namespace {

constexpr SIZE_T kThreadStack = 32768;
constexpr UINT_PTR kFlashTimer = 1;
// Used when the registry holds no ActionPromptDelay.
constexpr u32 kDefaultPromptDelaySeconds = 60;
// The popup is shown and hidden on the thread of the windows, in turn with the operator's keys.
constexpr UINT kShowPending = WM_APP + 1;

// Kept so that OnDestroy can close them; nothing waits on these handles.
HANDLE gThreads[4];

// Holds the addresses of the handle fields and not the handles, so the table can be constant
// although CreateRunControls fills the fields later. The null entry closes it.
const NavEntry RunNavTable[] = {
    {&RunControls.Coarse, 1, CmdOption1},
    {&RunControls.Fine, 1, CmdOption2},
    {&RunControls.Start, 0, CmdStartStop},
    {&RunControls.CycleAdvance, 0, CmdCycleAdvance},
    {&RunControls.JogTrackbar, 0, CmdJogDistance},
    {&RunControls.Up, 0, CmdJogUp},
    {&RunControls.Down, 0, CmdJogDown},
    {&RunControls.Back, 0, CmdBack},
    {&RunControls.Next, 0, CmdNext},
    {&RunControls.Cancel, 0, CmdCancel},
    {&RunControls.Save, 0, CmdSave},
    {nullptr, 0, 0},
};

// The order must match the names in OnCreate, which creates the events by index. The stepper reply
// event belongs to the link's state but is created and closed here with the others.
HANDLE* const kEvents[] = {&RunWizardState.MotionDoneEvent, &RunWizardState.StepGoEvent, &RunWizardState.TickEvent,
                           &LinkState.StepperReplyEvent, &RunWizardState.ProfilePhaseEvent};

void CloseEvents() {
    for (HANDLE* event : kEvents) {
        // Skipping null handles lets this run after a creation that stopped half way.
        if (*event) CloseHandle(*event);
        *event = NULL;
    }
}

HWND MakeControl(HWND parent, const char* cls, const char* text, DWORD style, int id, int x, int y, int w,
                 int h, WNDPROC subclass) {
    // WS_VISIBLE is left to the caller: a control created without it stays hidden until a page
    // shows it. For a child window the menu argument carries the control's id.
    HWND control = CreateWindowExA(0, cls, text, WS_CHILD | style, x, y, w, h, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), AppWindows.ResourceModule,
                                   nullptr);
    if (!control) return nullptr;
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    if (subclass) SubclassWizardControl(control, subclass);
    return control;
}

HWND MakeButton(HWND parent, UINT textId, DWORD style, int id, int x, int y, int w, int h) {
    char text[128];
    LoadText(textId, text, sizeof text);
    return MakeControl(parent, "BUTTON", text, style | BS_PUSHBUTTON, id, x, y, w, h, WizardButtonSubclassProc);
}

LRESULT CALLBACK PendingOkButtonProc(HWND, UINT, WPARAM, LPARAM);
// The OK button's own procedure, to which PendingOkButtonProc passes what it does not handle
// itself.
WNDPROC gPendingOkPrevious;

// The operator's way to close the prompt; the wait behind it goes on.
void ClosePending(HWND popup) {
    // Hiding sends WM_SHOWWINDOW to PendingWndProc, which stops the flash timer and activates the
    // main window. The motion request is untouched, so WaitActionComplete shows the prompt again
    // after its next delay.
    ShowWindow(popup, SW_HIDE);
    if (AppWindows.MainWindowHandle) EnableWindow(AppWindows.MainWindowHandle, TRUE);
}

LRESULT CALLBACK PendingWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SHOWWINDOW:
        if (wParam) {
            SetActiveWindow(hwnd);
            // Together with the enabling on hide, this makes the popup modal without a dialog loop
            // of its own, so the messages of the thread go on being handled.
            if (AppWindows.MainWindowHandle) EnableWindow(AppWindows.MainWindowHandle, FALSE);
            SetTimer(hwnd, kFlashTimer, 500, nullptr);
            SetFocus(GetDlgItem(hwnd, IDOK));
        } else {
            KillTimer(hwnd, kFlashTimer);
            if (AppWindows.MainWindowHandle) {
                EnableWindow(AppWindows.MainWindowHandle, TRUE);
                SetActiveWindow(AppWindows.MainWindowHandle);
            }
        }
        break;
    case WM_TIMER:
        if (wParam == kFlashTimer) FlashWindow(hwnd, TRUE);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) ClosePending(hwnd);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Return arrives here from the OK button while that has the focus, and from OnReturn when
        // the key reached the Run window instead.
        if (wParam == VK_RETURN) {
            ClosePending(hwnd);
            return 0;
        }
        break;
    // Passing this on to DefWindowProcA would destroy the popup and leave PendingWindowHandle
    // naming a window that is gone.
    case WM_CLOSE:
        // Closing only hides the prompt, like OK.
        ClosePending(hwnd);
        return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK PendingOkButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The focused button receives the key, not its parent, so Return is handed up to close the
    // popup.
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && wParam == VK_RETURN)
        return PendingWndProc(GetParent(hwnd), msg, wParam, lParam);
    // The character made from the same key press is swallowed too.
    if (msg == WM_CHAR && wParam == 13) return 0;
    return CallWindowProcA(gPendingOkPrevious, hwnd, msg, wParam, lParam);
}

void CreatePendingWindow(HWND run) {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = PendingWndProc;
    wc.hInstance = AppWindows.ResourceModule;
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "PendingWindowClass";
    // The class outlives the window, so a second Run window finds it registered and can use it.
    // Without the class PendingWindowHandle stays null, which the users of the popup test for.
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
    const int cw = AppWindows.GuiCharWidth;
    const int ch = AppWindows.GuiCharHeight;
    // Sizes follow the GUI font. With characters 6 wide and 12 high the popup is 270 by 100, five
    // rows of 20, and the OK button is 90 wide and starts at (270 - 90) / 2 = 90.
    const int width = 45 * cw;
    const int height = 5 * (5 * ch / 3);
    RECT main = {0, 0, 800, 600};
    if (AppWindows.MainWindowHandle) GetWindowRect(AppWindows.MainWindowHandle, &main);
    char title[128];
    LoadText(IDS_PENDING_TITLE, title, sizeof title);
    // Created without WS_VISIBLE: the popup waits hidden until kShowPending asks for it.
    PendingWindowHandle = CreateWindowExA(WS_EX_CONTROLPARENT, "PendingWindowClass", title, WS_OVERLAPPED | WS_CAPTION,
                                          main.right / 2 - width / 2, main.bottom / 2 - height / 2, width, height,
                                          run, nullptr, AppWindows.ResourceModule, nullptr);
    if (!PendingWindowHandle) return;
    char text[256];
    LoadText(IDS_PENDING_TEXT, text, sizeof text);
    MakeControl(PendingWindowHandle, "STATIC", text, WS_VISIBLE, 0, 10, 10, width - 20, 2 * (4 * ch / 3), nullptr);
    LoadText(IDS_PENDING_OK, text, sizeof text);
    const int okWidth = 15 * cw;
    HWND ok = MakeControl(PendingWindowHandle, "BUTTON", text, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK,
                          (width - okWidth) / 2, 3 * (4 * ch / 3), okWidth, 5 * ch / 3, nullptr);
    if (ok)
        gPendingOkPrevious = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(ok, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PendingOkButtonProc)));
}

void CreateRunControls(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    // With characters 6 wide and 12 high a button is 90 by 21. In a client area 400 high, the
    // bottom row starts at 400 - 5 - 21 = 374 and m is 395 - 187 = 208, so the Start row, at m -
    // 10, lies about half way up.
    const int BW = 15 * AppWindows.GuiCharWidth;
    const int BH = 7 * AppWindows.GuiCharHeight / 4;
    const int m = (b - 5) - ((b - 5) - BH) / 2;
    const int row = b - 5 - BH;
    RunControls.Back = MakeButton(hwnd, IDS_WIZARD_BACK, WS_VISIBLE | WS_DISABLED, CmdBack,
                                  r - 5 - 3 * BW - BW / 4, row, BW, BH);
    RunControls.Next = MakeButton(hwnd, IDS_WIZARD_NEXT, WS_VISIBLE | WS_DISABLED, CmdNext,
                                  r - 5 - 2 * BW - BW / 4, row, BW, BH);
    RunControls.Cancel = MakeButton(hwnd, IDS_WIZARD_CANCEL, 0, CmdCancel, r - 5 - BW, row, BW, BH);
    RunControls.PromptLine = MakeControl(hwnd, "STATIC", "", WS_VISIBLE | SS_SUNKEN | SS_CENTERIMAGE, 0, l + 5,
                                         t + 5, r - 10, BH, nullptr);
    // Some controls share a place: this line, CupLine and Coarse lie in one row, NozzleLine and
    // Fine in the next, and Start and Save at the same spot. A page must therefore hide what it
    // does not use, which is what HideRunStepControls is for.
    RunControls.SecondLine =
        MakeControl(hwnd, "STATIC", "", WS_VISIBLE | SS_CENTERIMAGE, 0, l + 5, t + 5 + BH, r - 10, BH, nullptr);
    RunControls.CupLine = MakeControl(hwnd, "STATIC", "", 0, 0, l + 5, t + 5 + BH, r - 10, BH, nullptr);
    RunControls.NozzleLine = MakeControl(hwnd, "STATIC", "", 0, 0, l + 5, t + 5 + 2 * BH, r - 10, BH, nullptr);
    // WS_GROUP starts the radio group that Fine joins, so choosing one clears the other.
    RunControls.Coarse = MakeControl(hwnd, "BUTTON", "Radio 1", WS_GROUP | BS_AUTORADIOBUTTON | BS_VCENTER,
                                     CmdOption1, l + 5, t + 5 + BH, 2 * BW, BH, WizardButtonSubclassProc);
    RunControls.Fine = MakeControl(hwnd, "BUTTON", "Radio 2", BS_AUTORADIOBUTTON | BS_VCENTER, CmdOption2, l + 5,
                                   t + 5 + 2 * BH, 2 * BW, BH, WizardButtonSubclassProc);
    RunControls.JogTrackbar = MakeControl(hwnd, TRACKBAR_CLASSA, "", WS_VISIBLE | TBS_AUTOTICKS, CmdJogDistance,
                                          l + 5 + 2 * BW, t + 5 + 2 * BH, BW, BH, WizardTrackbarSubclassProc);
    if (RunControls.JogTrackbar) {
        // Positions are thousandths of the motion's unit: OnMotionRequest divides by 1000, so 25
        // asks for a jog of 0.025.
        SendMessageA(RunControls.JogTrackbar, TBM_SETRANGE, TRUE, MAKELPARAM(1, 50));
        SendMessageA(RunControls.JogTrackbar, TBM_SETTICFREQ, 10, 0);
        SendMessageA(RunControls.JogTrackbar, TBM_SETPOS, TRUE, 1);
    }
    RunControls.JogLabel =
        MakeControl(hwnd, "STATIC", "", 0, 0, l + 15 + 3 * BW, t + 5 + 2 * BH, 2 * BW, BH, nullptr);
    RunControls.Up = MakeButton(hwnd, IDS_WIZARD_UP, 0, CmdJogUp, l + 5, t + 5 + 3 * BH, BW / 2, BH);
    RunControls.Down = MakeButton(hwnd, IDS_WIZARD_DOWN, 0, CmdJogDown, l + 5 + BW / 2, t + 5 + 3 * BH, BW / 2, BH);
    RunControls.Start = MakeButton(hwnd, IDS_WIZARD_START, 0, CmdStartStop, l + 5, m - BH / 2, BW, BH);
    RunControls.CycleAdvance =
        MakeButton(hwnd, IDS_CYCLE_ADVANCE, 0, CmdCycleAdvance, l + 5 + BW, m - BH / 2, static_cast<int>(1.5 * BW), BH);
    RunControls.Save = MakeButton(hwnd, IDS_WIZARD_SAVE, 0, CmdSave, l + 5, m - BH / 2, BW, BH);
}

// Every event the threads use exists before the first of them starts: the tick thread signals
// the stepper reply event from its first tick on. A failure is reported and fails the window's
// creation, with nothing left running.
LRESULT OnCreate(HWND hwnd) {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    if (!InitCommonControlsEx(&classes)) {
        ReportCreationFailure("Common controls");
        return -1;
    }
    CreateRunControls(hwnd);
    CreatePendingWindow(hwnd);
    // Requests and waits are reset before the threads start, so that none of them acts on
    // something left by an earlier Run window.
    RunWizardState.MotionRequestCode.store(0);
    LinkState.InputWaitInput.store(0);
    LinkState.StepperReplyPending.store(0);
    RunWizardState.MotionTarget.store(0.0f);
    RunWizardState.CurrentStepIndex.store(-1);
    static const char* const names[] = {"Motion done event", "Step event", "Run window tick event",
                                        "Stepper reply event", "Profile phase event"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        *kEvents[i] = CreateAutoEvent(names[i]);
        if (!*kEvents[i]) {
            // No thread has started yet, so the events created so far can be closed without taking
            // them from anyone.
            CloseEvents();
            return -1;
        }
    }
    // Set before the first thread starts, since a thread that finds 0 at its loop test leaves.
    RunWizardState.ThreadsRunning.store(1);
    static const LPTHREAD_START_ROUTINE procedures[4] = {StepThread, ActionThread, TickThread, HWEnterThread};
    static const char* const threads[4] = {"Step thread", "Action thread", "Tick thread", "Next button thread"};
    for (int i = 0; i < 4; ++i) {
        gThreads[i] = StartThread(threads[i], procedures[i], NULL, kThreadStack);
        if (!gThreads[i]) {
            // Cleared before the events are set, so that a thread woken by them finds 0 and leaves
            // instead of waiting again.
            RunWizardState.ThreadsRunning.store(0);
            // The threads started so far leave at their next look, and their events stay open
            // for them; with none started there is nobody to leave them to.
            if (i == 0) CloseEvents();
            else for (HANDLE* event : kEvents) SetEvent(*event);
            return -1;
        }
    }
    return 0;
}

void OnDestroy() {
    RunWizardState.WatchCameraSlide.store(0);
    // The flag goes down before the events are set; in the other order a woken thread could still
    // read 1 and go back to waiting.
    RunWizardState.ThreadsRunning.store(0);
    SetEvent(RunWizardState.StepGoEvent);
    SetEvent(RunWizardState.TickEvent);
    SetEvent(LinkState.StepperReplyEvent);
    SetEvent(RunWizardState.MotionDoneEvent);
    SetEvent(RunWizardState.ProfilePhaseEvent);
    // The threads are not waited for. The events stay open: a thread that has just passed its
    // loop test still signals or waits on them, and a closed handle's number can be reused.
    for (HANDLE& t : gThreads) {
        // Closing the handle does not end the thread, which leaves by itself once it sees the
        // flag.
        if (t) CloseHandle(t);
        t = NULL;
    }
    if (PendingWindowHandle) DestroyWindow(PendingWindowHandle);
    PendingWindowHandle = NULL;
}

// IsWindowVisible also looks at the parents, so a button of a hidden Run window does not count as
// usable.
bool Usable(HWND control) { return control && IsWindowVisible(control) && IsWindowEnabled(control); }

// Callers store the direction or RunControl before this call.
void SetStepGo() { SetEvent(RunWizardState.StepGoEvent); }

// Back and Next end a plain hold-to-run wait at once; the step then sees the new direction.
void EndPlainHoldToRun(HWND hwnd) {
    // Code 1 is the plain wait; one that WaitActionComplete started with the stop sensor has code
    // 13 and goes on. The message carries no error and a finish of 1, so the waiting side sees an
    // ordinary end.
    if (RunWizardState.MotionRequestCode.load() == 1) SendMessageA(hwnd, MsgMotionDone, 0, 1);
}

void OnCancel(HWND hwnd) {
    // On the Finish page there is no run left to cancel, so the window closes without a question.
    if (RunWizardState.FinishPage.load()) {
        EndProcessRun();
        SendMessageA(AppWindows.MainWindowHandle, WM_COMMAND, CmdShowHomeScreen, 0);
        return;
    }
    // The message box handles messages while it is open. OnReturn and kShowPending read this flag
    // and stay quiet until the question is answered.
    RunWizardState.CancelConfirmShown.store(1);
    char question[256], caption[64];
    LoadText(IDS_CANCEL_QUESTION, question, sizeof question);
    LoadText(IDS_WIZARD_CANCEL, caption, sizeof caption);
    int answer = MessageBoxA(hwnd, question, caption, MB_YESNO | MB_ICONQUESTION);
    RunWizardState.CancelConfirmShown.store(0);
    if (answer != IDYES) return;
    // WaitActionComplete reads 2 as a cancelled run and returns 0.
    AppState.RunControl.store(2);
    SetStepGo();
    // A wait for a station input does not look at StepGoEvent and is ended through its own event.
    // The result is stored before that event is set, so the waiting thread finds the cancellation.
    if (LinkState.InputWaitInput.load() != 0) {
        LinkState.InputWaitInput.store(0);
        LinkState.InputWaitResult.store(LinkInputWaitCancelled);
        SetEvent(LinkState.InputWaitEvent);
    }
}

void OnReturn(HWND hwnd) {
    // The confirmation box is modal on this thread: a key that reaches the window meanwhile
    // (the station's Next button) must not move the run under the question.
    if (RunWizardState.CancelConfirmShown.load()) return;
    // One key press does one thing: it closes the prompt if that is up, else presses Next, else
    // Start.
    if (PendingWindowHandle && IsWindowVisible(PendingWindowHandle)) {
        SendMessageA(PendingWindowHandle, WM_KEYDOWN, VK_RETURN, 0);
    } else if (Usable(RunControls.Next)) {
        SendMessageA(hwnd, WM_COMMAND, CmdNext, 0);
    } else if (Usable(RunControls.Start) && RunWizardState.ProfileRunning.load() == 0) {
        SendMessageA(hwnd, WM_COMMAND, CmdStartStop, 0);
    }
}

void OnMotionRequest(WPARAM wParam, LPARAM lParam) {
    // Requester, target and serial are stored before the code, so a thread that sees the new code
    // also finds the values that belong to it.
    RunWizardState.MotionRequester.store(reinterpret_cast<HWND>(lParam));
    // The high word holds thousandths: 250 gives a target of 0.25.
    RunWizardState.MotionTarget.store(static_cast<f32>(HIWORD(wParam)) / 1000.0f);
    RunWizardState.MotionRequestSerial.fetch_add(1);
    u32 code = LOWORD(wParam);
    // One step: the motion thread may just be turning a 5 into 10 or an 11 back to nothing.
    u32 current = RunWizardState.MotionRequestCode.load();
    for (;;) {
        u32 next = code;
        // While code 11 stands, a jog up (5) is stored as 6 and a jog down (7) as 8; other codes
        // go in unchanged. If the code changes in between, the exchange fails, loads the new value
        // into current, and the choice is made again: with 11 gone, 5 stays 5.
        if (current == 11 && code == 5) next = 6;
        if (current == 11 && code == 7) next = 8;
        if (RunWizardState.MotionRequestCode.compare_exchange_weak(current, next)) break;
    }
}

void OnMotionDone(HWND hwnd, WPARAM error, LPARAM finished) {
    if (error != 0) {
        ReportError(5, 2);
        // For a finished request the flag is stored before MotionDoneEvent is set, so
        // WaitActionComplete sees the error when it wakes. An error in an unfinished one cancels
        // the run instead.
        if (finished) RunWizardState.MotionErrorFlag.store(1);
        else SendMessageA(hwnd, WM_COMMAND, CmdCancelRun, 0);
    }
    if (finished) SetEvent(RunWizardState.MotionDoneEvent);
    // From the motion thread, only the request it served ends; Back and Next end their own.
    if (InSendMessage()) ClearServedMotionRequest();
    else RunWizardState.MotionRequestCode.store(0);
}

void OnCommand(HWND hwnd, WORD id) {
    switch (id) {
    case CmdBack:
        RunWizardState.StepDirection.store(StepBack);
        EndPlainHoldToRun(hwnd);
        SetStepGo();
        break;
    case CmdNext:
        // On the Finish page Next repeats the process. FinishPage stays 1 until StartProcessRun
        // has read it, since that is how it tells a repeat from a second wizard.
        if (RunWizardState.FinishPage.load()) {
            HideRunStepControls();
            AppState.RunControl.store(1);
            // Posted and not sent, so the handling of this command ends before the new run is set
            // up.
            PostMessageA(hwnd, WM_COMMAND, CmdStartRun, 0);
            break;
        }
        RunWizardState.StepDirection.store(StepNextDirection);
        EndPlainHoldToRun(hwnd);
        SetStepGo();
        break;
    case CmdCancel: OnCancel(hwnd); break;
    case CmdJogUp:
    case CmdJogDown: {
        u32 mils = static_cast<u32>(SendMessageA(RunControls.JogTrackbar, TBM_GETPOS, 0, 0));
        // Packed as HoldToRunRequest does it: the code in the low word, the distance in
        // thousandths in the high word.
        SendMessageA(hwnd, MsgMotionRequest, MAKEWPARAM(id == CmdJogUp ? 5 : 7, mils),
                     reinterpret_cast<LPARAM>(hwnd));
        break;
    }
    case CmdStartStop: {
        // One button starts and stops the profile: a start stores RunControl 0, a stop stores 3,
        // and the step is woken in either case without a change of page direction.
        u32 running = RunWizardState.ProfileRunning.load() ? 0 : 1;
        RunWizardState.ProfileRunning.store(running);
        AppState.RunControl.store(running ? 0 : 3);
        RunWizardState.StepDirection.store(StepStay);
        SetStepGo();
        break;
    }
    case CmdCycleAdvance:
        // Ignored while no profile runs, so that a late click leaves no 4 behind for the next one.
        if (RunWizardState.ProfileRunning.load() == 1) AppState.RunControl.store(4);
        break;
    case CmdOption1:
    case CmdOption2:
    case CmdOption3:
        RunWizardState.StepDirection.store(StepStay);
        SetStepGo();
        break;
    case CmdSave: SaveProcessFile(hwnd); break;
    case CmdStartRun: StartProcessRun(); break;
    // The cancel without a question, for a motion error and for a closed wizard, where the
    // operator has nothing to decide.
    case CmdCancelRun:
        AppState.RunControl.store(2);
        SetStepGo();
        break;
    default: break;
    }
}

LRESULT OnKeyDown(HWND hwnd, WPARAM key) {
    switch (key) {
    case VK_TAB:
    case VK_UP:
    case VK_DOWN: HandleNavigationKey(RunNavTable, key, hwnd); break;
    case VK_ESCAPE:
        // Escape does nothing on pages where Cancel is hidden or disabled.
        if (Usable(RunControls.Cancel)) HandleNavigationKey(RunNavTable, key, hwnd);
        break;
    case VK_RETURN: OnReturn(hwnd); break;
    default: break;
    }
    return 0;
}

// The keys come also from the main window and the subclassed controls with their own handle:
// the Run window's procedure always acts on the Run window.
HWND RunHandle(HWND given) { return AppWindows.RunWindowHandle ? AppWindows.RunWindowHandle : given; }

}  // namespace

LRESULT CALLBACK RunWizardWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Creation and destruction use the handle they are given, since AppWindows.RunWindowHandle may
    // not yet name this window.
    case WM_CREATE: return OnCreate(window);
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_KEYDOWN: return OnKeyDown(RunHandle(window), wParam);
    case WM_HSCROLL:
        // The label follows the slider while it moves; scroll messages of other controls are
        // ignored.
        if (reinterpret_cast<HWND>(lParam) == RunControls.JogTrackbar)
            ShowLength(RunControls.JogLabel,
                       static_cast<u32>(SendMessageA(RunControls.JogTrackbar, TBM_GETPOS, 0, 0)));
        return 0;
    case WM_COMMAND: OnCommand(RunHandle(window), LOWORD(wParam)); return 0;
    case MsgProfilePhase: SetEvent(RunWizardState.ProfilePhaseEvent); return 0;
    case MsgMotionRequest: OnMotionRequest(wParam, lParam); return 0;
    case MsgMotionDone: OnMotionDone(window, wParam, lParam); return 0;
    // Withdraws the request without setting MotionDoneEvent, so this alone does not end a wait in
    // WaitActionComplete.
    case MsgCancelMotion: RunWizardState.MotionRequestCode.store(0); return 0;
    case MsgWizardClosed:
        // The cancellation comes first, so that a thread woken by the phase event already finds
        // RunControl at 2.
        SendMessageA(window, WM_COMMAND, CmdCancelRun, 0);
        if (wParam) SetEvent(RunWizardState.ProfilePhaseEvent);
        return 0;
    case MsgFocusFirst: SetInitialFocus(RunNavTable); return 0;
    case MsgGetJogDistance: return SendMessageA(RunControls.JogTrackbar, TBM_GETPOS, 0, 0);
    case kShowPending:
        if (PendingWindowHandle) {
            // A prompt held back by the cancel question is not lost: WaitActionComplete asks again
            // after each delay.
            if (wParam && !IsWindowVisible(PendingWindowHandle) && RunWizardState.CancelConfirmShown.load() == 0)
                ShowWindow(PendingWindowHandle, SW_SHOW);
            else if (!wParam && IsWindowVisible(PendingWindowHandle))
                ClosePending(PendingWindowHandle);
        }
        return 0;
    case MsgCameraSlide:
        // Slide changes matter only to a step that watches for them. The new state is stored
        // before the step is woken to look at it.
        if (RunWizardState.WatchCameraSlide.load() == 1) {
            RunWizardState.StepSlideState.store(static_cast<u32>(wParam));
            RunWizardState.StepDirection.store(StepStay);
            SetStepGo();
        }
        return 0;
    default: break;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

u32 RegisterRunWindowClass(HINSTANCE instance) {
    WizardKeyProcs[1] = RunWizardWndProc;
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = RunWizardWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "RunWindowClass";
    return CheckClass(RegisterClassA(&wc), "RunWindowClass");
}

LRESULT SendRunCommand(WORD command) {
    // SendMessage returns after the command has been handled, also when the caller is on another
    // thread.
    return SendMessageA(AppWindows.RunWindowHandle, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void HideRunStepControls() {
    // The prompt line, Back, Next and Cancel are left out: they belong to the frame that the pages
    // share.
    HWND hide[] = {RunControls.SecondLine, RunControls.CupLine, RunControls.NozzleLine, RunControls.Coarse,
                   RunControls.Fine, RunControls.JogTrackbar, RunControls.JogLabel, RunControls.Up,
                   RunControls.Down, RunControls.Save, RunControls.Start, RunControls.CycleAdvance};
    for (HWND h : hide)
        if (h) ShowWindow(h, SW_HIDE);
}

void StartProcessRun() {
    // One wizard at a time: an open run starts again only by its own Repeat, from its Finish page.
    const bool repeat = AppState.ActiveWizard.load() == 1 && RunWizardState.FinishPage.load() == 1;
    // A repeat skips this test because its own run is still the active wizard.
    if (!repeat && !WizardStartAllowed()) return;
    // One byte longer than the field, so a file name that fills it completely still ends in a
    // zero.
    char name[sizeof CurrentProcess.Header.FileName + 1];
    memcpy(name, CurrentProcess.Header.FileName, sizeof CurrentProcess.Header.FileName);
    name[sizeof CurrentProcess.Header.FileName] = '\0';
    LogRunOn(name);
    AppState.ExistingProcessOpen = 0;
    AppState.ActiveWizard = 1;
    RunWizardState.ProfileRunning.store(0);
    if (AppWindows.ProfileWindowHandle) SendMessageA(AppWindows.ProfileWindowHandle, MsgClearProfile, 0, 0);
    HideRunStepControls();
    AppState.RunControl.store(0);
    RunWizardState.MotionErrorFlag.store(0);
    RunWizardState.HomePromptActive.store(0);
    RunWizardState.CancelConfirmShown.store(0);
    RunWizardState.WatchCameraSlide.store(0);
    RunWizardState.CurrentStepIndex.store(-1);
    // A phase signal left from before (a wizard that closed, a run that ended early) belongs
    // to no profile of this run.
    ResetEvent(RunWizardState.ProfilePhaseEvent);
    // Setting the position from code sends no WM_HSCROLL, so the label has to be written
    // separately.
    SendMessageA(RunControls.JogTrackbar, TBM_SETPOS, TRUE, 25);
    ShowLength(RunControls.JogLabel, 25);
    ShowWindow(RunControls.PromptLine, SW_SHOW);
    ShowWindow(RunControls.Back, SW_SHOW);
    ShowControl(RunControls.Next, IDS_WIZARD_NEXT, 0);
    ShowControl(RunControls.Cancel, IDS_WIZARD_CANCEL, 0);
    SetFocus(RunControls.Back);
    i32 profile = FindProfileStep(CurrentProcess.StepTable);
    // A process without a profile step gives a negative index, and no zones are loaded.
    if (profile >= 0 && AppWindows.ProfileWindowHandle)
        SendMessageA(AppWindows.ProfileWindowHandle, MsgLoadZones,
                     reinterpret_cast<WPARAM>(&CurrentProcess.StepTable[profile]), 0);
    // Cleared before the step is woken: while it is 1, Next means repeat and Cancel leaves without
    // asking.
    RunWizardState.FinishPage.store(0);
    RunWizardState.StepDirection.store(StepNextDirection);
    RunWizardState.FirstCameraSettings.store(1);
    // Last of all, since the step thread may run as soon as this is set and must find the state of
    // the new run complete.
    SetStepGo();
}

void EndProcessRun() {
    AppState.ActiveWizard = 0;
    HideRunStepControls();
    AppState.RunControl.store(1);
    // The window is hidden and not destroyed; its threads and events stay for the next run.
    ShowWindow(AppWindows.RunWindowHandle, SW_HIDE);
    RemoveStepDocument();
}

namespace {

bool OnGuiThread() {
    HWND run = AppWindows.RunWindowHandle;
    return run && GetWindowThreadProcessId(run, nullptr) == GetCurrentThreadId();
}

// Waits for the event for at most ms. On the thread of the windows (a wizard that waits on
// its own thread) the messages go on being handled meanwhile, since the motion service reports
// the end of the request through them.
bool WaitDone(HANDLE event, DWORD ms) {
    // Another thread may simply block, because the thread of the windows is free to deliver the
    // report.
    if (!OnGuiThread()) return WaitForSingleObject(event, ms) == WAIT_OBJECT_0;
    DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        DWORD elapsed = GetTickCount() - start;
        DWORD left = elapsed >= ms ? 0 : ms - elapsed;
        DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, left, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) return true;
        // One past the event means that messages arrived; anything else is the time limit or a
        // failure, and the caller sees both as not done.
        if (r != WAIT_OBJECT_0 + 1) return false;
        MSG msg;
        // The queue is emptied completely, because the wait reacts to new input and would not
        // return for messages already seen and left there.
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Put back for the outer message loop, which has to see the quit as well.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

u32 PromptDelayMs() {
    u32 seconds = kDefaultPromptDelaySeconds;
    u32 size = sizeof seconds;
    if (!ReadRegistryValue("ActionPromptDelay", &seconds, &size)) seconds = kDefaultPromptDelaySeconds;
    // Multiplied in 64 bits: 5,000,000 seconds are 5,000,000,000 ms, more than 32 bits hold. The
    // cap also keeps the result away from INFINITE, with which the prompt would not appear.
    uint64_t ms = static_cast<uint64_t>(seconds) * 1000u;
    return ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<u32>(ms);
}

}  // namespace

WPARAM HoldToRunRequest(f32 height, u32 code) {
    // The counterpart of the unpacking in OnMotionRequest.
    return MAKEWPARAM(code, HoldToRunTargetMils(height));
}

u32 WaitActionComplete(f32 height, u32 stopSensorFlag) {
    HWND run = AppWindows.RunWindowHandle;
    SendMessageA(run, MsgFocusFirst, 0, 0);
    if (HeightPastTravel(height)) {
        // A stored height past the end of travel would drive the head into its end stop, and
        // its request would carry the target Home instead.
        ReportError(5, 2);
        return 0;
    }
    // A finish left over from an earlier request must not end this wait.
    ResetEvent(RunWizardState.MotionDoneEvent);
    // Code 13 also watches the stop sensor; code 1 is the plain wait, which Back and Next can end.
    SendMessageA(run, MsgMotionRequest, HoldToRunRequest(height, stopSensorFlag == 1 ? 13 : 1),
                 reinterpret_cast<LPARAM>(run));
    u32 periodMs = PromptDelayMs();
    // A delay of 0 shows the prompt at once, but the wait must not spin.
    u32 waitMs = periodMs;
    for (;;) {
        // With a delay of 60 the prompt comes after 60,000 ms and again after each further 60,000,
        // even if the operator closed it. With 0 the first wait ends at once and later ones last
        // 500 ms.
        if (WaitDone(RunWizardState.MotionDoneEvent, waitMs)) break;
        // A Run window that was destroyed meanwhile ends the wait, since no report would come
        // through it.
        if (!RunWizardState.ThreadsRunning.load()) return 0;
        SendMessageA(run, kShowPending, 1, 0);
        waitMs = periodMs < 500 ? 500 : periodMs;
    }
    SendMessageA(run, kShowPending, 0, 0);
    // The event says that the wait is over, not that it went well: a motion error sets it too, and
    // the run may have been cancelled meanwhile.
    if (RunWizardState.MotionErrorFlag.load() == 1 || AppState.RunControl.load() == 2) return 0;
    return 1;
}

u32 StopProcessAndHomeHead(u32 homeFlag) {
    HWND main = AppWindows.MainWindowHandle;
    if (AppWindows.ProfileWindowHandle) SendMessageA(AppWindows.ProfileWindowHandle, MsgProfileStopped, 0, 0);
    SendMessageA(main, MsgBusy, 1, 0);
    Sleep(1200);
    u32 ok = ResetDigitalOutputs() == LinkOk && SetDigitalOutput(7, 1) == LinkOk && TurnHeatersOff() &&
             TurnBlowersOff();
    if (!ok) {
        // The busy notice would otherwise keep the main window disabled for good.
        SendMessageA(main, MsgBusy, 0, 0);
        return 0;
    }
    AppState.RunControl.store(1);
    SendMessageA(main, MsgBusy, 0, 0);
    // Without the flag the caller wants the station stopped and the head left where it is.
    if (homeFlag == 0) return 1;
    u32 home = 1;
    if (ReadDigitalInput(1, &home) != LinkOk) return 0;
    // Input 1 reads 0 with the head at home, and then there is nothing for the operator to do.
    if (home == 0) return 1;
    RunWizardState.HomePromptActive.store(1);
    HideRunStepControls();
    // The homing prompt borrows the Run window, which may be hidden by now, and hides it again
    // afterwards.
    ShowWindow(AppWindows.RunWindowHandle, SW_SHOW);
    ShowControl(RunControls.Back, 0, 0);
    ShowControl(RunControls.Cancel, 0, 0);
    SetFocus(RunControls.Cancel);
    ShowControl(RunControls.Next, IDS_WIZARD_NEXT, 0);
    ShowControl(RunControls.PromptLine, IDS_HOME_PROMPT, 1);
    // Height 0 without the stop sensor is a plain wait, so Next can end it. The result is not
    // looked at: the station is already stopped, and the function returns 1 either way.
    WaitActionComplete(0.0f, 0);
    ShowWindow(AppWindows.RunWindowHandle, SW_HIDE);
    RunWizardState.HomePromptActive.store(0);
    return 1;
}
