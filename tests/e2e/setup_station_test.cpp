// The station parameter, Camera and calibration-choice pages at full access: values shown from
// the hardware record, changed with Apply, OK and Cancel, and what reaches the registry, the
// controller's copy of the record and the loops afterwards; the calibration a page asks for.
#include <gtest/gtest.h>

#include "tests/e2e/screen_checks.h"
#include "tests/e2e/setup_driver.h"
#include "tests/tools/service_provision.h"
#include "tests/tools/win/sim_control.h"

#include <prsht.h>

namespace {

enum { kSecurity = 0, kCalibration = 3, kAirflow = 5, kProfile = 6, kCamera = 7, kTc = 8, kTempCal = 9, kClosedLoop = 10 };

std::string Label(HWND page, int id) { return WindowText(GetDlgItem(page, id)); }

// A click on a page's radio, handled before the next page is shown.
void ClickRadio(HWND page, int id) {
    SendMessageTimeoutA(GetDlgItem(page, id), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, nullptr);
}

class Station : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DWORD one = 1;
        primed_ = PrimeSettings("station_prime") && ProvisionServicePassword(3, "svc-three-333") &&
                  WriteSetting("Operator", &one, sizeof one);
    }
    void SetUp() override {
        ASSERT_TRUE(primed_);
        ASSERT_TRUE(WriteUserList(program_, "anna", "tulip7", 1));
        ASSERT_TRUE(program_.Start());
        ASSERT_TRUE(LoginAs(program_, "Qmark", "svc-three-333")) << DescribeBoxes(program_.Pid());
    }
    HWND Open() { return OpenSystemSetup(program_, 20000); }
    void Close(HWND sheet, int button) {
        PressSheet(sheet, button);
        ASSERT_TRUE(WaitGone(sheet, 60000)) << DescribeBoxes(program_.Pid());
        // What follows the sheet (saving, the loop download) runs once it has gone.
        ASSERT_TRUE(Settled(program_.MainWindow(), 60000)) << "the work after the sheet did not end";
    }
    // The record in the registry and in the controller, which must agree.
    std::string Record() {
        std::string registry = SettingHex("Hardware");
        EXPECT_EQ(SimCommand("get hw"), "ok " + registry);
        return registry;
    }

    TorvikProgram program_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    static bool primed_;
};
bool Station::primed_ = false;

TEST_F(Station, ParameterPagesShowTheRecordAndSaveItAfterTheSheet) {
    const std::string original = HexBytes(std::string(reinterpret_cast<const char*>(kSetupHardware), 32));

    // Looking only at the general pages and pressing OK saves and downloads nothing.
    ASSERT_TRUE(SimOk(SimCommand("mark general only")));
    HWND sheet = Open();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(ShowSheetPage(sheet, 1), nullptr);
    Close(sheet, PSBTN_OK);
    EXPECT_TRUE(RequestsSince("general only", 19).empty());
    EXPECT_TRUE(RequestsSince("general only", 9).empty());

    // The pages show the record; moving nothing and pressing OK stores the same record, saved
    // and downloaded after the sheet.
    ASSERT_TRUE(SimOk(SimCommand("mark look")));
    sheet = Open();
    ASSERT_NE(sheet, nullptr);
    HWND airflow = ShowSheetPage(sheet, kAirflow);
    ASSERT_NE(airflow, nullptr);
    EXPECT_EQ(TrackbarPos(airflow, 1131), 57);
    EXPECT_EQ(Label(airflow, 1130), "57");
    EXPECT_EQ(Label(airflow, 1124), "40");
    EXPECT_EQ(Label(airflow, 1141), "70");
    EXPECT_EQ(TrackbarPos(airflow, 1235), 50);
    EXPECT_EQ(Label(airflow, 1234), "500.00");
    HWND tc = ShowSheetPage(sheet, kTc);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(TrackbarPos(tc, 1164), 7);
    EXPECT_EQ(Label(tc, 1165), "0.7");
    HWND loops = ShowSheetPage(sheet, kClosedLoop);
    ASSERT_NE(loops, nullptr);
    EXPECT_EQ(Label(loops, 1106), "2.5");
    EXPECT_EQ(Label(loops, 1120), "0.35");
    EXPECT_EQ(Label(loops, 1133), "0.5");
    EXPECT_EQ(Label(loops, 1137), "0.20");
    Close(sheet, PSBTN_OK);
    EXPECT_EQ(Record(), original);
    EXPECT_EQ(RequestsSince("look", 19).size(), 1u);
    EXPECT_EQ(RequestsSince("look", 9),
              (std::vector<std::string>{"loop tuning: loop 2 mode 1 gain 0.500 integration 0.200",
                                        "loop tuning: loop 4 mode 1 gain 0.400 integration 0.100",
                                        "loop tuning: loop 3 mode 1 gain 2.500 integration 0.350"}));

    // Apply, then Cancel: what was applied stays, and is saved when the sheet closes. A value
    // applied on one page shows on another page that reads it.
    ASSERT_TRUE(SimOk(SimCommand("mark apply")));
    sheet = Open();
    ASSERT_NE(sheet, nullptr);
    tc = ShowSheetPage(sheet, kTc);
    ASSERT_TRUE(DragTrackbar(tc, 1164, -25));
    EXPECT_EQ(Label(tc, 1165), "-2.5");
    ASSERT_TRUE(DragTrackbar(tc, 1257, 12));
    loops = ShowSheetPage(sheet, kClosedLoop);
    ASSERT_TRUE(DragTrackbar(loops, 1113, 35));
    EXPECT_EQ(Label(loops, 1106), "3.5");
    ASSERT_TRUE(DragTrackbar(loops, 1122, 7));
    EXPECT_EQ(Label(loops, 1120), "0.07");
    airflow = ShowSheetPage(sheet, kAirflow);
    ASSERT_TRUE(DragTrackbar(airflow, 1235, 100));
    EXPECT_EQ(Label(airflow, 1234), "1000.00");
    PressSheet(sheet, PSBTN_APPLYNOW);
    ASSERT_TRUE(WaitUntil([&] { return SettingHex("PuffTime") == "E8 03 00 00"; }, 10000)) << SettingHex("PuffTime");
    EXPECT_TRUE(RequestsSince("apply", 19).empty()) << "the record went out before the sheet closed";
    tc = ShowSheetPage(sheet, kTc);
    EXPECT_EQ(TrackbarPos(tc, 1164), -25);
    Close(sheet, PSBTN_CANCEL);
    std::string applied = original;
    applied.replace(4 * 3, 2, "23");   // top gain 3.5
    applied.replace(5 * 3, 2, "07");   // top integration 0.07
    applied.replace(0, 2, "0C");       // cold junction +1.2
    applied.replace(23 * 3, 2, "E7");  // TC1 -2.5
    EXPECT_EQ(Record(), applied);
    EXPECT_EQ(RequestsSince("apply", 19).size(), 1u);
    std::vector<std::string> tuning = RequestsSince("apply", 9);
    ASSERT_EQ(tuning.size(), 3u);
    EXPECT_EQ(tuning[2], "loop tuning: loop 3 mode 1 gain 3.500 integration 0.070");

    // The Profile page from the program's own template (no curve-adjustment controls): the
    // delays, zone adjustments and the surround set point; a blower delay the trackbar cannot
    // show stands at its minimum.
    ASSERT_TRUE(SimOk(SimCommand("mark profile")));
    sheet = Open();
    ASSERT_NE(sheet, nullptr);
    HWND profile = ShowSheetPage(sheet, kProfile);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(GetDlgItem(profile, 1140), nullptr);
    EXPECT_EQ(Label(profile, 1134), "10");
    EXPECT_EQ(Label(profile, 1138), "5");
    EXPECT_EQ(Label(profile, 1110), "10");
    EXPECT_EQ(Label(profile, 1148), "-5");
    ASSERT_TRUE(DragTrackbar(profile, 1136, 2));
    EXPECT_EQ(TrackbarPos(profile, 1136), 5) << "the bypass delay went below 5 s";
    ASSERT_TRUE(DragTrackbar(profile, 1154, -125));
    EXPECT_EQ(Label(profile, 1155), "-125");
    ASSERT_TRUE(DragTrackbar(profile, 1265, 280));
    Close(sheet, PSBTN_OK);
    EXPECT_EQ(SettingHex("PrehSurrSetPoint"), "18 01 00 00");
    EXPECT_EQ(SettingHex("RawData"), "00 00 00 00");
    EXPECT_EQ(SettingHex("TCCorrection"), "00 00 00 00");
    std::string record = Record();
    EXPECT_EQ(record.substr(2 * 3, 2), "0A") << "blower delay";
    EXPECT_EQ(record.substr(22 * 3, 2), "83") << "large bottom reflow adjustment";
    ASSERT_TRUE(ExitFromMenu(program_, 30000));
}

TEST_F(Station, CameraAndCalibrationPages) {
    BYTE aperture = 20;
    ASSERT_TRUE(WriteSetting("Aperature", &aperture, 1));
    HWND sheet = Open();
    ASSERT_NE(sheet, nullptr);
    HWND camera = ShowSheetPage(sheet, kCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(TrackbarPos(camera, 1159), 17);
    EXPECT_EQ(Label(camera, 1161), "f1.4");
    EXPECT_TRUE(IsButtonChecked(camera, 1003));
    ASSERT_TRUE(DragTrackbar(camera, 1159, 11));
    EXPECT_EQ(Label(camera, 1161), "f4");
    ASSERT_TRUE(DragTrackbar(camera, 1159, 1));
    EXPECT_EQ(Label(camera, 1161), "f22");
    ClickRadio(camera, 1162);

    // "Optical" on one calibration page, then "Off" clicked on the other: the last choice is
    // no calibration.
    HWND calibration = ShowSheetPage(sheet, kCalibration);
    ASSERT_NE(calibration, nullptr);
    EXPECT_TRUE(IsButtonChecked(calibration, 1001));
    ClickRadio(calibration, 1158);
    HWND temperature = ShowSheetPage(sheet, kTempCal);
    ASSERT_NE(temperature, nullptr);
    ClickRadio(temperature, 1001);
    Close(sheet, PSBTN_OK);
    EXPECT_EQ(SettingHex("WhiteBalance"), "01");
    EXPECT_EQ(SettingHex("Aperature"), "01");
    HWND main = program_.MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(IsShown(FindControl(main, 1000))) << "a calibration started";
    EXPECT_EQ(FindChildByText(main, "Static", "Optic Calibration"), (HWND)nullptr);

    // "Optical" chosen, the other page only opened (its "Off" checked, and it applies after
    // the first): the choice is kept and the optical calibration starts; cancelled at once.
    sheet = Open();
    ASSERT_NE(sheet, nullptr);
    calibration = ShowSheetPage(sheet, kCalibration);
    ASSERT_NE(calibration, nullptr);
    ClickRadio(calibration, 1158);
    ASSERT_NE(ShowSheetPage(sheet, kTempCal), nullptr);
    EXPECT_TRUE(KeepPicture(sheet, "setup_calibration_choice.bmp"));
    Close(sheet, PSBTN_OK);
    EXPECT_TRUE(WaitUntil([&] { return FindChildByText(main, "Static", "Optic Calibration") != nullptr; }, 10000))
        << "no calibration notice";
    HWND wizard = FindDescendant(main, "CalWindowClass");
    ASSERT_TRUE(WaitUntil([&] { return IsShown(wizard) && IsWindowEnabled(FindControl(wizard, 3027)); }, 20000));
    Click(wizard, 3027);
    UiBox box;
    ASSERT_TRUE(program_.WaitForBox("Cancel", "Are you sure you want to Cancel?", 10000, &box));
    Click(box.Handle, IDYES);
    ASSERT_TRUE(WaitUntil([&] { return !IsShown(wizard) && IsShown(FindControl(main, 1000)); }, 60000))
        << DescribeBoxes(program_.Pid());

    // A choice on the later page, then "Head Alignment" on the earlier one: the last choice
    // starts, type 9, once the sheet has closed.
    sheet = Open();
    ASSERT_NE(sheet, nullptr);
    temperature = ShowSheetPage(sheet, kTempCal);
    ASSERT_NE(temperature, nullptr);
    ClickRadio(temperature, 1157);
    calibration = ShowSheetPage(sheet, kCalibration);
    ASSERT_NE(calibration, nullptr);
    ClickRadio(calibration, 1186);
    Close(sheet, PSBTN_OK);
    EXPECT_TRUE(WaitUntil([&] { return !IsShown(FindControl(main, 1000)); }, 5000));
    EXPECT_TRUE(FindChildByText(main, "Static", "Head alignment") != nullptr) << "no calibration notice";
    // The calibration itself is walked by the calibration scenarios.
    program_.Kill();
}

}  // namespace
