// The Security, Software and Languages pages of System Setup: users and login mode, the
// program-wide software settings, and the language library loaded at the next start.
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "base/password_hash.h"
#include "base/settings_store.h"
#include "base/texts.h"
#include "base/users.h"
#include "resources/setup_ids.h"
#include "resources/users_ids.h"
#include "setup/setup_pages.h"

namespace {

// Set while a page fills its own controls, whose change notifications are no user edits.
bool PageLoading = false;

// Setting an edit's text from code raises EN_CHANGE just as typing does. The page procedures raise
// PageLoading around their init, so those notifications end here and Apply stays disabled until
// the user types.
void MarkEdited(HWND page) {
    if (!PageLoading) MarkPageChanged(page);
}

// ---- Security ---------------------------------------------------------------------------

constexpr int kSettingTextChars = 20;   // "Engineer" and "StationID" hold 21 bytes
// Fixed at eight characters, so a row shows neither the password nor its length.
const char kPasswordMask[] = "********";

// Rebuilds the whole list, so it can follow any add or delete. Rows must stay in UserAt order,
// because OnDeleteUser takes the selected row number as the user index; a sorting list box would
// break that.
void FillUserList(HWND page) {
    HWND list = GetDlgItem(page, IDC_SEC_USERS);
    if (!list) return;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    INT tabs[3] = {0, 90, 180};
    SendMessageA(list, LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(tabs));
    for (i32 i = 0; i < UserCount(); ++i) {
        const UserEntry& user = UserAt(i);
        // Besides the login a row needs two tabs, eight mask characters, up to 11 characters of
        // level and the terminator, 22 of the 32 extra bytes. snprintf cuts a longer row.
        char row[UserTextSize + 32];
        snprintf(row, sizeof row, "%s\t%s\t%d", user.Login, kPasswordMask, user.Level);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    }
}

// An engineer password kept from an earlier installation in the clear is replaced by its
// hash the first time the page reads it.
void HashStoredEngineerPassword() {
    // Zeroed, and one byte is held back from the read, so the text is terminated even when the
    // stored value has no terminator.
    char field[UserTextSize] = {};
    u32 size = sizeof field - 1;
    if (!ReadRegistryValue("Engineer", field, &size)) return;
    // A value already hashed is left alone, and so is an empty one, which holds no password to
    // hash.
    if (ClassifyPasswordField(field) != PasswordClear || !field[0]) {
        SecureZeroMemory(field, sizeof field);
        return;
    }
    // The hash replaces the clear text in the same buffer. If hashing fails nothing is written and
    // the stored value stays as it was.
    if (HashPasswordField(field)) WriteRegistryValue("Engineer", field, PasswordRecordSize);
    // SecureZeroMemory rather than memset, which the compiler may drop for a buffer that is not
    // read again.
    SecureZeroMemory(field, sizeof field);
}

// A new engineer password is stored as the same salted record the user list keeps.
void StoreEngineerPassword(const char* password) {
    // When hashing fails the function returns before the write, so the earlier engineer password
    // stays in force.
    PasswordHashRecord record;
    if (!HashPassword(password, &record)) return;
    char field[UserTextSize] = {};
    StorePasswordRecord(record, field);
    WriteRegistryValue("Engineer", field, PasswordRecordSize);
    SecureZeroMemory(&record, sizeof record);
    SecureZeroMemory(field, sizeof field);
}

void InitSecurityPage(HWND page) {
    // Runs on opening the page, so a clear password is converted even if the user then cancels the
    // sheet.
    HashStoredEngineerPassword();
    // The password edits start empty: a stored password is never shown, and empty edits
    // leave it as it is.
    SetDlgItemTextA(page, IDC_SEC_ENGINEER, "");
    SetDlgItemTextA(page, IDC_SEC_ENGINEER_CONFIRM, "");
    char station[kSettingTextChars + 1] = {};
    ReadRegistryText("StationID", station, sizeof station);
    SetDlgItemTextA(page, IDC_SEC_STATION_ID, station);
    CheckRadio(page, IDC_SEC_PASSWORD, AppSettings.Operator != 0);
    CheckRadio(page, IDC_SEC_NO_PASSWORD, AppSettings.Operator == 0);
    // The limit of 20 characters matches the 21-byte buffers that SecurityPageLeave and
    // ApplySecurityPage read into, terminator included. EM_LIMITTEXT restrains typing and pasting,
    // not text set from code.
    for (int id : {IDC_SEC_ENGINEER, IDC_SEC_ENGINEER_CONFIRM, IDC_SEC_STATION_ID})
        SendDlgItemMessageA(page, id, EM_LIMITTEXT, kSettingTextChars, 0);
    SendDlgItemMessageA(page, IDC_SEC_NOTE, EM_LIMITTEXT, 255, 0);
    FillUserList(page);
}

// Either the setting in force or the radio not yet applied is enough. With Operator at 1 and the
// no-password radio just clicked the answer is still true, because the user may yet cancel.
bool LoginRequired(HWND page) {
    return AppSettings.Operator != 0 || IsChecked(page, IDC_SEC_PASSWORD);
}

i32 EngineerCount() {
    i32 engineers = 0;
    for (i32 i = 0; i < UserCount(); ++i)
        if (UserAt(i).Level >= 1) ++engineers;
    return engineers;
}

bool IsLastEngineer(i32 index) { return UserAt(index).Level >= 1 && EngineerCount() == 1; }

void OnAddUser(HWND page) {
    if (!MayAdministerUsers()) {
        ShowPageBox(page, IDS_USERS_LOCKED, IDS_PASSWORD_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The dialog comes from the separate resource module when one is loaded, otherwise from the
    // program itself.
    DialogBoxParamA(AppWindows.ResourceModule ? AppWindows.ResourceModule : GetModuleHandleA(nullptr),
                    MAKEINTRESOURCEA(IDD_ADD_USER), page, AddUserDlgProc, 0);
    // Refilled whatever the dialog returned, so its result need not be known here.
    FillUserList(page);
}

void OnDeleteUser(HWND page) {
    LRESULT selected = SendDlgItemMessageA(page, IDC_SEC_USERS, LB_GETCURSEL, 0, 0);
    // No selection gives LB_ERR and ends quietly. The upper bound protects UserAt from a row the
    // user list no longer has.
    if (selected == LB_ERR || selected < 0 || selected >= UserCount()) return;
    if (!MayAdministerUsers()) {
        ShowPageBox(page, IDS_USERS_LOCKED, IDS_PASSWORD_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const i32 index = static_cast<i32>(selected);
    // Nobody could open System Setup again to mend it.
    if (LoginRequired(page) && IsLastEngineer(index)) {
        ShowPageBox(page, IDS_LAST_ENGINEER, IDS_PASSWORD_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (ShowPageBox(page, IDS_CONFIRM_DELETE, IDS_PASSWORD_CAPTION, MB_OKCANCEL | MB_ICONSTOP) != IDOK)
        return;
    // The deletion is saved at once and does not wait for PSN_APPLY, so cancelling the sheet does
    // not undo it. The list is refilled last, to bring row numbers and user indexes together
    // again.
    DeleteUser(index);
    SaveUserList();
    FillUserList(page);
}

void FocusWholeText(HWND page, int id) {
    HWND edit = GetDlgItem(page, id);
    SetFocus(edit);
    // 0 to -1 selects the whole text, so the next key typed replaces it.
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

// 1 keeps the page open.
LONG_PTR SecurityPageLeave(HWND page) {
    char first[kSettingTextChars + 1];
    char second[kSettingTextChars + 1];
    ReadControlText(page, IDC_SEC_ENGINEER, first, sizeof first);
    ReadControlText(page, IDC_SEC_ENGINEER_CONFIRM, second, sizeof second);
    const bool differ = std::strcmp(first, second) != 0;
    SecureZeroMemory(first, sizeof first);
    SecureZeroMemory(second, sizeof second);
    if (differ) {
        ShowPageBox(page, IDS_PASSWORDS_DIFFER, IDS_PASSWORD_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        FocusWholeText(page, IDC_SEC_ENGINEER);
        return 1;
    }
    if (IsChecked(page, IDC_SEC_PASSWORD) && UserCount() == 0) {
        ShowPageBox(page, IDS_OPERATOR_NEEDS_USER, IDS_PASSWORD_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(page, IDC_SEC_ENGINEER));
        return 1;
    }
    // Operators alone could log in, but nobody could open System Setup again to mend it.
    if (IsChecked(page, IDC_SEC_PASSWORD) && EngineerCount() == 0) {
        ShowPageBox(page, IDS_PASSWORD_NEEDS_ENGINEER, IDS_PASSWORD_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(page, IDC_SEC_ADD));
        return 1;
    }
    return 0;
}

void ApplySecurityPage(HWND page) {
    // The running program follows the new mode at once; the registry value is written from the
    // same variable.
    AppSettings.Operator = IsChecked(page, IDC_SEC_PASSWORD) ? 1 : 0;
    WriteRegistryValue("Operator", &AppSettings.Operator, 4);
    // Zeroed because all 21 bytes are written, not just the text, and no stack contents should
    // reach the registry.
    char station[kSettingTextChars + 1] = {};
    ReadControlText(page, IDC_SEC_STATION_ID, station, sizeof station);
    WriteRegistryValue("StationID", station, sizeof station);
    char password[kSettingTextChars + 1];
    ReadControlText(page, IDC_SEC_ENGINEER, password, sizeof password);
    // An empty edit keeps the stored password. Only the first edit is read, since
    // SecurityPageLeave has already compared the two.
    if (password[0]) StoreEngineerPassword(password);
    SecureZeroMemory(password, sizeof password);
}

void OnSecurityCommand(HWND page, WPARAM wParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_SEC_NO_PASSWORD:
        // The two radios compare with the applied setting, so clicking the one already in force
        // does not enable Apply.
        if (code == BN_CLICKED && AppSettings.Operator) MarkPageChanged(page);
        break;
    case IDC_SEC_PASSWORD:
        if (code == BN_CLICKED && !AppSettings.Operator) MarkPageChanged(page);
        break;
    case IDC_SEC_ENGINEER: case IDC_SEC_ENGINEER_CONFIRM: case IDC_SEC_STATION_ID: case IDC_SEC_NOTE:
        if (code == EN_CHANGE) MarkEdited(page);
        break;
    case IDC_SEC_ADD:
        if (code == BN_CLICKED) OnAddUser(page);
        break;
    case IDC_SEC_DELETE:
        if (code == BN_CLICKED) OnDeleteUser(page);
        break;
    default: break;
    }
}

// ---- Software ---------------------------------------------------------------------------

constexpr int kPathChars = MAX_PATH - 1;   // "ProcessDefault" holds 260 bytes
// List row, table index and stored CommPort are the same number: 0 is automatic, 1 to 4 are COM1
// to COM4. A new entry must go at the end to keep stored values valid.
constexpr u32 kPortEntries = 5;             // Automatic, COM1 to COM4

void EnableDefaultPath(HWND page, bool on) {
    EnableWindow(GetDlgItem(page, IDC_SW_DEFAULT_PATH), on);
    EnableWindow(GetDlgItem(page, IDC_SW_BROWSE), on);
}

void FillPortList(HWND page, u32 commPort) {
    HWND list = GetDlgItem(page, IDC_SW_PORT);
    if (!list) return;
    static const UINT names[kPortEntries] = {IDS_PORT_AUTOMATIC, IDS_COM1, IDS_COM2, IDS_COM3, IDS_COM4};
    static const char* const english[kPortEntries] = {"Automatic", "COM1", "COM2", "COM3", "COM4"};
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    char text[64];
    for (u32 i = 0; i < kPortEntries; ++i) {
        LoadTextOr(names[i], english[i], text, sizeof text - 2);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    const u32 active = AppSettings.ActivePort;
    // An active port outside the list gets no mark, and the tables are not read past their end.
    if (active < kPortEntries) {
        // The text is loaded again with a limit that keeps two of the 64 bytes back for the mark
        // appended next.
        LoadTextOr(names[active], english[active], text, sizeof text - 2);
        strcat(text, " *");
        // A list box has no message to change a row, so the row is deleted and inserted at the
        // same index, which leaves the other row numbers as they were. The selection is set only
        // afterwards, because deleting the selected row would lose it.
        SendMessageA(list, LB_DELETESTRING, active, 0);
        SendMessageA(list, LB_INSERTSTRING, active, reinterpret_cast<LPARAM>(text));
    }
    // A stored port outside the list selects nothing; nothing is stored until one is chosen.
    SendMessageA(list, LB_SETCURSEL, commPort < kPortEntries ? static_cast<WPARAM>(commPort) : static_cast<WPARAM>(-1), 0);
}

void InitSoftwarePage(HWND page) {
    u32 size = 4;
    ReadRegistryValue("ProcessAction", &AppSettings.ProcessAction, &size);
    // A stored value other than 0, 1 or 2 checks none of the three, and ApplySoftwarePage then
    // stores 0.
    CheckRadio(page, IDC_SW_DEFAULT, AppSettings.ProcessAction == 0);
    CheckRadio(page, IDC_SW_LAST_USED, AppSettings.ProcessAction == 1);
    CheckRadio(page, IDC_SW_OPERATOR_SELECTS, AppSettings.ProcessAction == 2);
    EnableDefaultPath(page, AppSettings.ProcessAction == 0);

    SendDlgItemMessageA(page, IDC_SW_DEFAULT_PATH, EM_LIMITTEXT, kPathChars, 0);
    char path[MAX_PATH] = {};
    ReadRegistryText("ProcessDefault", path, sizeof path);
    SetDlgItemTextA(page, IDC_SW_DEFAULT_PATH, path);

    // Kept in a local, not in AppSettings: this is the choice for the next start, while ActivePort
    // is the port in use now.
    u32 commPort = 0;
    size = 4;
    ReadRegistryValue("CommPort", &commPort, &size);
    FillPortList(page, commPort);

    CheckRadio(page, IDC_SW_INCH, AppSettings.UseEnglishUnits != 0);
    CheckRadio(page, IDC_SW_METRIC, AppSettings.UseEnglishUnits == 0);
    CheckRadio(page, IDC_SW_CENTIGRADE, AppSettings.UseCentigrade != 0);
    CheckRadio(page, IDC_SW_FAHRENHEIT, AppSettings.UseCentigrade == 0);
    CheckRadio(page, IDC_SW_MANUAL_ON, AppSettings.ManMode != 0);
    CheckRadio(page, IDC_SW_MANUAL_OFF, AppSettings.ManMode == 0);
    CheckRadio(page, IDC_SW_NITROGEN_ON, AppSettings.Nitrogen != 0);
    CheckRadio(page, IDC_SW_NITROGEN_OFF, AppSettings.Nitrogen == 0);

    // 60 is the fallback when nothing is stored. The range of 10 to 100 is set before the
    // position, so the trackbar can hold it.
    u32 delay = 60;
    size = 4;
    ReadRegistryValue("ActionPromptDelay", &delay, &size);
    InitTrackbar(page, IDC_SW_PROMPT_DELAY, 10, 100);
    SetTrackbarWithLabel(page, IDC_SW_PROMPT_DELAY, static_cast<i32>(delay), ScalePlain);
}

void BrowseDefaultProcess(HWND page) {
    // The dialog reads this buffer as its proposed file name, so it must be initialised; empty
    // proposes none.
    char name[256] = "";
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = page;
    // The filter is pairs of label and pattern, ended by an empty string. The written \0 and the
    // literal's own terminator together form that end.
    ofn.lpstrFilter = "Process Files (*.torvik)\0*.torvik\0";
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrInitialDir = ".";
    ofn.lpstrDefExt = "torvik";
    // OFN_PATHMUSTEXIST demands an existing folder, not an existing file; SoftwarePageLeave looks
    // for the file.
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&ofn)) return;
    SetDlgItemTextA(page, IDC_SW_DEFAULT_PATH, name);
    MarkPageChanged(page);
}

// One radio of a pair bound to a mirror: changed when it is now checked and differs.
void OnMirrorRadio(HWND page, int id, u32 meansOn, u32 mirror) {
    // Both sides are reduced to on or off before the comparison. With UseEnglishUnits at 1,
    // clicking metric (meansOn 0) differs and marks the page; clicking inch does not.
    if (IsChecked(page, id) && (meansOn != 0) != (mirror != 0)) MarkPageChanged(page);
}

void OnSoftwareCommand(HWND page, WPARAM wParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_SW_DEFAULT:
        // The path controls follow the click at once, while Apply is enabled only if the choice
        // differs from the stored action.
        EnableDefaultPath(page, true);
        if (AppSettings.ProcessAction != 0) MarkPageChanged(page);
        break;
    case IDC_SW_LAST_USED:
        EnableDefaultPath(page, false);
        if (AppSettings.ProcessAction != 1) MarkPageChanged(page);
        break;
    case IDC_SW_OPERATOR_SELECTS:
        EnableDefaultPath(page, false);
        if (AppSettings.ProcessAction != 2) MarkPageChanged(page);
        break;
    case IDC_SW_DEFAULT_PATH:
        if (code == EN_CHANGE) MarkEdited(page);
        break;
    case IDC_SW_BROWSE:
        if (code == BN_CLICKED) BrowseDefaultProcess(page);
        break;
    case IDC_SW_PORT:
        if (code == LBN_SELCHANGE &&
            SendDlgItemMessageA(page, IDC_SW_PORT, LB_GETCURSEL, 0, 0) != static_cast<LRESULT>(AppSettings.ActivePort))
            MarkPageChanged(page);
        break;
    case IDC_SW_INCH: OnMirrorRadio(page, id, 1, AppSettings.UseEnglishUnits); break;
    case IDC_SW_METRIC: OnMirrorRadio(page, id, 0, AppSettings.UseEnglishUnits); break;
    case IDC_SW_CENTIGRADE: OnMirrorRadio(page, id, 1, AppSettings.UseCentigrade); break;
    case IDC_SW_FAHRENHEIT: OnMirrorRadio(page, id, 0, AppSettings.UseCentigrade); break;
    case IDC_SW_MANUAL_ON: OnMirrorRadio(page, id, 1, AppSettings.ManMode); break;
    case IDC_SW_MANUAL_OFF: OnMirrorRadio(page, id, 0, AppSettings.ManMode); break;
    case IDC_SW_NITROGEN_ON: OnMirrorRadio(page, id, 1, AppSettings.Nitrogen); break;
    case IDC_SW_NITROGEN_OFF: OnMirrorRadio(page, id, 0, AppSettings.Nitrogen); break;
    default: break;
    }
}

LONG_PTR SoftwarePageLeave(HWND page) {
    // The path matters only for the default-file choice, so the other two can leave the page with
    // an empty or outdated path.
    if (!IsChecked(page, IDC_SW_DEFAULT)) return 0;
    char path[MAX_PATH];
    ReadControlText(page, IDC_SW_DEFAULT_PATH, path, sizeof path);
    bool found = false;
    if (path[0]) {
        WIN32_FIND_DATAA data;
        // Searching for the name tells whether the file exists without opening it. The search
        // handle must be closed with FindClose, and an empty path never gets here and counts as
        // not found.
        HANDLE search = FindFirstFileA(path, &data);
        if (search != INVALID_HANDLE_VALUE) {
            found = data.cFileName[0] != '\0';
            FindClose(search);
        }
    }
    if (found) return 0;
    ShowPageBox(page, IDS_VALID_FILENAME, IDS_PROCESS_FILE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

// Setting and registry change together, which spares the callers a restart. The mirror must be a
// u32, as four bytes are written from it.
void WriteMirror(const char* name, u32* mirror, u32 value) {
    *mirror = value;
    WriteRegistryValue(name, mirror, 4);
}

void ApplySoftwarePage(HWND page) {
    // 0 is also the result when none of the three radios is checked.
    AppSettings.ProcessAction = IsChecked(page, IDC_SW_OPERATOR_SELECTS) ? 2 : IsChecked(page, IDC_SW_LAST_USED) ? 1 : 0;
    // The path is written only for the default-file choice; with the others the earlier path stays
    // stored for a later return to it.
    if (AppSettings.ProcessAction == 0) {
        char path[MAX_PATH] = {};
        ReadControlText(page, IDC_SW_DEFAULT_PATH, path, sizeof path);
        WriteRegistryValue("ProcessDefault", path, sizeof path);
    }
    WriteRegistryValue("ProcessAction", &AppSettings.ProcessAction, 4);

    // The port in use stays until the next start.
    LRESULT port = SendDlgItemMessageA(page, IDC_SW_PORT, LB_GETCURSEL, 0, 0);
    // No selection gives LB_ERR, which is -1 and fails the lower bound, so a stored port that
    // FillPortList could not show is left untouched.
    if (port >= 0 && port < static_cast<LRESULT>(kPortEntries)) {
        u32 commPort = static_cast<u32>(port);
        WriteRegistryValue("CommPort", &commPort, 4);
    }

    WriteMirror("UseEnglishUnits", &AppSettings.UseEnglishUnits, IsChecked(page, IDC_SW_INCH) ? 1 : 0);
    WriteMirror("UseCentigrade", &AppSettings.UseCentigrade, IsChecked(page, IDC_SW_CENTIGRADE) ? 1 : 0);
    // The trackbar's 10 to 100 fits in one byte, so the mask changes nothing within the range.
    u32 delay = static_cast<u32>(TrackbarPosition(page, IDC_SW_PROMPT_DELAY)) & 0xFF;
    WriteRegistryValue("ActionPromptDelay", &delay, 4);
    WriteMirror("ManMode", &AppSettings.ManMode, IsChecked(page, IDC_SW_MANUAL_ON) ? 1 : 0);
    WriteMirror("Nitrogen", &AppSettings.Nitrogen, IsChecked(page, IDC_SW_NITROGEN_ON) ? 1 : 0);
    // Done after the mirrors are written, so the repaint runs with the new settings. The handle is
    // null when there is no such window.
    if (AppWindows.ProfileWindowHandle) InvalidateRect(AppWindows.ProfileWindowHandle, nullptr, TRUE);
}

// ---- Languages --------------------------------------------------------------------------

const u16 kLanguageValues[10] = {0, 2052, 1028, 9, 1036, 1031, 1040, 1041, 1042, 10};

// Radio IDC_LANG_FIRST + i stands for kLanguageValues[i], here and in ApplyLanguagesPage, so the
// resource ids must be consecutive and in table order.
void InitLanguagesPage(HWND page) {
    for (int id = IDC_LANG_FIRST; id <= IDC_LANG_LAST; ++id)
        EnableWindow(GetDlgItem(page, id), id == IDC_LANG_AUTO || id == IDC_LANG_ENGLISH);
    const LANGID user = GetUserDefaultLangID();
    // The low byte is the primary language, and 10 is Spanish, so each regional variant enables
    // the radio: 3082 for Spain gives 3082 & 0xFF = 10.
    if ((user & 0xFF) == 10) {
        EnableWindow(GetDlgItem(page, IDC_LANG_SPANISH), TRUE);
    } else {
        // The other languages need an exact match: 1031 (German, Germany) enables its radio, 2055
        // (German, Switzerland) enables none. Entries up to 10 are skipped, as they are not full
        // language ids.
        for (int i = 0; i < 10; ++i)
            if (kLanguageValues[i] > 10 && kLanguageValues[i] == user)
                EnableWindow(GetDlgItem(page, IDC_LANG_FIRST + i), TRUE);
    }
    u32 size = 2;
    ReadRegistryValue("Language", &AppSettings.Language, &size);
    // A stored language is checked even when its radio is disabled, so applying the page keeps it.
    for (int i = 0; i < 10; ++i)
        CheckRadio(page, IDC_LANG_FIRST + i, kLanguageValues[i] == AppSettings.Language);
}

void ApplyLanguagesPage(HWND page) {
    // Stays 0, the first table entry, when no radio is checked.
    u16 value = 0;
    for (int i = 0; i < 10; ++i) {
        if (IsChecked(page, IDC_LANG_FIRST + i)) {
            value = kLanguageValues[i];
            break;
        }
    }
    AppSettings.Language = value;
    WriteRegistryValue("Language", &AppSettings.Language, 2);
}

// Valid for WM_NOTIFY alone, whose lParam points to a structure that begins with NMHDR.
UINT NotifyCode(LPARAM lParam) { return reinterpret_cast<const NMHDR*>(lParam)->code; }

}  // namespace

INT_PTR CALLBACK SecurityPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        PageLoading = true;
        InitSecurityPage(page);
        PageLoading = false;
        return TRUE;
    case WM_COMMAND: OnSecurityCommand(page, wParam); return TRUE;
    case WM_NOTIFY:
        switch (NotifyCode(lParam)) {
        // On OK or Apply the sheet sends PSN_KILLACTIVE to the active page before any PSN_APPLY,
        // so a failed check stops the writing as well as the page change.
        case PSN_KILLACTIVE: return PageResult(page, SecurityPageLeave(page));
        case PSN_APPLY: ApplySecurityPage(page); return PageResult(page, PSNRET_NOERROR);
        default: break;
        }
        break;
    default: break;
    }
    return FALSE;
}

INT_PTR CALLBACK SoftwarePageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        PageLoading = true;
        InitSoftwarePage(page);
        PageLoading = false;
        return TRUE;
    case WM_COMMAND: OnSoftwareCommand(page, wParam); return TRUE;
    case WM_HSCROLL:
        // lParam is the trackbar that moved; scrolls from another control are ignored.
        if (IsTrackMove(wParam) && reinterpret_cast<HWND>(lParam) == GetDlgItem(page, IDC_SW_PROMPT_DELAY)) {
            MarkPageChanged(page);
            SetTrackbarWithLabel(page, IDC_SW_PROMPT_DELAY, TrackbarPosition(page, IDC_SW_PROMPT_DELAY), ScalePlain);
        }
        return TRUE;
    case WM_NOTIFY:
        switch (NotifyCode(lParam)) {
        case PSN_KILLACTIVE: return PageResult(page, SoftwarePageLeave(page));
        case PSN_APPLY: ApplySoftwarePage(page); return PageResult(page, PSNRET_NOERROR);
        default: break;
        }
        break;
    default: break;
    }
    return FALSE;
}

INT_PTR CALLBACK LanguagesPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: InitLanguagesPage(page); return TRUE;
    case WM_COMMAND:
        // Any click on a language radio enables Apply, without comparing it with the stored
        // language.
        if (LOWORD(wParam) >= IDC_LANG_FIRST && LOWORD(wParam) <= IDC_LANG_LAST && HIWORD(wParam) == BN_CLICKED)
            MarkPageChanged(page);
        return TRUE;
    case WM_NOTIFY:
        if (NotifyCode(lParam) == PSN_APPLY) {
            ApplyLanguagesPage(page);
            return PageResult(page, PSNRET_NOERROR);
        }
        break;
    default: break;
    }
    return FALSE;
}
