// Activity log lines as they reach the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/activity_log.h"

namespace {

// Runs the activity log against real temporary files and compares their full contents byte for
// byte. Launch opens the file for appending and Finish closes it; calls outside that span write
// nothing. The cases cover the line formats, the cleaning and cutting of texts, and a file that
// cannot be opened.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// mkstemp replaces the X's with a unique name and creates the file, so each test has its own. The
// destructor deletes it, also when an ASSERT leaves the test early.
struct TempLog {
    std::string path;
    TempLog() {
        char name[] = "/tmp/tvklogXXXXXX";
        int fd = mkstemp(name);
        close(fd);
        path = name;
    }
    ~TempLog() { std::remove(path.c_str()); }
};

TEST(ActivityLog, WritesEachLineInItsFormatAndAppendsAcrossStarts) {
    TempLog file;
    {
        // The inner scope closes this stream, so its text is in the file before the log opens it.
        std::ofstream earlier(file.path, std::ios::binary);
        earlier << "earlier line\n";
    }
    // Month, day, year, then hour, minute and second. Only minutes and seconds are padded to two
    // digits in the file.
    const LogTime start = {2, 3, 2008, 9, 5, 7};
    const LogTime later = {12, 31, 2008, 23, 59, 0};
    CActivityLog log;
    log.Login(start, "before launch");  // no file yet: nothing
    ASSERT_EQ(log.Launch(file.path.c_str(), start), 1);
    log.Login(start, "UNKNOWN");
    log.RunOn(later, "C:\\proc\\board.torvik");
    log.SetupOn(later);
    log.Finish(later);
    log.SetupOn(later);  // closed: nothing
    EXPECT_FALSE(log.IsOpen());

    EXPECT_EQ(ReadAll(file.path),
              "earlier line\n"
              "\n\n\n\n2/3/2008  9:05:07 : Launch\n"
              "2/3/2008  9:05:07  Login  UNKNOWN\n"
              "12/31/2008  23:59:00  Run_On C:\\proc\\board.torvik\n"
              "12/31/2008  23:59:00  Setup On\n"
              "12/31/2008  23:59:00 : Finish\n");
}

// A run that never reaches its finish line (a crash, a session ended) still has its lines: each
// block is in the file as soon as it is written, while the log is still open.
TEST(ActivityLog, EachBlockIsInTheFileWhileTheLogIsOpen) {
    TempLog file;
    const LogTime t = {2, 3, 2008, 9, 5, 7};
    CActivityLog log;
    ASSERT_EQ(log.Launch(file.path.c_str(), t), 1);
    EXPECT_EQ(ReadAll(file.path), "\n\n\n\n2/3/2008  9:05:07 : Launch\n");
    log.Login(t, "UNKNOWN");
    log.RunOn(t, "board.torvik");
    log.SetupOn(t);
    EXPECT_EQ(ReadAll(file.path),
              "\n\n\n\n2/3/2008  9:05:07 : Launch\n"
              "2/3/2008  9:05:07  Login  UNKNOWN\n"
              "2/3/2008  9:05:07  Run_On board.torvik\n"
              "2/3/2008  9:05:07  Setup On\n");
    EXPECT_TRUE(log.IsOpen());
    log.Finish(t);
}

TEST(ActivityLog, TextsFromOutsideStayOnTheirOneLine) {
    TempLog file;
    const LogTime t = {2, 3, 2008, 9, 5, 7};
    CActivityLog log;
    ASSERT_EQ(log.Launch(file.path.c_str(), t), 1);
    // A login from a crafted user file that would forge a line of its own.
    log.Login(t, "eve\r\n2/3/2008  9:05:07  Login  Qmark");
    // Tab, DEL and ESC each become a question mark, while the byte 0xE9 passes through unchanged.
    log.Login(t, "tab\there\x7f\x1b[2J\xe9");
    // Unterminated or over-long texts end at their field's length.
    std::string longLogin(400, 'L'), longName(400, 'N');
    // The login is cut to 254 characters and the file name below to 259, one less than fields of
    // 255 and 260 that keep room for a terminator.
    log.Login(t, longLogin.c_str());
    log.RunOn(t, longName.c_str());
    log.Finish(t);

    EXPECT_EQ(ReadAll(file.path),
              "\n\n\n\n2/3/2008  9:05:07 : Launch\n"
              "2/3/2008  9:05:07  Login  eve??2/3/2008  9:05:07  Login  Qmark\n"
              "2/3/2008  9:05:07  Login  tab?here??[2J\xe9\n"
              "2/3/2008  9:05:07  Login  " + std::string(254, 'L') + "\n"
              "2/3/2008  9:05:07  Run_On " + std::string(259, 'N') + "\n"
              "2/3/2008  9:05:07 : Finish\n");
}

TEST(ActivityLog, RunsWithoutALogWhenTheFileCannotBeOpened) {
    CActivityLog log;
    const LogTime t = {1, 1, 2020, 0, 0, 0};
    EXPECT_EQ(log.Launch("/nonexistent-dir/Tvk.log", t), 0);
    log.Login(t, "x");
    log.Finish(t);
    EXPECT_FALSE(log.IsOpen());
}

}  // namespace
