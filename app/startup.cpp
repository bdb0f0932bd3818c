// The start-up sequence of the main window: link start, login, controller discovery and the
// station's set-up, then the 500 ms camera-slide poll.
#include "app/startup.h"

#include "base/activity_log.h"
#include "base/creation.h"
#include "app/main_window.h"
#include "base/messages.h"
#include "base/settings_store.h"
#include "base/users.h"
#include "link/devices.h"
#include "link/link.h"
#include "link/station.h"
#include "profile/profile_settings.h"
#include "resources/app_ids.h"

// Brings the station up in stages joined by timers, so the window can process messages between
// them. OnMainCreate prepares settings, link objects and the home screen, then arms the login
// timer; LoginStep arms the station timer; StationStep finds and sets up the controller and
// camera, then starts the slide poll. AppSettings.ActivePort ties the steps together: 1 to 4 is a
// COM port, 0 means working without a controller. The probe marks opened ports by port number for
// the selection dialog, leaving slot 0 unused.
u32 ProbePortOpened[5];
// The selection dialog's pending choice; it reaches ActivePort only on OK.
u32 SelectedPort;

namespace {

const UINT_PTR kLoginTimer = 1;
const UINT_PTR kSlideTimer = 2;
const UINT_PTR kStationTimer = 14;

// Dialog 106's answers.
enum NotFoundChoice { ChoiceRetry = 0, ChoiceSelect = 1, ChoiceOffline = 2, ChoiceQuit = 3 };

void TakeGuiFontMetrics(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    // The original font goes back before the release, since a device context must not be given
    // back with another object selected.
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    AppWindows.GuiCharWidth = tm.tmAveCharWidth;
    AppWindows.GuiCharHeight = tm.tmHeight;
}

// One status request without the fatal report: during the probe a port that opens but does
// not answer only means that the controller is elsewhere.
u32 ProbeControllerStatus() {
    // LinkEnd is called only after a LinkBegin that succeeded.
    if (!LinkBegin()) return LinkLostController;
    u8 reply[kReplyBufferSize];
    u32 r = ExchangeOnce(1, nullptr, 0, reply, 1);
    LinkEnd();
    return r;
}

// Probes COM1 to COM4 with a status request; ActivePort ends at the port that answered, or 5.
void ProbePorts() {
    // The setting itself is the loop counter, so an early return leaves the answering port in it.
    // If COM3 answers it stays 3; if none does, the loop runs out at 5.
    for (AppSettings.ActivePort = 1; AppSettings.ActivePort <= 4; ++AppSettings.ActivePort) {
        u32 port = AppSettings.ActivePort;
        // Cleared before the attempt, so a repeated probe does not keep the mark of a port that no
        // longer opens.
        ProbePortOpened[port] = 0;
        if (!OpenCommPort(port)) continue;
        ProbePortOpened[port] = 1;
        u32 r = ProbeControllerStatus();
        // Closed even when the controller answered; FindController opens the chosen port again for
        // lasting use.
        CloseCommPort(port);
        if (r == 0) return;
    }
}

void LoginStep(HWND hwnd) {
    LogLaunch();
    LoadUserList();
    // Without operator login the session gets edit rights under the unknown user's name.
    if (AppSettings.Operator == 0) {
        UserSession.OperatorOnly = 0;
        UserSession.EditRights = 1;
        UserSession.AccessLevel = 0;
        SetUnknownUser();
    } else if (ShowLoginDialog() != 1) {
        // Returning here leaves the station timer unset, so a refused login never reaches the
        // hardware set-up.
        DestroyWindow(hwnd);
        return;
    }
    LogLogin(CurrentUserName());
    SetTimer(hwnd, kStationTimer, 150, nullptr);
}

// Ends the start-up after a failed step. A fatal report closes the main window itself, maybe
// from another thread that is still showing its boxes; the window is left to that close.
void EndStartup(HWND hwnd) {
    if (!AppState.FatalError.load() && IsWindow(hwnd)) DestroyWindow(hwnd);
}

// The station's set-up. Every step that fails ends the program; after a fatal report nothing
// that follows may touch the window.
void StationStep(HWND hwnd) {
    AppState.StartupTick = GetTickCount();
    SendMessageA(hwnd, MsgBusy, 1, 0);
    auto alive = [hwnd] { return IsWindow(hwnd) && !AppState.FatalError.load(); };
    if (!FindController()) return EndStartup(hwnd);
    if (!alive()) return;
    if (!CameraPowerOn()) ReportError(6, 12);
    if (!alive()) return;
    if (!ImportMigrationLoops()) return EndStartup(hwnd);
    if (!alive()) return;
    if (AppSettings.ActivePort && !HomeReflowHead()) return EndStartup(hwnd);
    if (!alive()) return;
    if (!InitCamera()) ReportError(6, 8);
    if (!alive()) return;
    if (!DownloadLoopParameters()) return EndStartup(hwnd);
    if (!alive()) return;
    if (!ApplyMigrationIni()) return EndStartup(hwnd);
    if (!alive()) return;
    SendMessageA(hwnd, MsgBusy, 0, 0);
    AppState.RunControl = 1;
    AppState.CameraSlideState = 0;
    SetTimer(hwnd, kSlideTimer, 500, nullptr);
    AppState.StartupRunning = 0;
    // Commands typed ahead while the station started waited behind it: none of them may start
    // a wizard now. Only then the home screen, or the start-up's own Process Run (called, not
    // sent: the start-up's look still refuses wizard commands).
    DropQueuedWizardStarts();
    if (UserSession.OperatorOnly && !UserSession.EditRights)
        SelectProcessAndRun(0);
    else if (AppSettings.ActivePort)
        SendMessageA(hwnd, WM_COMMAND, CmdShowHomeScreen, 0);
}

HWND ActiveWizardWindow() {
    switch (AppState.ActiveWizard) {
    case 1: return AppWindows.RunWindowHandle;
    case 2: return AppWindows.SetupWindowHandle;
    case 3: return AppWindows.CalWindowHandle;
    default: return nullptr;
    }
}

void SlidePoll() {
    u32 prev = AppState.CameraSlideState;
    u32 endSwitch = 0;
    u32 homeSwitch = 0;
    if (ReadDigitalInput(3, &endSwitch) != 0 || ReadDigitalInput(4, &homeSwitch) != 0) {
        ReportError(6, 7);
        return;
    }
    u32 state = 1;
    if (endSwitch == 0 && homeSwitch == 1) state = 2;
    else if (endSwitch == 1 && homeSwitch == 0) state = 0;
    AppState.CameraSlideState = state;
    if (AppWindows.VisionWindowHandle) {
        if (state == 2 && prev != 2) ShowWindow(AppWindows.VisionWindowHandle, SW_SHOW);
        // Only a state entered hides it: a slide that stays between its switches must not hide
        // again, on every tick, a picture shown since (the Vision radio, a wizard page).
        else if (state != 2 && state != prev && prev != 0) ShowWindow(AppWindows.VisionWindowHandle, SW_HIDE);
    }
    if (state != prev) {
        HWND wizard = ActiveWizardWindow();
        if (wizard) SendMessageA(wizard, MsgCameraSlide, state, 0);
    }
}

}  // namespace

u32 StartLink() {
    AppState.FatalError = 0;
    // Has to come before the settings load, which on a first run calls the registered writer.
    RegisterUpperDefaults(WriteDefaultProfileOptions);
    if (!LoadSettingsAtStartup()) return 0;
    LinkState.LinkMutex = CreateUnownedMutex("Link mutex");
    if (!LinkState.LinkMutex) return 0;
    LinkState.InputWaitEvent = CreateAutoEvent("Input-wait event");
    if (!LinkState.InputWaitEvent) {
        CloseHandle(LinkState.LinkMutex);
        // Nulled so that OnMainDestroy does not close the same handle again.
        LinkState.LinkMutex = nullptr;
        return 0;
    }
    return 1;
}

BOOL OnMainCreate(HWND hwnd) {
    AppState.StartupRunning = 1;
    AppState.ActiveWizard = 0;
    AppState.ExistingProcessOpen = 0;
    TakeGuiFontMetrics(hwnd);
    if (!StartLink()) return FALSE;
    // The rights come with the login: until it has ended, commands typed ahead (run by the
    // login dialog's message loop too) find none.
    if (AppSettings.Operator) UserSession.EditRights = 0;
    if (!CreateHomeScreen(hwnd)) return FALSE;
    EnterWizardMode();
    SetTimer(hwnd, kLoginTimer, 100, nullptr);
    return TRUE;
}

void OnStartupTimer(HWND hwnd, UINT id) {
    switch (id) {
    // The timer is killed before its step, since the login dialog's message loop would otherwise
    // deliver it again and start a second login.
    case kLoginTimer: KillTimer(hwnd, kLoginTimer); LoginStep(hwnd); break;
    case kStationTimer: KillTimer(hwnd, kStationTimer); StationStep(hwnd); break;
    case kSlideTimer: SlidePoll(); break;
    default: break;
    }
}

void OnCloseAllowed(HWND hwnd) {
    // A fatal report can come in the middle of a profile (a settings value that cannot be read,
    // the receive ring overflowing) while the controller still answers: its heaters and the head
    // are not left as they were.
    if (AppState.FatalError.load()) StationSafeOff();
    LogFinish();
    KillTimer(hwnd, kSlideTimer);
    if (LinkState.InputWaitEvent) SetEvent(LinkState.InputWaitEvent);
}

void OnMainDestroy() {
    CloseCommPort(AppSettings.ActivePort);
    if (LinkState.LinkMutex) CloseHandle(LinkState.LinkMutex);
    if (LinkState.InputWaitEvent) CloseHandle(LinkState.InputWaitEvent);
    // Null marks a handle as not owned, which also covers a StartLink that failed before creating
    // it.
    LinkState.LinkMutex = nullptr;
    LinkState.InputWaitEvent = nullptr;
}

u32 FindController() {
    for (;;) {
        if (AppSettings.ActivePort == 0) {
            ProbePorts();
            if (AppSettings.ActivePort == 5 && !AppState.FatalError.load()) {
                AppSettings.ActivePort = 0;
                INT_PTR choice = DialogBoxParamA(AppWindows.ResourceModule,
                                                 MAKEINTRESOURCEA(IDD_CONTROLLER_NOT_FOUND),
                                                 AppWindows.MainWindowHandle, ControllerNotFoundDlgProc, 0);
                if (choice == ChoiceRetry) continue;
                if (choice == ChoiceQuit) return 0;
                if (choice == ChoiceSelect)
                    DialogBoxParamA(AppWindows.ResourceModule, MAKEINTRESOURCEA(IDD_SELECT_PORT),
                                    AppWindows.MainWindowHandle, SelectPortDlgProc, 0);
            }
        }
        break;
    }
    if (AppSettings.ActivePort == 0) {
        SendMessageA(AppWindows.MainWindowHandle, MsgNoCommPort, 0, 0);
        return 1;
    }
    // A stored port outside COM1 to COM4 opens nothing and says nothing: the program would
    // only end, with the operator left to guess why.
    if (!IsValidCommPort(AppSettings.ActivePort)) {
        ReportError(2, 34);
        return 0;
    }
    if (!OpenCommPort(AppSettings.ActivePort)) return 0;
    u32 waiting = 0;
    if (ReadControllerStatus(1, &waiting) != 0) return 0;
    if (!waiting && ResetController() != 0) return 0;
    if (DownloadFirmware(ControllerProgramFile, 1) != 0) return 0;
    return 1;
}

INT_PTR CALLBACK ControllerNotFoundDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_NF_RETRY: EndDialog(dlg, ChoiceRetry); return TRUE;
    case IDC_NF_SELECT: EndDialog(dlg, ChoiceSelect); return TRUE;
    case IDC_NF_OFFLINE: EndDialog(dlg, ChoiceOffline); return TRUE;
    case IDC_NF_QUIT: EndDialog(dlg, ChoiceQuit); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK SelectPortDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    static const int kRadio[5] = {0, IDC_PORT_COM1, IDC_PORT_COM2, IDC_PORT_COM3, IDC_PORT_COM4};
    switch (msg) {
    case WM_INITDIALOG: {
        bool marked = false;
        for (u32 port = 1; port <= 4; ++port) {
            // Only ports that opened during the probe can be chosen. If COM2 and COM4 opened, both
            // are enabled and COM2, the first, is checked and preset in SelectedPort.
            EnableWindow(GetDlgItem(dlg, kRadio[port]), ProbePortOpened[port] == 1);
            if (ProbePortOpened[port] == 1 && !marked) {
                CheckDlgButton(dlg, kRadio[port], BST_CHECKED);
                SelectedPort = port;
                marked = true;
            }
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PORT_COM1: SelectedPort = 1; return TRUE;
        case IDC_PORT_COM2: SelectedPort = 2; return TRUE;
        case IDC_PORT_COM3: SelectedPort = 3; return TRUE;
        case IDC_PORT_COM4: SelectedPort = 4; return TRUE;
        case IDOK: AppSettings.ActivePort = SelectedPort; EndDialog(dlg, 1); return TRUE;
        // ActivePort keeps the 0 set before the dialog, so cancelling means continuing without a
        // controller.
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
