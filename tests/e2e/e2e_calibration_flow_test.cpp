// The flow calibrations from outside: chosen on System Setup, walked to Finish on the station
// with the flow trackbar, their levels saved to the registry and the controller; a page left
// with Back or by Cancel keeps nothing, the blower it drove stops, a calibration left before
// its saving page gives back the levels of the pages completed, and Repeat starts the same
// calibration again only after the closed one has been switched off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/calibration_driver.h"
#include "tests/tools/win/sim_control.h"

namespace {

const char kFixtureHead[] = "Disconnect white banded pipe and Install flow meter fixture.";
const char kFixturePreheater[] = "Install calibration fixture. Open the hole. Install flow meter.";
const char kLow[] = "Adjust value of LOW airflow in Reflow Head";
const char kMedium[] = "Adjust value of MID airflow in Reflow Head";
const char kHigh[] = "Adjust value of HI airflow in Reflow Head";
const char kPreheater[] = "Adjust flow of preheater";
const char kFinish[] = "Select \"Finish\" to complete calibration. Select \"Repeat\" to repeat calibration.";

// The digital outputs as the cancel path's reset leaves them, and with the Initialize page's
// pulse of VP1 and AV1 on the idle station.
const char kResetOutputs[] = "00 04 00";
const char kPulseOutputs[] = "06 06 00";

// The byte the controller gets for a blower at percent.
int BlowerByte(int percent) {
    return static_cast<int>(std::trunc(static_cast<double>(static_cast<float>(percent) / 100.0f) * 255.0));
}

// The blower byte of an analog write ("00 00 8F 00 00").
int Channel(const std::string& write, int channel) {
    return write.size() >= 14 ? static_cast<int>(std::strtol(write.substr(channel * 3, 2).c_str(), nullptr, 16)) : -1;
}

bool SomeWriteDrives(const std::vector<std::string>& writes, int channel, int percent) {
    for (const std::string& w : writes)
        if (Channel(w, channel) == BlowerByte(percent)) return true;
    return false;
}

class FlowCalibration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cal_.Start()) << DescribeBoxes(cal_.Program().Pid());
        // The "110/220" switch on the standard set: the Low, Medium and High bytes 9 to 11.
        ASSERT_TRUE(SimOk(SimCommand("input 6 0")));
    }
    void TearDown() override { EXPECT_TRUE(ExitFromMenu(cal_.Program(), 30000)); }

    // Intro to the fixture page of the reflow-head flow calibration.
    void ToHeadFixture() {
        ASSERT_TRUE(cal_.Choose(CalFlowHead)) << cal_.Prompt() << DescribeBoxes(cal_.Program().Pid());
        ASSERT_TRUE(cal_.Next("To start calibration procedure press Next."));
        // The Initialize page (head at Home) and the camera page (camera home) pass on.
        ASSERT_TRUE(cal_.WaitPrompt(kFixtureHead, 30000)) << cal_.Prompt();
    }
    // The record saved by a calibration that changes nothing in it: the preheater flow
    // calibration walked to its end at the stored level.
    void SaveRecordUnchanged() {
        ASSERT_TRUE(cal_.Choose(CalFlowPreheater)) << cal_.Prompt();
        ASSERT_TRUE(cal_.Next("To start calibration procedure press Next."));
        for (const char* page : {kFixturePreheater, kPreheater, kFinish}) ASSERT_TRUE(cal_.Next(page, 30000)) << page;
        ASSERT_TRUE(cal_.WaitHomeScreen()) << DescribeBoxes(cal_.Program().Pid());
    }
    void ExpectIdle() {
        std::string detail;
        EXPECT_TRUE(WaitUntil([&] { return StationIdle(&detail); }, 20000)) << detail;
    }

    CalScenario cal_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(FlowCalibration, ReflowHeadLevelsAreSavedWhenTheHighPageIsLeft) {
    const std::string before = PrimedRecord();
    ToHeadFixture();
    ASSERT_TRUE(SimOk(SimCommand("mark low")));
    ASSERT_TRUE(cal_.Next(kFixtureHead));
    // The page shows the stored level and drives the reflow-head blower at it at once.
    ASSERT_TRUE(WaitUntil([&] { return cal_.Static(4) == " 40 %"; }, 10000)) << cal_.Static(4);
    EXPECT_TRUE(WaitUntil([&] { return SomeWriteDrives(AnalogWritesSince("low"), 2, 40); }, 10000));
    ASSERT_TRUE(cal_.DragFlow(45));
    EXPECT_EQ(cal_.Static(4), " 45 %");
    EXPECT_TRUE(WaitUntil([&] { return SomeWriteDrives(AnalogWritesSince("low"), 2, 45); }, 10000));
    ASSERT_TRUE(cal_.Next(kLow));
    ASSERT_TRUE(cal_.WaitPrompt(kMedium));
    EXPECT_EQ(cal_.Static(4), " 60 %");
    ASSERT_TRUE(cal_.DragFlow(65));
    ASSERT_TRUE(cal_.Next(kMedium));
    ASSERT_TRUE(cal_.WaitPrompt(kHigh));
    EXPECT_EQ(cal_.Static(4), " 57 %");
    ASSERT_TRUE(cal_.DragFlow(75));
    // Nothing is saved before the last flow page is left.
    std::string record, detail;
    ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
    EXPECT_EQ(record, before);
    ASSERT_TRUE(SimOk(SimCommand("mark high left")));
    ASSERT_TRUE(cal_.Next(kHigh));
    ASSERT_TRUE(cal_.WaitPrompt(kFinish)) << cal_.Prompt();
    EXPECT_EQ(WindowText(cal_.Control(3026)), "Finish");
    EXPECT_EQ(WindowText(cal_.Control(3039)), "Repeat");
    EXPECT_TRUE(cal_.Usable(3039));
    EXPECT_FALSE(IsShown(cal_.Control(3025)));
    std::vector<std::string> writes = AnalogWritesSince("high left");
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(Channel(writes.back(), 2), 0) << writes.back();

    ASSERT_TRUE(cal_.Next(kFinish));
    ASSERT_TRUE(cal_.WaitHomeScreen()) << DescribeBoxes(cal_.Program().Pid());
    ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
    std::string expected = before;
    expected.replace(9 * 3, 8, "2D 41 4B");   // 45, 65, 75 %
    EXPECT_EQ(record, expected);
    ExpectIdle();
}

TEST_F(FlowCalibration, APreheaterLevelIsSavedWhenItsFlowPageIsLeft) {
    struct Case {
        bool small;
        int channel;   // the blower's analog output
        int byte;      // its level in the record
        int percent;
    } cases[] = {{false, 3, 18, 55}, {true, 4, 6, 65}};
    std::string expected = PrimedRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.small ? "small preheater" : "large preheater");
        ASSERT_TRUE(cal_.Choose(CalFlowPreheater)) << cal_.Prompt();
        if (c.small) ASSERT_TRUE(cal_.Choose2ndRadio());
        else ASSERT_TRUE(cal_.Checked(3033));
        ASSERT_TRUE(cal_.Next("To start calibration procedure press Next."));
        ASSERT_TRUE(cal_.Next(kFixturePreheater, 30000)) << cal_.Prompt();
        ASSERT_TRUE(cal_.WaitPrompt(kPreheater));
        ASSERT_TRUE(SimOk(SimCommand(std::string("mark flow ") + std::to_string(c.byte))));
        ASSERT_TRUE(cal_.DragFlow(c.percent));
        EXPECT_TRUE(WaitUntil(
            [&] { return SomeWriteDrives(AnalogWritesSince("flow " + std::to_string(c.byte)), c.channel, c.percent); },
            10000));
        ASSERT_TRUE(cal_.Next(kPreheater));
        ASSERT_TRUE(cal_.WaitPrompt(kFinish)) << cal_.Prompt();
        std::vector<std::string> writes = AnalogWritesSince("flow " + std::to_string(c.byte));
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(Channel(writes.back(), c.channel), 0) << writes.back();
        ASSERT_TRUE(cal_.Next(kFinish));
        ASSERT_TRUE(cal_.WaitHomeScreen()) << DescribeBoxes(cal_.Program().Pid());
        // Only the chosen preheater's level changes, in the registry and the controller alike.
        char level[3];
        std::snprintf(level, sizeof level, "%02X", c.percent);
        expected.replace(c.byte * 3, 2, level);
        std::string record, detail;
        ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
        EXPECT_EQ(record, expected);
        ExpectIdle();
    }
}

TEST_F(FlowCalibration, APageLeftWithBackOrCancelledKeepsNothingAndItsBlowerStops) {
    const std::string before = PrimedRecord();
    ASSERT_TRUE(cal_.Choose(CalFlowPreheater)) << cal_.Prompt();
    // The small preheater: its blower is analog output 4, its level byte 6.
    ASSERT_TRUE(cal_.Choose2ndRadio());
    ASSERT_TRUE(cal_.Next("To start calibration procedure press Next."));
    ASSERT_TRUE(cal_.Next(kFixturePreheater, 30000)) << cal_.Prompt();
    ASSERT_TRUE(cal_.WaitPrompt(kPreheater));
    ASSERT_TRUE(WaitUntil([&] { return cal_.Static(4) == " 40 %"; }, 10000)) << cal_.Static(4);
    ASSERT_TRUE(SimOk(SimCommand("mark measured")));
    ASSERT_TRUE(cal_.DragFlow(90));
    EXPECT_TRUE(WaitUntil([&] { return SomeWriteDrives(AnalogWritesSince("measured"), 4, 90); }, 10000));

    // Back: the blower stops and the level measured is not kept.
    ASSERT_TRUE(cal_.Press(kPreheater, 3025));
    ASSERT_TRUE(cal_.WaitPrompt(kFixturePreheater));
    std::vector<std::string> writes = AnalogWritesSince("measured");
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(Channel(writes.back(), 4), 0) << writes.back();
    ASSERT_TRUE(cal_.Next(kFixturePreheater));
    ASSERT_TRUE(cal_.WaitPrompt(kPreheater));
    EXPECT_EQ(cal_.Static(4), " 40 %");

    // Cancel with the blower running: it stops with the wizard, and nothing is stored.
    ASSERT_TRUE(cal_.DragFlow(85));
    ASSERT_TRUE(SimOk(SimCommand("mark cancel")));
    ASSERT_TRUE(cal_.CancelCalibration());
    ASSERT_TRUE(cal_.WaitHomeScreen()) << DescribeBoxes(cal_.Program().Pid());
    ExpectIdle();
    std::string record, detail;
    ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
    EXPECT_EQ(record, before);

    // The next save of the record (a reflow-head flow calibration walked through unchanged)
    // carries none of the cancelled level either.
    ToHeadFixture();
    for (const char* page : {kFixtureHead, kLow, kMedium, kHigh}) ASSERT_TRUE(cal_.Next(page)) << page;
    ASSERT_TRUE(cal_.Next(kFinish));
    ASSERT_TRUE(cal_.WaitHomeScreen());
    ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
    EXPECT_EQ(record, before);
}

TEST_F(FlowCalibration, LevelsOfACalibrationLeftBeforeItsSavingPageAreNeverSaved) {
    const std::string before = PrimedRecord();
    ASSERT_EQ(RecordByte(before, 9), 40);
    struct Probe {
        const char* what;
        void (*walk)(CalScenario&);
    };
    const Probe probes[] = {
        {"Low 70, Next, Medium moved, Cancel", [](CalScenario& cal) {
             ASSERT_TRUE(cal.DragFlow(70));
             ASSERT_TRUE(cal.Next(kLow));
             ASSERT_TRUE(cal.WaitPrompt(kMedium));
             ASSERT_TRUE(cal.DragFlow(65));
         }},
        {"Low 70, Next, Back, Back, Cancel", [](CalScenario& cal) {
             ASSERT_TRUE(cal.DragFlow(70));
             ASSERT_TRUE(cal.Next(kLow));
             ASSERT_TRUE(cal.Press(kMedium, 3025));
             ASSERT_TRUE(cal.Press(kLow, 3025));
             ASSERT_TRUE(cal.WaitPrompt(kFixtureHead));
         }},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        ToHeadFixture();
        ASSERT_TRUE(cal_.Next(kFixtureHead));
        ASSERT_TRUE(WaitUntil([&] { return cal_.Static(4) == " 40 %"; }, 10000)) << cal_.Static(4);
        probe.walk(cal_);
        ASSERT_TRUE(cal_.CancelCalibration());
        ASSERT_TRUE(cal_.WaitHomeScreen()) << DescribeBoxes(cal_.Program().Pid());
        // The next save of the record, by another calibration, carries nothing of it to the
        // registry or the controller.
        SaveRecordUnchanged();
        std::string record, detail;
        ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
        EXPECT_EQ(record, before) << "byte 9: " << RecordByte(record, 9);
    }
}

TEST_F(FlowCalibration, RepeatStartsAgainOnlyAfterTheClosedCalibrationIsSwitchedOff) {
    ToHeadFixture();
    for (const char* page : {kFixtureHead, kLow, kMedium, kHigh}) ASSERT_TRUE(cal_.Next(page)) << page;
    ASSERT_TRUE(cal_.WaitPrompt(kFinish));
    ASSERT_TRUE(SimOk(SimCommand("mark repeat")));
    Click(cal_.Window(), 3039);
    // The same type's intro page, the main window still in its calibration mode.
    ASSERT_TRUE(cal_.WaitPrompt("To start calibration procedure press Next.", 30000)) << cal_.Prompt();
    EXPECT_FALSE(IsShown(FindControl(cal_.Main(), 1000)));
    ASSERT_TRUE(cal_.Next("To start calibration procedure press Next."));
    ASSERT_TRUE(cal_.WaitPrompt(kFixtureHead, 30000)) << cal_.Prompt();
    EXPECT_FALSE(IsShown(FindControl(cal_.Main(), 1000)));

    // The closed calibration's reset of the outputs came before the new one's Initialize page
    // pulsed the vacuum valves (VP1 and AV1 on), and nothing reset them after.
    std::vector<std::string> outputs = OutputWritesSince("repeat");
    size_t reset = outputs.size(), pulse = outputs.size(), lastReset = 0;
    for (size_t i = 0; i < outputs.size(); i++) {
        if (outputs[i] == kResetOutputs) {
            if (reset == outputs.size()) reset = i;
            lastReset = i;
        }
        if (outputs[i] == kPulseOutputs && pulse == outputs.size()) pulse = i;
    }
    ASSERT_LT(reset, outputs.size()) << "no reset";
    ASSERT_LT(pulse, outputs.size()) << "no valve pulse";
    EXPECT_LT(reset, pulse);
    EXPECT_LT(lastReset, pulse);

    // The repeated calibration runs to its end as the first did.
    for (const char* page : {kFixtureHead, kLow, kMedium, kHigh}) ASSERT_TRUE(cal_.Next(page)) << page;
    ASSERT_TRUE(cal_.Next(kFinish));
    ASSERT_TRUE(cal_.WaitHomeScreen()) << DescribeBoxes(cal_.Program().Pid());
    ExpectIdle();
}

}  // namespace
