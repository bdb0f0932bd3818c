// A controller port that hangs up: writes fail, and the reader thread must neither spin on
// its failing port nor stop the program from reporting.
#include <atomic>

#include "tests/win/link_fixture.h"

namespace {

class HangupTest : public StationTest {};

ULONGLONG ProcessCpuMs() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto ticks = [](const FILETIME& f) { return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return (ticks(kernel) + ticks(user)) / 10000;
}

TEST_F(HangupTest, ReaderWaitsOnAHungUpPortAndTheFailedWriteIsReportedAfterBothTries) {
    u32 in = 0;
    ASSERT_EQ(ReadDigitalInput(1, &in), 0u);
    ASSERT_TRUE(SimOk(SimCommand("fault hangup")));
    Sleep(300);

    // The reader thread keeps reading the dead port: a read that fails pauses before the next,
    // so its cost stays small and never becomes a loop that spins on the failing read.
    ULONGLONG cpu0 = ProcessCpuMs();
    DWORD wall0 = GetTickCount();
    Sleep(2000);
    double share = static_cast<double>(ProcessCpuMs() - cpu0) / (GetTickCount() - wall0);
    EXPECT_LT(share, 0.10) << "process CPU share while idle on a hung-up port";

    gMutexFreeAtBox = -1;
    SetBoxObserver(NoteWhetherLinkIsFree);
    DWORD start = GetTickCount();
    cpu0 = ProcessCpuMs();
    EXPECT_EQ(ReadDigitalInput(1, &in), 101u);
    DWORD took = GetTickCount() - start;
    // While replies are awaited the reader's reads of the dead port fail at once; they must not
    // become a spin either.
    share = static_cast<double>(ProcessCpuMs() - cpu0) / took;
    EXPECT_LT(share, 0.10) << "process CPU share while awaiting replies on a hung-up port";
    // Both tries ran (two time-outs and the pause) before any box.
    EXPECT_GE(took, 5950u);
    SetBoxObserver(nullptr);
    // The write failure is the first report and the one shown; the command's own (2,1) is
    // silent behind it.
    ExpectFatalClose(CommsText(36));
    EXPECT_EQ(gMutexFreeAtBox.load(), 1);
}

}  // namespace
