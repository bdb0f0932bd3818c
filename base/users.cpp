// The user list and its file, login verification with the service login, and the login and
// add-user dialogs that set the session's rights.
#include "base/users.h"

#include <cstdio>
#include <cstring>

#include "base/disk_file.h"
#include "base/password_hash.h"
#include "base/program_dir.h"
#include "base/settings_store.h"
#include "resources/users_ids.h"

UserSessionRecord UserSession;

const char* const ServicePasswordSetting[2] = {"ServiceLogin2", "ServiceLogin3"};

namespace {

const char UserFileName[] = "Tvk.dat";
const char ServiceLoginName[] = "Qmark";

const UserEntry NoEntry = {};

// After each refused login the dialog takes no other for a while, doubling from the first
// wait up to the longest: trying every five-digit password through it then takes weeks, not
// hours.
const u32 FirstRetryWaitMs = 1000;
const u32 LongestRetryWaitMs = 30000;
const UINT_PTR RetryTimer = 1;
const UINT RetryPollMs = 100;

u32 SystemTick() { return GetTickCount(); }

LoginClockFunction LoginClock = SystemTick;
u32 RefusedLogins = 0;
int RetryPending = 0;
u32 RetryAllowedTick = 0;

u32 RetryWaitMs(u32 refused) {
    u32 wait = FirstRetryWaitMs;
    for (u32 i = 1; i < refused && wait < LongestRetryWaitMs; ++i)
        wait *= 2;
    return wait < LongestRetryWaitMs ? wait : LongestRetryWaitMs;
}

// 1 while the wait after a refused login runs; compared as a difference, so that the tick
// count's wrap does not end or stretch it.
int RetryWaiting() {
    if (RetryPending && i32(LoginClock() - RetryAllowedTick) >= 0)
        RetryPending = 0;
    return RetryPending;
}

void CopyText(char* to, const char* from) {
    size_t length = strnlen(from, UserTextSize - 1);
    std::memcpy(to, from, length);
    to[length] = 0;
}

int SameText(const char* a, const char* b) {
    return std::strncmp(a, b, UserTextSize) == 0;
}

// The record of a service level's setting. Read here and not through the settings store,
// whose reads take any damaged value for a broken store and close the program: a setting of
// any other size than a record's just means that this service level has no login.
int ReadServiceRecord(int level, PasswordHashRecord* record) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SettingsKeyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    u8 bytes[PasswordRecordSize];
    DWORD size = sizeof bytes;
    LONG status = RegQueryValueExA(key, ServicePasswordSetting[level - 2], nullptr, nullptr,
                                   bytes, &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && size == PasswordRecordSize &&
           DecodePasswordRecord(bytes, size, record);
}

// 1 when the password is the service password of the level's setting.
int IsServicePassword(int level, const char* password, char field[UserTextSize]) {
    PasswordHashRecord record;
    if (!ReadServiceRecord(level, &record) || !CheckPasswordRecord(password, record))
        return 0;
    StorePasswordRecord(record, field);
    return 1;
}

HMODULE TextModule() {
    return AppWindows.ResourceModule ? AppWindows.ResourceModule : GetModuleHandleA(nullptr);
}

void ShowPasswordBox(HWND owner, UINT textId) {
    char text[256] = "";
    char caption[256] = "";
    LoadStringA(TextModule(), textId, text, sizeof text);
    LoadStringA(TextModule(), IDS_PASSWORD_CAPTION, caption, sizeof caption);
    MessageBoxA(owner, text, caption, MB_OK | MB_ICONSTOP);
}

void ReadEdit(HWND dialog, int id, char* text) {
    text[0] = 0;
    GetDlgItemTextA(dialog, id, text, UserTextChars + 1);
}

void InitLoginEdits(HWND dialog, const int* ids, int count) {
    for (int i = 0; i < count; ++i)
        SendDlgItemMessageA(dialog, ids[i], EM_LIMITTEXT, UserTextChars, 0);
}

// OK stays off until the wait after the last refused login has run out.
void HoldOkForRetry(HWND dialog) {
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    SetTimer(dialog, RetryTimer, RetryPollMs, nullptr);
}

void OnRetryTimer(HWND dialog) {
    if (RetryWaiting())
        return;
    KillTimer(dialog, RetryTimer);
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
}

void OnLoginOk(HWND dialog) {
    UserEntry entry = {};
    ReadEdit(dialog, IDC_USER_LOGIN, entry.Login);
    ReadEdit(dialog, IDC_USER_PASSWORD, entry.Password);
    int accepted = VerifyLogin(entry);
    SecureZeroMemory(entry.Password, sizeof entry.Password);
    if (!accepted) {
        ++RefusedLogins;
        ShowPasswordBox(dialog, IDS_PASSWORD_WRONG);
        SetDlgItemTextA(dialog, IDC_USER_PASSWORD, "");
        // The wait runs from the moment the box is gone, so reading it does not use it up.
        RetryAllowedTick = LoginClock() + RetryWaitMs(RefusedLogins);
        RetryPending = 1;
        HoldOkForRetry(dialog);
        SetFocus(GetDlgItem(dialog, IDC_USER_PASSWORD));
        return;
    }
    RefusedLogins = 0;
    RetryPending = 0;
    if (entry.Level != 0) {
        UserSession.OperatorOnly = 0;
        UserSession.EditRights = 1;
        UserSession.AccessLevel = u32(entry.Level - 1);
    } else {
        UserSession.OperatorOnly = 1;
        UserSession.EditRights = 0;
    }
    EndDialog(dialog, 1);
}

void OnAddUserOk(HWND dialog) {
    UserEntry entry = {};
    char confirm[UserTextSize];
    ReadEdit(dialog, IDC_USER_LOGIN, entry.Login);
    ReadEdit(dialog, IDC_USER_PASSWORD, entry.Password);
    ReadEdit(dialog, IDC_USER_CONFIRM, confirm);
    int usable = entry.Login[0] && entry.Password[0] && SameText(entry.Password, confirm);
    SecureZeroMemory(confirm, sizeof confirm);
    if (!usable) {
        SecureZeroMemory(entry.Password, sizeof entry.Password);
        ShowPasswordBox(dialog, IDS_PASSWORD_WRONG);
        return;
    }
    entry.Level = IsDlgButtonChecked(dialog, IDC_USER_ENGINEER) == BST_CHECKED ? 1 : 0;
    int added = AddUser(entry);
    SecureZeroMemory(entry.Password, sizeof entry.Password);
    if (!added) {
        ShowPasswordBox(dialog, IDS_LOGIN_REFUSED);
        return;
    }
    SaveUserList();
    EndDialog(dialog, 1);
}

// OK runs the dialog's check, which closes it only when the entry is accepted; Cancel closes
// it with 0.
int OnDialogCommand(HWND dialog, WPARAM wParam, void (*onOk)(HWND)) {
    switch (LOWORD(wParam)) {
    case IDOK:
        onOk(dialog);
        return 1;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 1;
    }
    return 0;
}

}  // namespace

int UserList::Load() {
    std::memset(&m_Contents, 0, sizeof m_Contents);
    m_HashedUnsaved = 0;
    char path[MAX_PATH];
    if (!ProgramFilePath(UserFileName, path, sizeof path))
        return 0;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    static u8 image[UserFileSize];
    size_t size = std::fread(image, 1, sizeof image, file);
    std::fclose(file);
    int whole = ParseUserFile(image, size, &m_Contents);
    SecureZeroMemory(image, sizeof image);
    return whole;
}

int UserList::Save() {
    // Old clear entries are hashed before anything is written; when one cannot be, nothing is
    // written, so no password reaches the file in the clear and the file keeps what it had.
    for (i32 i = 0; i < m_Contents.Count; ++i)
        if (!HashPasswordField(m_Contents.Entries[i].Password))
            return 0;
    char path[MAX_PATH];
    if (!ProgramFilePath(UserFileName, path, sizeof path))
        return 0;
    static u8 image[UserFileSize];
    FormatUserFile(m_Contents, image);
    // Through a new file beside the old one: a crash or a full disk half-way keeps the list.
    if (WriteDiskFileReplacing(path, image, sizeof image) != DiskResult::Ok)
        return 0;
    m_HashedUnsaved = 0;
    return 1;
}

int UserList::Add(const UserEntry& entry) {
    if (m_Contents.Count >= MaxUsers)
        return 0;
    for (i32 i = 0; i < m_Contents.Count; ++i)
        if (SameText(m_Contents.Entries[i].Login, entry.Login))
            return 0;
    UserEntry added = {};
    CopyText(added.Login, entry.Login);
    CopyText(added.Password, entry.Password);
    added.Level = ListEntryLevel(entry.Level);
    int hashed = HashPasswordField(added.Password);
    if (hashed)
        m_Contents.Entries[m_Contents.Count++] = added;
    SecureZeroMemory(&added, sizeof added);
    return hashed;
}

void UserList::Delete(i32 index) {
    i32 count = m_Contents.Count;
    if (count < 1 || index < 0 || index >= count)
        return;
    std::memmove(&m_Contents.Entries[index], &m_Contents.Entries[index + 1],
                 (count - 1 - index) * sizeof(UserEntry));
    // The freed slot would otherwise keep the last user's record in the file.
    std::memset(&m_Contents.Entries[count - 1], 0, sizeof(UserEntry));
    m_Contents.Count = count - 1;
}

int UserList::Verify(UserEntry& entry) {
    entry.Login[UserTextSize - 1] = 0;
    entry.Password[UserTextSize - 1] = 0;
    if (SameText(entry.Login, ServiceLoginName)) {
        CopyText(m_Current.Login, ServiceLoginName);
        for (int level = 2; level <= 3; ++level) {
            if (IsServicePassword(level, entry.Password, m_Current.Password)) {
                entry.Level = level;
                return 1;
            }
        }
    }
    for (i32 i = 0; i < m_Contents.Count; ++i) {
        UserEntry& user = m_Contents.Entries[i];
        if (!SameText(user.Login, entry.Login) || !PasswordFieldMatches(entry.Password, user.Password))
            continue;
        // An old clear entry is accepted this once and kept hashed from now on, on disk at once:
        // the save hashes every other clear entry too, so none stays readable in the file.
        // Should the save fail, the next good login tries again.
        if (ClassifyPasswordField(user.Password) == PasswordClear && HashPasswordField(user.Password))
            m_HashedUnsaved = 1;
        entry.Level = user.Level;
        m_Current = user;
        if (m_HashedUnsaved)
            Save();
        return 1;
    }
    entry.Level = 0;
    return 0;
}

void UserList::SetUnknown() {
    std::memset(&m_Current, 0, sizeof m_Current);
    CopyText(m_Current.Login, "UNKNOWN");
    CopyText(m_Current.Password, "UNKNOWN");
    m_Current.Level = 1;
}

const UserEntry& UserList::At(i32 index) const {
    if (index < 0 || index >= m_Contents.Count)
        return NoEntry;
    return m_Contents.Entries[index];
}

int LoadUserList() { return UserSession.Users.Load(); }
int SaveUserList() { return UserSession.Users.Save(); }
int AddUser(const UserEntry& entry) { return UserSession.Users.Add(entry); }
void DeleteUser(i32 index) { UserSession.Users.Delete(index); }
i32 UserCount() { return UserSession.Users.Count(); }
const UserEntry& UserAt(i32 index) { return UserSession.Users.At(index); }
const char* CurrentUserName() { return UserSession.Users.Current().Login; }
void SetUnknownUser() { UserSession.Users.SetUnknown(); }
int VerifyLogin(UserEntry& entry) { return UserSession.Users.Verify(entry); }
int HasEditRights() { return UserSession.EditRights != 0; }

int ShowLoginDialog() {
    INT_PTR result = DialogBoxParamA(TextModule(), MAKEINTRESOURCEA(IDD_LOGIN),
                                     AppWindows.MainWindowHandle, LoginDlgProc, 0);
    return result == 1;
}

INT_PTR CALLBACK LoginDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    static const int edits[] = {IDC_USER_LOGIN, IDC_USER_PASSWORD};
    switch (message) {
    case WM_INITDIALOG:
        InitLoginEdits(dialog, edits, 2);
        // A wait that an earlier dialog started still holds.
        if (RetryWaiting())
            HoldOkForRetry(dialog);
        return TRUE;
    case WM_TIMER:
        if (wParam != RetryTimer)
            return FALSE;
        OnRetryTimer(dialog);
        return TRUE;
    case WM_COMMAND:
        // A press that reaches the dialog while the OK button is off (the Enter key) waits too.
        if (LOWORD(wParam) == IDOK && RetryWaiting())
            return TRUE;
        return OnDialogCommand(dialog, wParam, OnLoginOk);
    }
    return FALSE;
}

INT_PTR CALLBACK AddUserDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    static const int edits[] = {IDC_USER_LOGIN, IDC_USER_PASSWORD, IDC_USER_CONFIRM};
    if (message == WM_INITDIALOG) {
        InitLoginEdits(dialog, edits, 3);
        CheckDlgButton(dialog, IDC_USER_OPERATOR, BST_CHECKED);
        CheckDlgButton(dialog, IDC_USER_ENGINEER, BST_UNCHECKED);
        return TRUE;
    }
    return message == WM_COMMAND && OnDialogCommand(dialog, wParam, OnAddUserOk);
}

void SetLoginClockForTest(LoginClockFunction clock) {
    LoginClock = clock ? clock : SystemTick;
    RefusedLogins = 0;
    RetryPending = 0;
}
