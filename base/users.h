// Users and login: the user list "Tvk.dat", the login dialog, the add-user dialog, the
// service login and the rights a login gives.
#pragma once

#include <windows.h>

#include "base/activity_log.h"
#include "base/app_state.h"
#include "base/user_file.h"

// The list of logins and the logged-in user. Passwords are kept hashed; an old clear entry is
// accepted and hashed in memory, and nothing is ever written in the clear.
class UserList {
public:
    int Load();
    int Save();
    int Add(const UserEntry& entry);
    void Delete(i32 index);
    int Verify(UserEntry& entry);
    void SetUnknown();
    i32 Count() const { return m_Contents.Count; }
    const UserEntry& At(i32 index) const;
    const UserEntry& Current() const { return m_Current; }

private:
    UserFileContents m_Contents = {};
    UserEntry m_Current = {};
    int m_HashedUnsaved = 0;   // an old clear entry is hashed in memory but not yet on disk
};

struct UserSessionRecord {
    u32 EditRights;     // 1: Process Setup, System Setup, instruction printing, zone edits
    u32 OperatorOnly;   // 1 after a level 0 login: start-up opens Process Run directly
    u32 AccessLevel;    // login level - 1 for levels 1..3; 0 without a login
    UserList Users;
    CActivityLog ActivityLog;
};
extern UserSessionRecord UserSession;

// Settings that hold the hashed service passwords of levels 2 and 3 (password records of
// PasswordRecordSize bytes, written at installation); without them the service login accepts
// nothing.
extern const char* const ServicePasswordSetting[2];

int LoadUserList();
int SaveUserList();
int AddUser(const UserEntry& entry);
void DeleteUser(i32 index);
i32 UserCount();
const UserEntry& UserAt(i32 index);
const char* CurrentUserName();
void SetUnknownUser();
int VerifyLogin(UserEntry& entry);
int HasEditRights();
int ShowLoginDialog();
INT_PTR CALLBACK LoginDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AddUserDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Where the login dialog reads the time for its waits after refused logins (milliseconds, as
// GetTickCount); nullptr restores the system's. Either way the refusals so far are forgotten.
typedef u32 (*LoginClockFunction)();
void SetLoginClockForTest(LoginClockFunction clock);
