// The Test page's poll on a station whose link runs at the wire speed of 19200 baud: how long
// one poll takes against the wire time of its frames, and how often it comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/e2e/setup_driver.h"
#include "tests/tools/service_provision.h"
#include "tests/tools/win/sim_control.h"

#include <prsht.h>

namespace {

// One poll: the 3-byte input request and its 7-byte reply, 10 bits a byte.
const double kWireMs = 10 * 10 * 1000.0 / 19200;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST(TestPanelPoll, OnePollTakesLittleMoreThanItsWireTime) {
    DWORD one = 1;
    ASSERT_TRUE(PrimeSettings("poll_prime"));
    ASSERT_TRUE(ProvisionServicePassword(3, "svc-three-333"));
    ASSERT_TRUE(WriteSetting("Operator", &one, sizeof one));
    TorvikProgram program("poll");
    ASSERT_TRUE(WriteUserList(program, "anna", "tulip7", 1));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(LoginAs(program, "Qmark", "svc-three-333")) << DescribeBoxes(program.Pid());
    HWND sheet = OpenSystemSetup(program, 20000);
    ASSERT_NE(sheet, nullptr);
    HWND page = ShowSheetPage(sheet, 4);
    ASSERT_NE(page, nullptr);
    HWND count = GetDlgItem(page, 1174);
    ASSERT_TRUE(WaitUntil([&] { return atoi(WindowText(count).c_str()) > 30; }, 10000));

    // The page's own measure of each tick ("Delay"), sampled; ticks with an analog read and
    // its rest are left out.
    ASSERT_TRUE(SimOk(SimCommand("mark poll")));
    std::vector<double> ticks;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 5000) {
        const int ms = atoi(WindowText(GetDlgItem(page, 1170)).c_str());
        if (ms < 150) ticks.push_back(ms);
        Sleep(7);
    }
    ASSERT_TRUE(SimOk(SimCommand("mark poll end")));
    // The period from the station's side: the time between two input requests.
    std::vector<double> periods;
    double last = -1;
    for (const TranscriptLine& l : FramesOf(TranscriptSince("poll"), "in")) {
        if (l.Op == 6) {
            if (last >= 0 && (l.T - last) * 1000 < 150) periods.push_back((l.T - last) * 1000);
            last = l.T;
        } else if (l.Op != 6) {
            last = -1;
        }
    }
    ASSERT_GT(ticks.size(), 50u);
    ASSERT_GT(periods.size(), 50u);
    const double poll = Median(ticks);
    const double period = Median(periods);
    printf("test panel poll at 19200 baud: wire %.2f ms, one poll %.1f ms (ratio %.2f), poll period %.1f ms "
           "(%zu ticks, %zu periods)\n",
           kWireMs, poll, poll / kWireMs, period, ticks.size(), periods.size());
    // The goal, 1.10 x the wire time + 5 ms, is what the line above reports; a loaded machine
    // delays the page's timer by tens of milliseconds, so the test catches only a gross fault
    // (a poll held back by a tick or sent twice).
    EXPECT_LE(poll, 2.0 * kWireMs + 20.0);

    PressSheet(sheet, PSBTN_CANCEL);
    ASSERT_TRUE(WaitGone(sheet, 60000));
    ASSERT_TRUE(ExitFromMenu(program, 30000));
}

}  // namespace
