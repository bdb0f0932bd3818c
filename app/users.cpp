// The user list and its file, login verification with the service login, and the login and
// add-user dialogs that set the session's rights.
#include "app/users.h"

#include <cstdio>
#include <cstring>

#include "app/password_hash.h"
#include "app/program_dir.h"
#include "app/settings_store.h"
#include "resources/users_ids.h"

UserSessionRecord UserSession;

const char* const ServicePasswordSetting[2] = {"ServiceLogin2", "ServiceLogin3"};

namespace {

const char UserFileName[] = "Tvk.dat";
const char ServiceLoginName[] = "Qmark";
const int LoginTextChars = 254;

const UserEntry NoEntry = {};

void CopyText(char* to, const char* from) {
    size_t length = strnlen(from, UserTextSize - 1);
    std::memcpy(to, from, length);
    to[length] = 0;
}

int SameText(const char* a, const char* b) {
    return std::strncmp(a, b, UserTextSize) == 0;
}

// 1 when the password is the service password of the level's setting.
int IsServicePassword(int level, const char* password, char field[UserTextSize]) {
    u8 bytes[PasswordRecordSize];
    u32 size = sizeof bytes;
    PasswordHashRecord record;
    if (!ReadRegistryValue(ServicePasswordSetting[level - 2], bytes, &size) ||
        !DecodePasswordRecord(bytes, size, &record) || !CheckPasswordRecord(password, record))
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
    GetDlgItemTextA(dialog, id, text, LoginTextChars + 1);
}

void InitLoginEdits(HWND dialog, const int* ids, int count) {
    for (int i = 0; i < count; ++i)
        SendDlgItemMessageA(dialog, ids[i], EM_LIMITTEXT, LoginTextChars, 0);
}

void OnLoginOk(HWND dialog) {
    UserEntry entry = {};
    ReadEdit(dialog, IDC_USER_LOGIN, entry.Login);
    ReadEdit(dialog, IDC_USER_PASSWORD, entry.Password);
    int accepted = VerifyLogin(entry);
    SecureZeroMemory(entry.Password, sizeof entry.Password);
    if (!accepted) {
        ShowPasswordBox(dialog, IDS_PASSWORD_WRONG);
        SetDlgItemTextA(dialog, IDC_USER_PASSWORD, "");
        SetFocus(GetDlgItem(dialog, IDC_USER_PASSWORD));
        return;
    }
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
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return 0;
    int written = std::fwrite(image, 1, sizeof image, file) == sizeof image;
    return std::fclose(file) == 0 && written;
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
    added.Level = entry.Level;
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
        // An old clear entry is accepted this once and kept hashed from now on (should hashing
        // fail, the next save tries again).
        HashPasswordField(user.Password);
        entry.Level = user.Level;
        m_Current = user;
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
    if (message == WM_INITDIALOG) {
        InitLoginEdits(dialog, edits, 2);
        return TRUE;
    }
    return message == WM_COMMAND && OnDialogCommand(dialog, wParam, OnLoginOk);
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
