// Who sees which System Setup pages: the user of a station without passwords, and the two
// service logins; each sheet with exactly its pages, in order, and the Test page of its level.
#include <gtest/gtest.h>

#include "tests/e2e/setup_driver.h"

#include <prsht.h>
#include "tests/tools/service_provision.h"
#include "tests/tools/win/sim_control.h"

namespace {

const std::vector<std::string> kAllPages = {"Security", "Software", "Languages", "Calibration", "Test",
                                            "Airflow", "Profile", "Camera", "TC", "Temperature Calibrations",
                                            "Closed loop options"};

std::vector<std::string> FirstPages(size_t count) {
    return std::vector<std::string>(kAllPages.begin(), kAllPages.begin() + count);
}

struct Level {
    const char* Name;
    const char* Login;      // nullptr: no login at all
    const char* Password;
    size_t Pages;
    bool FullTestPanel;
};

class SetupAccess : public ::testing::TestWithParam<Level> {
protected:
    static void SetUpTestSuite() {
        primed_ = PrimeSettings("access_prime") && ProvisionServicePassword(2, "svc-two-22") &&
                  ProvisionServicePassword(3, "svc-three-333");
    }
    static bool primed_;
};
bool SetupAccess::primed_ = false;

TEST_P(SetupAccess, TheSheetShowsExactlyThePagesOfTheLevel) {
    ASSERT_TRUE(primed_);
    const Level& level = GetParam();
    DWORD operatorMode = level.Login ? 1 : 0;
    ASSERT_TRUE(WriteSetting("Operator", &operatorMode, sizeof operatorMode));
    TorvikProgram program(std::string("access_") + level.Name);
    if (level.Login) {
        // With a password required, the Security page cannot be left while the list is empty.
        ASSERT_TRUE(WriteUserList(program, "anna", "tulip7", 1));
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(LoginAs(program, level.Login, level.Password)) << DescribeBoxes(program.Pid());
    } else {
        ASSERT_TRUE(StartToHome(program)) << DescribeBoxes(program.Pid());
    }
    ASSERT_TRUE(SimOk(SimCommand(std::string("mark sheet ") + level.Name)));
    HWND sheet = OpenSystemSetup(program, 20000);
    ASSERT_NE(sheet, nullptr) << DescribeBoxes(program.Pid());
    EXPECT_EQ(SheetTabTitles(sheet, program.Pid()), FirstPages(level.Pages));

    if (level.Pages > 4) {
        HWND test = ShowSheetPage(sheet, 4);
        ASSERT_NE(test, nullptr);
        EXPECT_NE(GetDlgItem(test, 1197), nullptr) << "no reflow-head air flow";
        EXPECT_EQ(GetDlgItem(test, 1200) != nullptr, level.FullTestPanel) << "analog readings";
        EXPECT_EQ(GetDlgItem(test, 1212) != nullptr, level.FullTestPanel) << "head set point";
        EXPECT_EQ(GetDlgItem(test, 1226) != nullptr, level.FullTestPanel) << "camera power";
    }
    PressSheet(sheet, PSBTN_CANCEL);
    ASSERT_TRUE(WaitGone(sheet, 60000));
    // The loop download runs once the sheet has gone.
    ASSERT_TRUE(Settled(program.MainWindow(), 60000)) << "the work after the sheet did not end";
    // The Test page's visit alone re-runs the loop download: heaters off, tuning sent.
    std::vector<std::string> tuning = RequestsSince(std::string("sheet ") + level.Name, 9);
    EXPECT_EQ(tuning.size(), level.Pages > 4 ? 6u : 0u) << ::testing::PrintToString(tuning);
    ASSERT_TRUE(ExitFromMenu(program, 30000));
}

INSTANTIATE_TEST_SUITE_P(Levels, SetupAccess,
                         ::testing::Values(Level{"none", nullptr, nullptr, 3, false},
                                           Level{"service2", "Qmark", "svc-two-22", 5, false},
                                           Level{"service3", "Qmark", "svc-three-333", 11, true}),
                         [](const ::testing::TestParamInfo<Level>& info) { return std::string(info.param.Name); });

}  // namespace
