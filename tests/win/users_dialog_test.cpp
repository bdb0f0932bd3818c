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

// The login dialog's clock, moved by the tests alone.
std::atomic<u32> FakeTick{0};
u32 FakeNow() { return FakeTick; }

// Each test's login dialog starts with no refusals behind it, on a clock of its own.
class LoginDialogTest : public UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        FakeTick = 0xFFFFF000u;  // close to the tick count's wrap, which must not end a wait
        SetLoginClockForTest(FakeNow);
    }
    void TearDown() override {
        SetLoginClockForTest(nullptr);
        UsersTest::TearDown();
    }
};

// Lets the dialog look at its clock now, as its poll timer does.
void PollClock(HWND dialog) { SendMessageA(dialog, WM_TIMER, 1, 0); }

bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0; }

// The refusal's box is gone once its OK was pressed; the dialog then turns its own OK off.
bool WaitOkOff(HWND dialog) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < WaitMs; Sleep(10))
        if (!OkEnabled(dialog))
            return true;
    return false;
}

// Moves the clock past the wait after a refusal; false when OK came back before its time.
bool SitOutWait(HWND dialog, u32 waitMs) {
    if (!WaitOkOff(dialog))
        return false;
    FakeTick += waitMs - 1;
    PollClock(dialog);
    if (OkEnabled(dialog))
        return false;
    FakeTick += 1;
    PollClock(dialog);
    return OkEnabled(dialog);
}

TEST_F(LoginDialogTest, RefusesAWrongPasswordThenAcceptsAnOperator) {
    ASSERT_EQ(AddUser(Entry("op", "Secret1", 0)), 1);
    UserSession.AccessLevel = 1;
    Box wrong, otherCase;
    std::string passwordAfterRefusal;
    INT_PTR result = RunDriven("Login", ShowLoginDialog, [&](HWND dialog) {
        Submit(dialog, "op", "secret2");
        wrong = Refusal(dialog);
        passwordAfterRefusal = TextOf(GetDlgItem(dialog, IDC_USER_PASSWORD));
        EXPECT_TRUE(SitOutWait(dialog, 1000));
        Submit(dialog, "OP", "Secret1");
        otherCase = Refusal(dialog);
        EXPECT_TRUE(SitOutWait(dialog, 2000));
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

TEST_F(LoginDialogTest, EachRefusalWaitsLongerUpToHalfAMinuteAndAGoodLoginResets) {
    ASSERT_EQ(AddUser(Entry("op", "Secret1", 0)), 1);
    const u32 waits[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    std::vector<std::string> failures;
    INT_PTR result = RunDriven("Login", ShowLoginDialog, [&](HWND dialog) {
        for (u32 wait : waits) {
            Submit(dialog, "op", "guess");
            if (Refusal(dialog).text != WrongText)
                return failures.push_back("no refusal box");
            // The wait runs from the box's closing: OK is off, and the Enter key's command
            // that comes anyway is not taken (no box holds up the call).
            if (!WaitOkOff(dialog))
                failures.push_back("OK on after the refusal before a wait of " + std::to_string(wait));
            DWORD_PTR ignored;
            if (!SendMessageTimeoutA(dialog, WM_COMMAND, IDOK, 0, SMTO_NORMAL, 3000, &ignored))
                return failures.push_back("a try taken during the wait");
            if (!SitOutWait(dialog, wait))
                failures.push_back("wait of " + std::to_string(wait) + " ms not kept");
        }
        Submit(dialog, "op", "Secret1");
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    EXPECT_EQ(result, 1);

    // After the good login the next refusal waits the first wait again; Cancel works meanwhile.
    bool reset = false, offDuringWait = false;
    INT_PTR cancelled = RunDriven("Login", ShowLoginDialog, [&](HWND dialog) {
        Submit(dialog, "op", "guess");
        Refusal(dialog);
        offDuringWait = WaitOkOff(dialog);
        reset = SitOutWait(dialog, 1000);
        Submit(dialog, "op", "guess");
        Refusal(dialog);
        Press(dialog, IDCANCEL);
    });
    EXPECT_TRUE(offDuringWait);
    EXPECT_TRUE(reset);
    EXPECT_EQ(cancelled, 0);

    // A dialog opened during a wait keeps it.
    bool heldAtOpen = false, freed = false;
    RunDriven("Login", ShowLoginDialog, [&](HWND dialog) {
        heldAtOpen = !OkEnabled(dialog);
        FakeTick += 2000;
        PollClock(dialog);
        freed = OkEnabled(dialog);
        Press(dialog, IDCANCEL);
    });
    EXPECT_TRUE(heldAtOpen);
    EXPECT_TRUE(freed);
}

TEST_F(LoginDialogTest, GivesServiceAndEngineerRightsAndCancelGivesNone) {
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
