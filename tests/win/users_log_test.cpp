// The activity log as it lands in "Tvk.log" beside the program.
#include "tests/win/users_support.h"

#include "tests/tools/service_provision.h"

namespace {

// Exercises the activity log through its calls and checks the bytes that reach the file, whole
// where the clock is fixed and by fragments where it runs on local time. The log clock is shared
// state: a test installs a fixed function, and nullptr gives local time back to whatever runs
// next. Launch begins a run and Finish ends it, with login and event lines between. The login line
// takes the current user's name, so the user has to be settled before it is written.
LogTime FixedStart() { return {2, 3, 2008, 9, 5, 7}; }
LogTime FixedLater() { return {11, 24, 2009, 17, 30, 9}; }

TEST(ActivityLogFile, WritesTheBlockOfOneRunInTextModeAndAppends) {
    const std::string path = ProgramFile("Tvk.log");
    DeleteFileA(path.c_str());
    for (int run = 0; run < 2; ++run) {
        SetLogClock(FixedStart);
        LogLaunch();
        SetUnknownUser();
        LogLogin(CurrentUserName());
        SetLogClock(FixedLater);
        LogRunOn("C:\\Processes\\BGA 256.torvik");
        LogSetupOn();
        LogFinish();
        LogSetupOn();  // closed: nothing
    }
    SetLogClock(nullptr);
    // The hour is unpadded while minutes and seconds take two digits, so 9, 5, 7 reads 9:05:07.
    const std::string block =
        "\r\n\r\n\r\n\r\n2/3/2008  9:05:07 : Launch\r\n"
        "2/3/2008  9:05:07  Login  UNKNOWN\r\n"
        "11/24/2009  17:30:09  Run_On C:\\Processes\\BGA 256.torvik\r\n"
        "11/24/2009  17:30:09  Setup On\r\n"
        "11/24/2009  17:30:09 : Finish\r\n";
    std::vector<u8> file = ReadBytes(path);
    // Two blocks in a row show that the second launch kept the first run's text.
    EXPECT_EQ(std::string(file.begin(), file.end()), block + block);
    DeleteFileA(path.c_str());
}

TEST(ActivityLogFile, LogsTheLocalTimeWhenNoClockIsSet) {
    const std::string path = ProgramFile("Tvk.log");
    DeleteFileA(path.c_str());
    SYSTEMTIME before;
    GetLocalTime(&before);
    LogLaunch();
    LogFinish();
    std::vector<u8> file = ReadBytes(path);
    std::string text(file.begin(), file.end());
    char date[32];
    // Time passes between this reading and the log's own, so only the date is compared.
    std::snprintf(date, sizeof date, "%d/%d/%d  ", before.wMonth, before.wDay, before.wYear);
    EXPECT_EQ(text.rfind("\r\n\r\n\r\n\r\n", 0), 0u);
    EXPECT_NE(text.find(date), std::string::npos) << text;
    EXPECT_NE(text.find(" : Finish\r\n"), std::string::npos);
    DeleteFileA(path.c_str());
}

}  // namespace

namespace {

// The log of one start at FixedStart with the logged-in user's login line, as the file holds it.
std::string LoginBlock() {
    const std::string path = ProgramFile("Tvk.log");
    DeleteFileA(path.c_str());
    SetLogClock(FixedStart);
    LogLaunch();
    LogLogin(CurrentUserName());
    LogFinish();
    SetLogClock(nullptr);
    std::vector<u8> file = ReadBytes(path);
    // A fatal ASSERT would not compile in a function that returns a string.
    EXPECT_FALSE(file.empty()) << "no log written";
    DeleteFileA(path.c_str());
    return std::string(file.begin(), file.end());
}

TEST_F(UsersTest, LoginLineNamesTheServiceLoginAndNoPassword) {
    ASSERT_EQ(ProvisionServicePassword(3, "7731905"), 1);
    UserEntry e = Entry("Qmark", "7731905");
    ASSERT_EQ(VerifyLogin(e), 1);
    std::string text = LoginBlock();
    EXPECT_NE(text.find("\r\n2/3/2008  9:05:07  Login  Qmark\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("7731905"), std::string::npos);
}

TEST_F(UsersTest, ALoginNameWithLineBreaksWritesOneLogLine) {
    // A crafted user file whose login would forge a second login line.
    const char forged[] = "eve\r\n2/3/2008  9:05:07  Login  Qmark";
    WriteBytes(ProgramFile("Tvk.dat"), ClearUserFile({Entry(forged, "pw", 0)}));
    // SetUp loaded an empty list, so the new file counts only after this reload.
    LoadUserList();
    UserEntry e = Entry(forged, "pw");
    ASSERT_EQ(VerifyLogin(e), 1);
    // CR and LF each turn into a question mark, hence the two after eve.
    EXPECT_EQ(LoginBlock(),
              "\r\n\r\n\r\n\r\n2/3/2008  9:05:07 : Launch\r\n"
              "2/3/2008  9:05:07  Login  eve??2/3/2008  9:05:07  Login  Qmark\r\n"
              "2/3/2008  9:05:07 : Finish\r\n");
}

}  // namespace
