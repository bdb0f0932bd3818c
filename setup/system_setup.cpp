// The System Setup sheet: the pages of the user's access level, the flags the pages raise, the
// start-up steps re-run after the sheet closes, and the helpers every page shares.
#include "setup/setup_pages.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstring>

#include "base/password_hash.h"
#include "base/texts.h"
#include "base/users.h"
#include "link/station.h"
#include "resources/setup_ids.h"

SystemSetupFlagsRecord SystemSetupFlags;

namespace {

struct PageEntry {
    int Dialog;
    DLGPROC Proc;
};

// In sheet order; a user sees a prefix of it.
const PageEntry kPages[11] = {
    {IDD_SETUP_SECURITY, SecurityPageProc},
    {IDD_SETUP_SOFTWARE, SoftwarePageProc},
    {IDD_SETUP_LANGUAGES, LanguagesPageProc},
    {IDD_SETUP_CALIBRATION, CalibrationPageProc},
    {IDD_SETUP_TEST_FULL, TestPageProc},
    {IDD_SETUP_AIRFLOW, AirflowPageProc},
    {IDD_SETUP_PROFILE, ProfilePageProc},
    {IDD_SETUP_CAMERA, CameraPageProc},
    {IDD_SETUP_TC, TcShiftPageProc},
    {IDD_SETUP_TEMP_CALIBRATION, TempCalibrationPageProc},
    {IDD_SETUP_CLOSED_LOOP, ClosedLoopPageProc},
};

UINT PageCountFor(u32 accessLevel) {
    if (accessLevel >= 2) return 11;
    return accessLevel == 1 ? 5 : 3;
}

HMODULE PageModule() {
    return AppWindows.ResourceModule ? AppWindows.ResourceModule : GetModuleHandleA(nullptr);
}

}  // namespace

void RunSystemSetup() {
    if (!HasEditRights()) return;
    const u32 level = UserSession.AccessLevel;
    PROPSHEETPAGEA pages[11] = {};
    for (int i = 0; i < 11; ++i) {
        pages[i].dwSize = sizeof pages[i];
        pages[i].dwFlags = PSP_DEFAULT;
        pages[i].hInstance = PageModule();
        int dialog = kPages[i].Dialog;
        if (dialog == IDD_SETUP_TEST_FULL && level < 2) dialog = IDD_SETUP_TEST_REDUCED;
        pages[i].pszTemplate = MAKEINTRESOURCEA(dialog);
        pages[i].pfnDlgProc = kPages[i].Proc;
        pages[i].lParam = 0;
    }
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.hwndParent = AppWindows.MainWindowHandle;
    header.hInstance = PageModule();
    header.pszCaption = MAKEINTRESOURCEA(IDS_SYSTEM_SETUP_CAPTION);
    header.nPages = PageCountFor(level);
    header.nStartPage = 0;
    header.ppsp = pages;

    SystemSetupFlags.HardwareSettingsChanged = 0;
    SystemSetupFlags.TestPageVisited = 0;
    SystemSetupFlags.CalibrationChoicePage = nullptr;
    // A choice left from an earlier sheet must not start a calibration from this one.
    AppState.CalibrationType = 0;
    PropertySheetA(&header);

    // A fatal report closed the sheet with the program: nothing can be saved or sent.
    if (AppState.FatalError.load()) return;
    if (SystemSetupFlags.HardwareSettingsChanged) {
        GetHardwareSettings()->SaveHardwareSettings();
        ImportMigrationLoops();
        DownloadLoopParameters();
    } else if (SystemSetupFlags.TestPageVisited) {
        ImportMigrationLoops();
        DownloadLoopParameters();
    }
}

void InitTrackbar(HWND page, int id, i32 min, i32 max) {
    HWND bar = GetDlgItem(page, id);
    if (!bar) return;
    SendMessageA(bar, TBM_SETPAGESIZE, 0, 1);
    SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<u16>(min), static_cast<u16>(max)));
}

i32 TrackbarPosition(HWND page, int id) {
    HWND bar = GetDlgItem(page, id);
    return bar ? static_cast<i32>(SendMessageA(bar, TBM_GETPOS, 0, 0)) : 0;
}

void SetTrackbarWithLabel(HWND page, int id, i32 position, u32 scaleCode) {
    // A language library's template may leave a trackbar, or its label, out.
    HWND bar = GetDlgItem(page, id);
    if (!bar) return;
    SendMessageA(bar, TBM_SETPOS, TRUE, position);
    HWND label = GetNextDlgGroupItem(page, bar, FALSE);
    if (!label || label == bar) return;
    // A stored value outside the range shows where the trackbar stands: what an apply stores.
    position = static_cast<i32>(SendMessageA(bar, TBM_GETPOS, 0, 0));
    char text[32];
    FormatTrackbarLabel(position, scaleCode, text, sizeof text);
    SetWindowTextA(label, text);
}

void MarkPageChanged(HWND page) {
    HWND sheet = GetParent(page);
    if (sheet) SendMessageA(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

INT_PTR PageResult(HWND page, LONG_PTR result) {
    SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
    return TRUE;
}

bool IsTrackMove(WPARAM wParam) {
    const WORD code = LOWORD(wParam);
    return code == TB_THUMBTRACK || code == TB_ENDTRACK;
}

void ReadControlText(HWND page, int id, char* text, int size) {
    text[0] = '\0';
    if (GetDlgItem(page, id)) GetDlgItemTextA(page, id, text, size);
    text[size - 1] = '\0';
}

void CheckRadio(HWND page, int id, bool checked) {
    CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool IsChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

int ShowPageBox(HWND owner, UINT textId, UINT captionId, UINT flags) {
    char text[256];
    char caption[128];
    LoadText(textId, text, sizeof text);
    LoadText(captionId, caption, sizeof caption);
    return MessageBoxA(owner, text, caption, flags);
}

int MayAdministerUsers() {
    if (!AppSettings.Operator) return 1;
    // A real login keeps the user's hashed record as its current entry; the user of a program
    // started without a login has none, so it cannot change who may log in.
    return HasEditRights() &&
           ClassifyPasswordField(UserSession.Users.Current().Password) == PasswordHashed;
}
