// The login at start-up, as a station set to ask for one shows it: a refused password and the
// wait after it, a login that hashes an old clear user list and reaches the home screen, no
// rights before the login, and a cancelled login that ends the program.
#include <gtest/gtest.h>

#include <cstring>

#include "base/types.h"
#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

const char kWrongPassword[] = "The password entered is not correct.  Try again.";
const int kLoginEdit = 1277;
const int kPasswordEdit = 1278;

class Login : public ::testing::Test {
protected:
    // A first run writes the default settings; then the station asks for a login.
    static void SetUpTestSuite() {
        ForgetSettings();
        primed_ = RunOnceToHomeScreen("login_prime");
        u32 one = 1;
        primed_ = primed_ && WriteSetting("Operator", &one, sizeof one);
    }
    void SetUp() override { ASSERT_TRUE(primed_) << "the first run did not reach the home screen"; }

    // Starts the program with the user list beside it and waits for dialog 148.
    void StartToLoginDialog(TorvikProgram& program, UiBox* dialog) {
        ASSERT_TRUE(WriteWholeFile(program.FilePath("Tvk.dat"), UserFileWithEngineer("anna", "tulip7")));
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForBox("Login", nullptr, 30000, dialog)) << "no login dialog";
        ASSERT_NE(GetDlgItem(dialog->Handle, kLoginEdit), nullptr);
        ASSERT_NE(GetDlgItem(dialog->Handle, kPasswordEdit), nullptr);
    }

    static bool primed_;
};
bool Login::primed_ = false;

TEST_F(Login, WrongPasswordIsRefusedThenTheRightOneReachesTheHomeScreen) {
    ASSERT_TRUE(SimOk(SimCommand("mark login")));
    TorvikProgram program("login_ok");
    UiBox dialog;
    ASSERT_NO_FATAL_FAILURE(StartToLoginDialog(program, &dialog));
    HWND login = GetDlgItem(dialog.Handle, kLoginEdit);
    HWND password = GetDlgItem(dialog.Handle, kPasswordEdit);

    // Nothing is sent to the station before somebody has logged in.
    EXPECT_TRUE(FramesOf(TranscriptSince("login"), "in").empty());

    TypeInto(login, "anna");
    TypeInto(password, "Tulip7");  // the case counts
    Click(dialog.Handle, IDOK);
    UiBox refused;
    ASSERT_TRUE(program.WaitForBox("Password", kWrongPassword, 10000, &refused));
    Click(refused.Handle, IDOK);
    // The dialog stays, its password cleared for the next try, which it takes only after the
    // first wait (a second).
    ASSERT_TRUE(WaitUntil([&] { return OpenBoxes(program.Pid()).size() == 1; }, 5000));
    EXPECT_TRUE(IsWindowVisible(dialog.Handle));
    EXPECT_TRUE(WaitUntil([&] { return WindowText(password).empty(); }, 5000));
    EXPECT_EQ(WindowText(login), "anna");
    HWND ok = GetDlgItem(dialog.Handle, IDOK);
    DWORD boxGone = GetTickCount();
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(ok); }, 5000)) << "OK stayed on";
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(ok) != 0; }, 10000)) << "OK never came back";
    DWORD waited = GetTickCount() - boxGone;
    EXPECT_GE(waited, 900u);
    EXPECT_LT(waited, 5000u);
    const std::string clearList = ReadWholeFile(program.FilePath("Tvk.dat"));
    EXPECT_NE(clearList.find("tulip7"), std::string::npos) << "a refused login writes nothing";

    TypeInto(password, "tulip7");
    Click(dialog.Handle, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog.Handle); }, 10000)) << "login not accepted";
    // The old clear list is hashed on disk by the first good login, its size and logins kept.
    std::string list = ReadWholeFile(program.FilePath("Tvk.dat"));
    EXPECT_EQ(list.size(), 10328u);
    EXPECT_EQ(list.find("tulip7"), std::string::npos);
    EXPECT_EQ(list.compare(0, 8 + 255, clearList, 0, 8 + 255), 0) << "header or login changed";
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(60000, &box)) << "no home screen within 60 s";
    ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;

    std::string log = ReadWholeFile(program.FilePath("Tvk.log"));
    EXPECT_NE(log.find("  Login  anna\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("UNKNOWN"), std::string::npos) << log;
    EXPECT_FALSE(FramesOf(TranscriptSince("login"), "in").empty());

    ASSERT_TRUE(ExitFromMenu(program, 15000));
    EXPECT_EQ(CountOf(ReadWholeFile(program.FilePath("Tvk.log")), " : Finish\r\n"), 1u);
}

TEST_F(Login, CommandsBeforeTheLoginFindNoRights) {
    ASSERT_TRUE(SimOk(SimCommand("mark early")));
    TorvikProgram program("login_early");
    UiBox dialog;
    ASSERT_NO_FATAL_FAILURE(StartToLoginDialog(program, &dialog));
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    // What typed-ahead keys and menu picks turn into, queued while the login is open: Process
    // Setup from the menu and its home button, System Setup, Print Instructions. The login's
    // own OK is queued behind them, so all of them run before the login has ended.
    for (WPARAM command : {40053, 1001, 40038, 1002, 40030})
        ASSERT_TRUE(PostMessageA(main, WM_COMMAND, command, 0));
    TypeInto(GetDlgItem(dialog.Handle, kLoginEdit), "anna");
    TypeInto(GetDlgItem(dialog.Handle, kPasswordEdit), "tulip7");
    Click(dialog.Handle, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog.Handle); }, 10000)) << "login not accepted";
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(60000, &box)) << "no home screen within 60 s";
    ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;

    std::string log = ReadWholeFile(program.FilePath("Tvk.log"));
    EXPECT_NE(log.find("  Login  anna\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Setup On"), std::string::npos) << "Process Setup ran before the login:\n" << log;
    ASSERT_TRUE(ExitFromMenu(program, 15000));
}

TEST_F(Login, CancelEndsTheProgramWithoutFinish) {
    ASSERT_TRUE(SimOk(SimCommand("mark cancel")));
    TorvikProgram program("login_cancel");
    UiBox dialog;
    ASSERT_NO_FATAL_FAILURE(StartToLoginDialog(program, &dialog));
    Click(dialog.Handle, IDCANCEL);
    DWORD code = 1;
    ASSERT_TRUE(program.WaitForExit(15000, &code)) << "the program did not end after Cancel";

    std::string log = ReadWholeFile(program.FilePath("Tvk.log"));
    EXPECT_NE(log.find(" : Launch\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Login"), std::string::npos) << log;
    EXPECT_EQ(log.find("Finish"), std::string::npos) << log;
    EXPECT_TRUE(FramesOf(TranscriptSince("cancel"), "in").empty());
}

}  // namespace
