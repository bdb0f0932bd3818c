// The main window: home screen, wizard look, commands, keys and closing.
#include "app/main_window.h"

#include <cstdio>
#include <cstring>

#include "base/activity_log.h"
#include "app/child_windows.h"
#include "base/creation.h"
#include "base/language_library.h"
#include "base/messages.h"
#include "base/settings_store.h"
#include "app/startup.h"
#include "base/users.h"
#include "link/link.h"
#include "link/station.h"
#include "process/printout.h"
#include "process/process_files.h"
#include "process/wizard_frame.h"
#include "resources/app_ids.h"
#include "setup/system_setup.h"

// Builds the home screen, dispatches the main window's messages and switches between two looks:
// the home buttons, or a mode notice in their place. A command passes the wizard check in
// OnCommand, then a starter sets the notice text, enters the wizard look and sends a start command
// to the wizard's own window. WizardLook and SheetOpen refuse a second start, while the visible
// notice makes OnClose refuse to close. CreateHomeScreen must have succeeded before the looks are
// switched, because they work on the handles it stores.
const char kProgramVersion[] = "2.03.25";

// The readings of the last temperature request; the vacuum request answers from it. Written
// only on the GUI thread, by that request.
static f32 TemperatureSnapshot[15];

// The size counts the terminator, and snprintf cuts a longer title to fit. WinMain uses this
// before the window exists, so it needs only the loaded text and the version.
void FormatMainTitle(char* title, int size) {
    char name[128];
    LoadText(IDS_PRODUCT_NAME, name, sizeof name);
    snprintf(title, size, "%s %s", name, kProgramVersion);
}

// Replaces the whole caption, which also removes the process name that SelectProcessAndRun
// appended.
void SetMainTitle(HWND hwnd) {
    char title[192];
    FormatMainTitle(title, sizeof title);
    SetWindowTextA(hwnd, title);
}

namespace {

// For a child window the menu argument carries the control id, which comes back in the low word of
// WM_COMMAND. A failure gives null, which CreateHomeScreen tests after all its controls have been
// tried.
HWND CreateHomeButton(HWND parent, UINT textId, int id, DWORD style, int x, int y, int w, int h) {
    char text[128];
    LoadText(textId, text, sizeof text);
    HWND button = CheckWindow(CreateWindowExA(0, "BUTTON", text, WS_CHILD | style, x, y, w, h, parent,
                                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                              AppWindows.ProgramModule, nullptr),
                              "Home-screen button");
    // A new button draws in the system font; the home-screen sizes are measured from the GUI font,
    // so the text has to use it too.
    if (button) SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return button;
}

// windowSlots is a number of extra bytes per window, not a count of slots. The module given here
// must match the one CreateChild passes, since Windows looks up a class by name and module
// together.
u32 RegisterChildClass(const char* name, WNDPROC proc, UINT style, int windowSlots) {
    WNDCLASSA wc = {};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = windowSlots;
    wc.hInstance = AppWindows.ResourceModule;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = name;
    return CheckClass(RegisterClassA(&wc), name);
}

HWND CreateChild(HWND parent, const char* className, DWORD extraStyle, BOOL visible, int x, int y,
                 int w, int h) {
    DWORD style = WS_CHILD | extraStyle | (visible ? WS_VISIBLE : 0);
    return CheckWindow(CreateWindowExA(WS_EX_CLIENTEDGE, className, "", style, x, y, w, h, parent, nullptr,
                                       AppWindows.ResourceModule, nullptr),
                       className);
}

// From the main window's creation to the end of the start-up, and while a wizard is open or
// its closing still switches the station off, the mode notice stands in for the home buttons.
bool WizardLook = false;
// The System Setup sheet runs a message loop of its own: a command that arrives meanwhile must
// open neither a wizard under it nor a second sheet.
bool SheetOpen = false;

// The File items that open a wizard or the System Setup sheet.
const UINT kWizardItems[] = {IDM_RUN_CURRENT, IDM_RUN_SELECT_NEW, IDM_SYSTEM_SETUP, IDM_PROCESS_SETUP};

// Covers the home buttons, the menu items and the calibration repeat. OnCommand and StartsWizardIn
// both rely on this list, so a wizard command missing from it would escape the check and also
// survive the clearing of the queue.
bool StartsWizard(WORD id) {
    switch (id) {
    case CmdProcessRun: case CmdProcessSetup: case CmdSystemSetup: case CmdStartCalibration:
    case IDM_RUN_CURRENT: case IDM_RUN_SELECT_NEW: case IDM_SYSTEM_SETUP: case IDM_PROCESS_SETUP:
        return true;
    default:
        return false;
    }
}

// Whatever sent the command (a button, the menu by mouse or keys, a posted message), one wizard
// at a time, and none before the station has been set up.
bool WizardMayStart() { return WizardStartAllowed() && !WizardLook && !SheetOpen; }

// Grays or enables the File menu's items at positions 0 and 2, and the items that start a
// wizard wherever they stand.
void EnableFileItems(UINT flags) {
    // WinMain stores the main window handle only after the creation returns. The EnterWizardMode
    // call made during WM_CREATE therefore finds no menu here, and until the start-up ends it is
    // WizardMayStart that refuses the wizard commands.
    HMENU menu = GetMenu(AppWindows.MainWindowHandle);
    HMENU file = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!file) return;
    EnableMenuItem(file, 0, MF_BYPOSITION | flags);
    EnableMenuItem(file, 2, MF_BYPOSITION | flags);
    // A lookup by command searches the submenus too, so the menu bar's handle is enough to reach
    // an item at any depth.
    for (UINT id : kWizardItems) EnableMenuItem(menu, id, MF_BYCOMMAND | flags);
}

// FALSE keeps the window open; TRUE lets MainWndProc pass WM_CLOSE on, and the default handling
// destroys the window. The visible mode notice is the sign that the start-up or a wizard is still
// in progress. After a fatal error the question is skipped, so that the program can end.
BOOL OnClose(HWND hwnd) {
    if (!AppState.FatalError.load() && AppWindows.ModeNoticeHandle &&
        IsWindowVisible(AppWindows.ModeNoticeHandle)) {
        char notice[128];
        char format[256];
        char text[400];
        GetWindowTextA(AppWindows.ModeNoticeHandle, notice, sizeof notice);
        LoadText(IDS_FINISH_BEFORE_CLOSE, format, sizeof format);
        const char* fill[] = {notice};
        FillLibraryText(format, fill, 1, text, sizeof text);
        MessageBoxA(hwnd, text, notice, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    OnCloseAllowed(hwnd);
    return TRUE;
}

// Windows asks before it logs off, shuts down or restarts for an update. A wizard or the Test
// page may have heat on and the head moving, so the session is asked to wait, as a close is.
LRESULT OnQueryEndSession() {
    if (AppState.ActiveWizard != 0 || SystemSetupFlags.TestPageOpen) return FALSE;
    return TRUE;
}

// The session ends now, with or without our consent (a forced shutdown): the process may be
// ended as soon as this returns, so the station is switched off first.
void OnEndSession(HWND hwnd, WPARAM ending) {
    // Windows sends this message after every query; zero means that the session goes on after all,
    // so nothing may be switched off.
    if (!ending) return;
    if (!AppState.FatalError.load()) StationSafeOff();  // else the close below does it
    OnCloseAllowed(hwnd);
    // Destroyed directly, because a WM_CLOSE would go through OnClose, which can stop at its
    // message box and refuse.
    DestroyWindow(hwnd);
}

// Gives the five navigation keys to the active wizard, wherever the main window receives them.
// Other keys, and these five while no wizard is active, get the default handling.
LRESULT OnKeyDown(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_UP: case VK_DOWN: {
        u32 wizard = AppState.ActiveWizard;
        // The range check protects the table index: 1 is Run, 2 Setup and 3 Calibration, while 0
        // means no wizard. With wizard 2 active, Enter goes to WizardKeyProcs[2].
        if (wizard >= 1 && wizard <= 3 && WizardKeyProcs[wizard]) {
            // WM_SYSKEYDOWN arrives here as well, but the wizard's handler is told WM_KEYDOWN in
            // both cases.
            WizardKeyProcs[wizard](hwnd, WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void OnMenuSelect(WPARAM wParam, LPARAM lParam) {
    UINT flags = HIWORD(wParam);
    // The low word is a command id for a plain item, but the position for an item that opens a
    // submenu.
    if (LOWORD(wParam) == 1 && (flags & MF_MOUSESELECT)) {
        BOOL fade = FALSE;
        SystemParametersInfoA(SPI_GETSELECTIONFADE, 0, &fade, 0);
        AppState.SelectionFadeSaved = fade;
        // This setting takes its value in the pointer argument itself, hence the cast. The final 0
        // keeps the change out of the user's stored profile.
        if (fade) SystemParametersInfoA(SPI_SETSELECTIONFADE, 0, reinterpret_cast<void*>(FALSE), 0);
    } else if (flags == 0xFFFF && lParam == 0 && AppState.SelectionFadeSaved) {
        // High word 0xFFFF with a null lParam is how Windows reports that the menu has closed.
        SystemParametersInfoA(SPI_SETSELECTIONFADE, 0, reinterpret_cast<void*>(TRUE), 0);
        AppState.SelectionFadeSaved = FALSE;
    }
}

// Disabling the main window blocks mouse and keyboard input to it and its children. BusyCursor
// makes the WM_SETCURSOR case hold the wait cursor when the mouse moves. The calls are not
// counted: a single off ends any number of ons.
void OnBusy(HWND hwnd, WPARAM on) {
    if (on) {
        EnableWindow(hwnd, FALSE);
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        AppState.BusyCursor = 1;
    } else {
        AppState.BusyCursor = 0;
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        EnableWindow(hwnd, TRUE);
    }
}

// The command is passed on unchanged and handled before this returns; without a profile window it
// is dropped.
void ForwardToProfileWindow(WPARAM wParam, LPARAM lParam) {
    if (AppWindows.ProfileWindowHandle) SendMessageA(AppWindows.ProfileWindowHandle, WM_COMMAND, wParam, lParam);
}

// The wizard check comes before the switch, so a refused command changes nothing. The starters are
// called directly rather than sent back through here, which is why BeginCalibration can follow the
// sheet in the same case.
void OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (StartsWizard(LOWORD(wParam)) && !WizardMayStart()) return;
    switch (LOWORD(wParam)) {
    case CmdProcessRun: SelectProcessAndRun(0); break;
    case CmdProcessSetup:
    case IDM_PROCESS_SETUP: BeginProcessSetup(); break;
    case CmdSystemSetup:
    case IDM_SYSTEM_SETUP:
        SheetOpen = true;
        RunSystemSetup();
        SheetOpen = false;
        // A calibration chosen on the sheet starts once the sheet's closing steps have run.
        if (AppState.CalibrationType) BeginCalibration();
        break;
    case CmdProfileRadio:
        // The vision and profile windows share one rectangle, so the two radios only hide or show
        // the vision window and leave the profile window as it is.
        if (AppWindows.VisionWindowHandle) ShowWindow(AppWindows.VisionWindowHandle, SW_HIDE);
        break;
    case CmdVisionRadio:
        if (AppWindows.VisionWindowHandle) ShowWindow(AppWindows.VisionWindowHandle, SW_SHOW);
        break;
    case CmdShowHomeScreen: ShowHomeScreen(); break;
    // The calibration window's Repeat, once the calibration it closed has ended.
    case CmdStartCalibration: BeginCalibration(); break;
    case IDM_EXPORT_PROFILE: case IDM_TIME_PROFILE_ELAPSED: case IDM_TIME_PROFILE_REMAINING:
    case IDM_TIME_ZONE_ELAPSED: case IDM_TIME_ZONE_REMAINING: case IDM_IMPORT_PROFILE:
    case IDM_CURVE_OPTIONS: case IDM_CUT: case IDM_COPY: case IDM_PASTE: case IDM_LINE_OPTIONS:
    case IDM_TABLE_BOTH: case IDM_TABLE_GRADIENT: case IDM_TABLE_TEMPERATURE:
    case IDM_PROFILE_OPTIONS:
        ForwardToProfileWindow(wParam, lParam);
        break;
    // Goes through WM_CLOSE so that Exit meets the same refusal in OnClose as the close box.
    case IDM_EXIT: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
    case IDM_RUN_CURRENT: SelectProcessAndRun(1); break;
    case IDM_RUN_SELECT_NEW: SelectProcessAndRun(2); break;
    case IDM_PRINT_INSTRUCTIONS:
        if (HasEditRights()) PrintProcessFile();
        break;
    case IDM_COPY_WINDOW:
        if (u8* image = CaptureWindowDib(hwnd)) HandDibToClipboard(hwnd, image);
        break;
    case IDM_SAVE_WINDOW_IMAGE: SaveWindowImageAsJpeg(hwnd); break;
    case IDM_ABOUT:
        DialogBoxParamA(AppWindows.ResourceModule, MAKEINTRESOURCEA(IDD_ABOUT),
                        AppWindows.MainWindowHandle, AboutDlgProc, 0);
        break;
    default: break;
    }
}

}  // namespace

// Runs inside WM_CREATE, where a 0 makes the creation of the main window fail; children made so
// far are destroyed with it. The font metrics must have been taken first, since every button size
// is derived from them.
u32 CreateHomeScreen(HWND hwnd) {
    const int cw = AppWindows.GuiCharWidth;
    const int ch = AppWindows.GuiCharHeight;
    const int bw = 22 * cw;
    // Two and a half text lines, rounded down: a character height of 13 gives 65 / 2 = 32.
    const int bh = (5 * ch) / 2;
    AppWindows.RunButtonHandle =
        CreateHomeButton(hwnd, IDS_PROCESS_RUN, CmdProcessRun, WS_VISIBLE | BS_PUSHBUTTON, 5, 5, bw, bh);
    AppWindows.SetupButtonHandle = CreateHomeButton(hwnd, IDS_PROCESS_SETUP, CmdProcessSetup,
                                                    WS_VISIBLE | BS_PUSHBUTTON, 5, 5 + bh, bw, bh);
    AppWindows.SystemSetupButtonHandle = CreateHomeButton(
        hwnd, IDS_SYSTEM_SETUP, CmdSystemSetup, WS_VISIBLE | BS_PUSHBUTTON, 5, 5 + 2 * bh, bw, bh);
    AppWindows.ProfileRadioHandle =
        CreateHomeButton(hwnd, IDS_PROFILE, CmdProfileRadio, WS_VISIBLE | BS_AUTORADIOBUTTON | BS_BOTTOM,
                         5, 5 + 3 * bh, 11 * cw, 2 * ch);
    AppWindows.VisionRadioHandle =
        CreateHomeButton(hwnd, IDS_VISION, CmdVisionRadio, WS_VISIBLE | BS_AUTORADIOBUTTON | BS_BOTTOM,
                         5 + 11 * cw, 5 + 3 * bh, 11 * cw, 2 * ch);
    // Matches the initial state below, where the profile window is created visible and the vision
    // window hidden.
    SendMessageA(AppWindows.ProfileRadioHandle, BM_SETCHECK, BST_CHECKED, 0);

    char notice[128];
    LoadText(IDS_HOMING_HEAD, notice, sizeof notice);
    // Created hidden, over the places of the second and third buttons. EnterWizardMode shows it,
    // and OnClose reads both its visibility and its text.
    AppWindows.ModeNoticeHandle =
        CheckWindow(CreateWindowExA(0, "STATIC", notice, WS_CHILD | SS_CENTER, 5, 5 + bh, bw, 2 * bh, hwnd,
                                    nullptr, AppWindows.ProgramModule, nullptr),
                    "Mode notice");
    // The handles are tested together before the first one is used for a font message or a child
    // window depends on the layout.
    if (!AppWindows.RunButtonHandle || !AppWindows.SetupButtonHandle || !AppWindows.SystemSetupButtonHandle ||
        !AppWindows.ProfileRadioHandle || !AppWindows.VisionRadioHandle || !AppWindows.ModeNoticeHandle)
        return 0;
    SendMessageA(AppWindows.ModeNoticeHandle, WM_SETFONT,
                 reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);

    // The classes must exist before CreateChild names them. CS_DBLCLKS is needed for the two
    // profile classes to receive double-click messages at all.
    if (!RegisterChildClass("ProfileWindowClass", ProfileWindowProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                            sizeof(LONG_PTR)) ||
        !RegisterChildClass("ProfileClWindowClass", ProfileClWindowProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                            sizeof(LONG_PTR)) ||
        !RegisterChildClass("InstructionWindowClass", InstructionWndProc, CS_HREDRAW | CS_VREDRAW, 0) ||
        !RegisterChildClass("VisionWindowClass", VisionWindowProc, CS_HREDRAW | CS_VREDRAW, 0))
        return 0;

    RECT client;
    GetClientRect(hwnd, &client);
    const int W = client.right;
    const int H = client.bottom;
    // Top of the lower area, 5 pixels below the radios. With a character height of 13, bh is 32
    // and top is 96 + 26 + 10 = 132; the radios run from 101 to 127.
    const int top = 3 * bh + 2 * ch + 10;
    // Its WM_CREATE builds the three wizard windows at the size given here, so a failure of any of
    // them comes back as a null instruction handle.
    AppWindows.InstructionWindowHandle =
        CreateChild(hwnd, "InstructionWindowClass", 0, TRUE, bw + 10, 5, W - (bw + 10) - 5, top - 10);
    // This window and the next two occupy the same rectangle, and only this one starts visible.
    // WS_CLIPCHILDREN keeps its painting from drawing over its own child windows.
    HWND profile = CreateChild(hwnd, "ProfileWindowClass", WS_CLIPCHILDREN, TRUE, 5, top, W - 10, H - top - 5);
    AppWindows.ProfileWindowHandle = profile;
    AppWindows.ProfileClWindowHandle =
        CreateChild(hwnd, "ProfileClWindowClass", WS_CLIPCHILDREN, FALSE, 5, top, W - 10, H - top - 5);
    AppWindows.VisionWindowHandle = CreateChild(hwnd, "VisionWindowClass", 0, FALSE, 5, top, W - 10, H - top - 5);
    return AppWindows.InstructionWindowHandle && AppWindows.ProfileWindowHandle && AppWindows.ProfileClWindowHandle &&
                   AppWindows.VisionWindowHandle
               ? 1
               : 0;
}

// The callers set the notice text first, so the notice never appears with the words of an earlier
// mode. The Profile and Vision radios are left alone and stay usable in both looks.
void EnterWizardMode() {
    WizardLook = true;
    EnableFileItems(MF_GRAYED);
    ShowWindow(AppWindows.RunButtonHandle, SW_HIDE);
    ShowWindow(AppWindows.SetupButtonHandle, SW_HIDE);
    ShowWindow(AppWindows.SystemSetupButtonHandle, SW_HIDE);
    ShowWindow(AppWindows.ModeNoticeHandle, SW_SHOW);
}

// Undoes EnterWizardMode and resets the caption. It neither hides a wizard window nor changes
// ActiveWizard; it only restores the home look and allows the next start.
void ShowHomeScreen() {
    SetMainTitle(AppWindows.MainWindowHandle);
    WizardLook = false;
    EnableFileItems(MF_ENABLED);
    ShowWindow(AppWindows.ModeNoticeHandle, SW_HIDE);
    ShowWindow(AppWindows.RunButtonHandle, SW_SHOW);
    ShowWindow(AppWindows.SetupButtonHandle, SW_SHOW);
    ShowWindow(AppWindows.SystemSetupButtonHandle, SW_SHOW);
}

// Whether a command to this window of the thread would start a wizard: the main window's
// commands, and each wizard window's own start.
bool StartsWizardIn(HWND window, WORD id) {
    // The window matters as well as the id: CmdStartRun counts only for the Run window. A command
    // to any window not listed here is kept.
    if (window == AppWindows.MainWindowHandle) return StartsWizard(id);
    if (window == AppWindows.RunWindowHandle) return id == CmdStartRun;
    if (window == AppWindows.SetupWindowHandle) return id == CmdProcessSetup;
    if (window == AppWindows.CalWindowHandle) return id == CmdStartCalibration;
    return false;
}

// Must run on the thread that owns the windows, because PeekMessage with a null window sees only
// the calling thread's queue. The queue is emptied completely before anything is posted back;
// reposting inside the loop would fetch the same messages again without end.
void DropQueuedWizardStarts() {
    // Room for 64 commands; once it is full, further ones are dropped along with the wizard
    // starts.
    MSG kept[64];
    u32 count = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        if (!StartsWizardIn(msg.hwnd, LOWORD(msg.wParam)) && count < sizeof kept / sizeof kept[0]) kept[count++] = msg;
    // The kept commands stay in their own order, but now stand behind other messages already
    // posted.
    for (u32 i = 0; i < count; ++i) PostMessageA(kept[i].hwnd, WM_COMMAND, kept[i].wParam, kept[i].lParam);
}

// Mode 0 follows the stored ProcessAction: 0 loads the default file, 1 the last used one, 2 asks
// the operator. Mode 1 loads the last used file, and any other mode asks. The wizard look is
// entered before loading, so every path without a loaded process must go back through
// ShowHomeScreen.
void SelectProcessAndRun(u32 mode) {
    char text[128];
    LoadText(IDS_PROCESS_RUN, text, sizeof text);
    SetWindowTextA(AppWindows.ModeNoticeHandle, text);
    EnterWizardMode();

    if (!ReadPuffTime()) {
        ReportError(9, 4);
        // A failed read is reported, but the run goes on with this value.
        AppSettings.PuffTime = 500;
    }
    char path[MAX_PATH] = {};
    ReadRegistryText("ProcessLastUsed", path, sizeof path);

    u32 loaded = 0;
    ProcessRecord& process = CurrentProcess;
    if (mode == 0) {
        u32 action = 2;  // the first-run default: the operator picks the file
        u32 size = sizeof action;
        // A stored value other than 0, 1 or 2 matches no branch below, so loaded stays 0 and the
        // home screen returns.
        ReadRegistryValue("ProcessAction", &action, &size);
        if (action == 0) {
            // Cleared so that the last used path read above cannot pass for the default.
            path[0] = '\0';
            ReadRegistryText("ProcessDefault", path, sizeof path);
            if (path[0]) loaded = ReadCurrentProcessFile(path);
        } else if (action == 1) {
            if (path[0]) loaded = ReadCurrentProcessFile(path);
        } else if (action == 2) {
            loaded = OpenProcessFile(AppWindows.MainWindowHandle, path, sizeof path);
        }
    } else if (mode == 1) {
        loaded = ReadCurrentProcessFile(path);
    } else {
        loaded = OpenProcessFile(AppWindows.MainWindowHandle, path, sizeof path);
    }

    if (!loaded) {
        // The stored last used path is overwritten with zeros, so a process that did not load is
        // not tried again next time.
        char empty[MAX_PATH] = {};
        WriteRegistryValue("ProcessLastUsed", empty, sizeof empty);
        ShowHomeScreen();
        return;
    }
    // One byte longer than the header field, because a name that fills the field carries no
    // terminator.
    char fileName[sizeof process.Header.FileName + 1];
    memcpy(fileName, process.Header.FileName, sizeof process.Header.FileName);
    fileName[sizeof process.Header.FileName] = '\0';
    // Keeps what follows the last backslash: "D:\jobs\board1" shows as "board1", and a name
    // without a backslash is used whole.
    const char* name = strrchr(fileName, '\\');
    name = name ? name + 1 : fileName;
    char title[512];
    // The name is appended to the present caption, so that must be the plain title, which
    // ShowHomeScreen restores between runs. The length is at most 511, which leaves snprintf room
    // for at least the terminator.
    int length = GetWindowTextA(AppWindows.MainWindowHandle, title, sizeof title);
    snprintf(title + length, sizeof title - length, " - [%s]", name);
    SetWindowTextA(AppWindows.MainWindowHandle, title);
    if (AppWindows.RunWindowHandle) {
        ShowWindow(AppWindows.RunWindowHandle, SW_SHOW);
        // Sent, not posted: the Run window's handler has returned before the last used path is
        // stored below.
        SendMessageA(AppWindows.RunWindowHandle, WM_COMMAND, CmdStartRun, 0);
    }
    WriteRegistryValue("ProcessLastUsed", path, sizeof path);
}

// Without edit rights it returns before the log, the notice or the look is touched, so the home
// screen stays as it was.
void BeginProcessSetup() {
    if (!HasEditRights()) return;
    LogSetupOn();
    char text[128];
    LoadText(IDS_PROCESS_SETUP, text, sizeof text);
    SetWindowTextA(AppWindows.ModeNoticeHandle, text);
    EnterWizardMode();
    if (AppWindows.SetupWindowHandle) SendMessageA(AppWindows.SetupWindowHandle, WM_COMMAND, CmdProcessSetup, 0);
}

// Reads CalibrationType without clearing it, so the calibration window's Repeat depends on the
// value still being set.
void BeginCalibration() {
    if (!HasEditRights()) return;
    UINT id;
    switch (AppState.CalibrationType) {
    case 3: id = IDS_CAL_OPTIC; break;
    case 4: id = IDS_CAL_FLOW_HEATER; break;
    case 5: id = IDS_CAL_FLOW_PREHEATER; break;
    case 6: id = IDS_CAL_TEMP_HEATER; break;
    case 7: id = IDS_CAL_TEMP_PREHEATER; break;
    case 8: id = IDS_CAL_TC_SHIFTS; break;
    case 9: id = IDS_CAL_ALIGNMENT; break;
    // Types outside 3 to 9, zero included, get this text in the mode notice.
    default: id = IDS_CAL_SOME_ERROR; break;
    }
    char text[128];
    LoadText(id, text, sizeof text);
    SetWindowTextA(AppWindows.ModeNoticeHandle, text);
    EnterWizardMode();
    if (AppWindows.CalWindowHandle)
        SendMessageA(AppWindows.CalWindowHandle, WM_COMMAND, CmdStartCalibration, 0);
}

INT_PTR CALLBACK AboutDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG: {
        char format[128];
        char text[192];
        // The dialog's texts come from the language library's template.
        GetDlgItemTextA(dlg, IDC_ABOUT_VERSION, format, sizeof format);
        const char* version[] = {kProgramVersion};
        FillLibraryText(format, version, 1, text, sizeof text);
        SetDlgItemTextA(dlg, IDC_ABOUT_VERSION, text);
        GetDlgItemTextA(dlg, IDC_ABOUT_BUILT, format, sizeof format);
        // Both macros are fixed when this source file is compiled, so a rebuild that skips it
        // keeps the earlier time and date.
        const char* built[] = {__TIME__, __DATE__};
        FillLibraryText(format, built, 2, text, sizeof text);
        SetDlgItemTextA(dlg, IDC_ABOUT_BUILT, text);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dlg, 1);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

// A case that returns has dealt with the message completely; one that breaks also gets the default
// handling. The handlers take hwnd because MainWindowHandle is not yet set while the window is
// being created.
LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // With -1 Windows destroys the new window and CreateWindowExA returns null to WinMain.
    case WM_CREATE: return OnMainCreate(hwnd) ? 0 : -1;
    case WM_TIMER: OnStartupTimer(hwnd, static_cast<UINT>(wParam)); return 0;
    case WM_COMMAND: OnCommand(hwnd, wParam, lParam); return 0;
    case WM_CLOSE:
        // Returning here withholds WM_CLOSE from the default handling, which would destroy the
        // window.
        if (!OnClose(hwnd)) return 0;
        break;
    // The link's port and handles are released first; the quit message then ends WinMain's loop
    // with exit code 0.
    case WM_DESTROY: OnMainDestroy(); PostQuitMessage(0); return 0;
    case WM_QUERYENDSESSION: return OnQueryEndSession();
    case WM_ENDSESSION: OnEndSession(hwnd, wParam); return 0;
    case WM_SETFOCUS:
        // When the main window regains the focus, it goes on to the wizard control recorded last,
        // so typing continues there.
        if (AppState.ActiveWizard >= 1 && AppState.ActiveWizard <= 3 && AppWindows.FocusedControl)
            SetFocus(AppWindows.FocusedControl);
        break;
    // A child's default handling asks its parent first, so 1 keeps the wait cursor over the
    // children too, while 0 lets them set their own.
    case WM_SETCURSOR: return AppState.BusyCursor ? 1 : 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return OnKeyDown(hwnd, msg, wParam, lParam);
    case WM_MENUSELECT: OnMenuSelect(wParam, lParam); break;
    // Sent by FindController when the start-up goes on without a port. StationStep then does not
    // ask for the home screen, so the notice keeps this text unless a Process Run replaces it.
    case MsgNoCommPort: {
        char text[128];
        LoadText(IDS_NO_COMM_PORT, text, sizeof text);
        SetWindowTextA(AppWindows.ModeNoticeHandle, text);
        return 0;
    }
    case MsgBusy: OnBusy(hwnd, wParam); return 0;
    // Timer 2 is the camera-slide poll that startup.cpp sets; the number must stay equal to
    // kSlideTimer there.
    case MsgStopSlidePoll: KillTimer(hwnd, 2); break;
    case MsgReadTemperatures:
        // During the start-up the answer is 0 and the caller's buffer stays untouched, so the
        // result must be checked before the values are used.
        if (AppState.StartupRunning.load()) return 0;
        ReadTemperatures(0, TemperatureSnapshot);
        // wParam is the address of the caller's array, which must have room for all 15 values. The
        // message has to be sent from within this process, not posted, so that the array is still
        // alive.
        memcpy(reinterpret_cast<f32*>(wParam), TemperatureSnapshot, sizeof TemperatureSnapshot);
        return 1;
    // Does not ask the station: the value is as old as the last temperature request, and zero if
    // there has been none. A caller that wants a fresh reading sends MsgReadTemperatures first.
    case MsgGetVacuum:
        if (AppState.StartupRunning.load()) return 0;
        *reinterpret_cast<f32*>(wParam) = TemperatureSnapshot[8];
        return 1;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
