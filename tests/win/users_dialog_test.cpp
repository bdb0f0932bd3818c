// The login and add-user dialogs driven as an operator would: typing, OK, the refusal box.
#include "tests/win/users_support.h"

#include <atomic>
#include <functional>
#include <thread>

#include "resources/users_ids.h"
#include "tests/tools/service_provision.h"

namespace {

const DWORD WaitMs = 10000;

struct Found {
    const char* title;
    HWND owner;
    HWND window;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    Found* f = reinterpret_cast<Found*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[64] = "", title[128] = "";
    GetClassNameA(window, cls, sizeof cls);
    GetWindowTextA(window, title, sizeof title);
    if (pid == GetCurrentProcessId() && IsWindowVisible(window) && !std::strcmp(cls, "#32770") &&
        !std::strcmp(title, f->title) && (!f->owner || GetWindow(window, GW_OWNER) == f->owner)) {
        f->window = window;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog of this process with the title (and owner), or 0 after the bound.
HWND WaitForDialog(const char* title, HWND owner = nullptr) {
    Found f = {title, owner, nullptr};
    for (DWORD start = GetTickCount(); GetTickCount() - start < WaitMs; Sleep(20)) {
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&f));
        if (f.window)
            return f.window;
    }
    return nullptr;
}

std::string TextOf(HWND window) {
    char text[512] = "";
    SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

void Type(HWND dialog, int id, const char* text) {
    SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void Press(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Types the fields given (nullptr leaves a field as it is) and presses OK.
void Submit(HWND dialog, const char* login, const char* password, const char* confirm = nullptr) {
    const struct {
        int id;
        const char* text;
    } fields[] = {{IDC_USER_LOGIN, login}, {IDC_USER_PASSWORD, password}, {IDC_USER_CONFIRM, confirm}};
    for (const auto& field : fields)
        if (field.text)
            Type(dialog, field.id, field.text);
    Press(dialog, IDOK);
}

bool WaitGone(HWND window) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < WaitMs; Sleep(20))
        if (!IsWindow(window) || !IsWindowVisible(window))
            return true;
    return false;
}

// What the operator saw in one refusal box; the box is dismissed with its OK.
struct Box {
    std::string caption, text;
    bool stopIcon = false;
};

Box Refusal(HWND owner) {
    Box box;
    HWND window = WaitForDialog("Password", owner);
    if (!window)
        return box;
    box.caption = TextOf(window);
    box.text = TextOf(GetDlgItem(window, 0xFFFF));
    HICON shown = reinterpret_cast<HICON>(
        SendDlgItemMessageA(window, 0x440, STM_GETICON, 0, 0));
    box.stopIcon = shown && shown == LoadIconA(nullptr, IDI_HAND);
    Press(window, IDOK);
    WaitGone(window);
    return box;
}

BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (!std::strcmp(cls, "#32770"))
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

// Runs a modal dialog on this thread while the script drives it from another. Whatever the
// script leaves open (a dialog it never found, a box it did not expect) is cancelled after the
// bound, so a lost script fails the test instead of hanging it.
INT_PTR RunDriven(const char* title, const std::function<INT_PTR()>& show,
                  const std::function<void(HWND)>& script) {
    std::atomic<bool> shown{false};
    DWORD thread = GetCurrentThreadId();
    std::thread driver([&] {
        if (HWND dialog = WaitForDialog(title))
            script(dialog);
        for (DWORD start = GetTickCount(); !shown; Sleep(20))
            if (GetTickCount() - start > WaitMs)
                EnumThreadWindows(thread, CancelDialog, 0);
    });
    INT_PTR result = show();
    shown = true;
    driver.join();
    return result;
}

INT_PTR ShowAddUser() {
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ADD_USER), nullptr,
                           AddUserDlgProc, 0);
}

const char WrongText[] = "The password entered is not correct.  Try again.";
const char RefusedText[] = "Login and Password are not correct!";

TEST_F(UsersTest, LoginDialogRefusesAWrongPasswordThenAcceptsAnOperator) {
    ASSERT_EQ(AddUser(Entry("op", "Secret1", 0)), 1);
    UserSession.AccessLevel = 1;
    Box wrong, otherCase;
    std::string passwordAfterRefusal;
    INT_PTR result = RunDriven("Login", ShowLoginDialog, [&](HWND dialog) {
        Submit(dialog, "op", "secret2");
        wrong = Refusal(dialog);
        passwordAfterRefusal = TextOf(GetDlgItem(dialog, IDC_USER_PASSWORD));
        Submit(dialog, "OP", "Secret1");
        otherCase = Refusal(dialog);
        Submit(dialog, "op", "Secret1");
    });
    EXPECT_EQ(wrong.caption, "Password");
    EXPECT_EQ(wrong.text, WrongText);
    EXPECT_TRUE(wrong.stopIcon);
    EXPECT_EQ(passwordAfterRefusal, "");
    EXPECT_EQ(otherCase.text, WrongText);
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(CurrentUserName(), "op");
    EXPECT_EQ(UserSession.OperatorOnly, 1u);
    EXPECT_EQ(UserSession.EditRights, 0u);
    EXPECT_EQ(UserSession.AccessLevel, 1u) << "an operator login leaves the access level";
}

TEST_F(UsersTest, LoginDialogGivesServiceAndEngineerRightsAndCancelGivesNone) {
    ASSERT_EQ(ProvisionServicePassword(3, "7731905"), 1);
    ASSERT_EQ(AddUser(Entry("eng", "Bench-2", 1)), 1);
    struct Case {
        const char* login;
        const char* password;
        u32 accessLevel;
    };
    for (const Case& c : {Case{"Qmark", "7731905", 2}, Case{"eng", "Bench-2", 0}}) {
        SCOPED_TRACE(c.login);
        UserSession.OperatorOnly = 1;
        UserSession.EditRights = 0;
        UserSession.AccessLevel = 9;
        INT_PTR result = RunDriven("Login", ShowLoginDialog, [&](HWND dialog) {
            Submit(dialog, c.login, c.password);
        });
        EXPECT_EQ(result, 1);
        EXPECT_STREQ(CurrentUserName(), c.login);
        EXPECT_EQ(UserSession.OperatorOnly, 0u);
        EXPECT_EQ(UserSession.EditRights, 1u);
        EXPECT_EQ(HasEditRights(), 1);
        EXPECT_EQ(UserSession.AccessLevel, c.accessLevel);
    }
    UserSession.EditRights = 0;
    INT_PTR cancelled = RunDriven("Login", ShowLoginDialog, [](HWND dialog) {
        Type(dialog, IDC_USER_LOGIN, "eng");
        Type(dialog, IDC_USER_PASSWORD, "Bench-2");
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(UserSession.EditRights, 0u);
}

TEST_F(UsersTest, AddUserDialogChecksConfirmationAndRefusesAnExistingLogin) {
    ASSERT_EQ(AddUser(Entry("taken", "pw", 0)), 1);
    Box differs, empty, exists;
    bool operatorFirst = false, engineerFirst = true;
    INT_PTR result = RunDriven("Login and Passworg change", ShowAddUser, [&](HWND dialog) {
        operatorFirst = IsDlgButtonChecked(dialog, IDC_USER_OPERATOR) == BST_CHECKED;
        engineerFirst = IsDlgButtonChecked(dialog, IDC_USER_ENGINEER) == BST_CHECKED;
        Submit(dialog, "newbie", "Tulip-9", "Tulip-8");
        differs = Refusal(dialog);
        Submit(dialog, nullptr, "", "");
        empty = Refusal(dialog);
        Submit(dialog, "taken", "Tulip-9", "Tulip-9");
        exists = Refusal(dialog);
        Type(dialog, IDC_USER_LOGIN, "newbie");
        SendDlgItemMessageA(dialog, IDC_USER_ENGINEER, BM_CLICK, 0, 0);
        Press(dialog, IDOK);
    });
    EXPECT_TRUE(operatorFirst);
    EXPECT_FALSE(engineerFirst);
    EXPECT_EQ(differs.text, WrongText);
    EXPECT_EQ(differs.caption, "Password");
    EXPECT_EQ(empty.text, WrongText);
    EXPECT_EQ(exists.text, RefusedText);
    EXPECT_EQ(exists.caption, "Password");
    EXPECT_TRUE(exists.stopIcon);
    EXPECT_EQ(result, 1);

    // Added as an engineer and saved at once.
    std::vector<u8> file = ReadBytes(ProgramFile("Tvk.dat"));
    ASSERT_EQ(file.size(), 10328u);
    EXPECT_EQ(file[4], 2);
    EXPECT_FALSE(Contains(file, "Tulip-9"));
    LoadUserList();
    ASSERT_EQ(UserCount(), 2);
    EXPECT_STREQ(UserAt(1).Login, "newbie");
    EXPECT_EQ(UserAt(1).Level, 1);
}

TEST_F(UsersTest, AddUserDialogRefusesATwentyFirstUser) {
    std::vector<UserEntry> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(Entry(("u" + std::to_string(i)).c_str(), "pw"));
    WriteBytes(ProgramFile("Tvk.dat"), ClearUserFile(twenty));
    LoadUserList();
    Box full;
    INT_PTR result = RunDriven("Login and Passworg change", ShowAddUser, [&](HWND dialog) {
        Submit(dialog, "u20", "pw", "pw");
        full = Refusal(dialog);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(full.text, RefusedText);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(UserCount(), 20);
    EXPECT_EQ(ReadBytes(ProgramFile("Tvk.dat")), ClearUserFile(twenty)) << "file untouched";
}

}  // namespace
