// The preheater temperature calibration from outside, in accelerated profile time: a run stopped
// in its cooling opens no air valve after the stop, and the calibration cancelled then leaves
// the station idle and stores nothing.
#include "tests/e2e/calibration_temp.h"

namespace {

TEST_F(TemperatureCalibration, APreheaterRunStoppedInItsCoolingAndCancelledStoresNothing) {
    const std::string before = PrimedRecord();
    ASSERT_TRUE(cal_.Choose(CalTempPreheater));
    ASSERT_TRUE(cal_.Choose2ndRadio());
    ASSERT_TRUE(cal_.Next(kIntro));
    ASSERT_TRUE(cal_.Next(" Install calibration fixture and open the hole. Connect fixture's TC to the connector of "
                          "third channel.",
                          30000))
        << cal_.Prompt();
    StartRun("preheater run");
    // The small preheater (loop 4) heats; at the cooling its set point goes off.
    ASSERT_TRUE(WaitUntil(
        [&] {
            int heating = 0;
            for (const SetPoint& s : SetPointsSince("preheater run")) {
                if (s.Loop == 4 && s.Value > -299) heating++;
                if (s.Loop == 4 && s.Value < -299 && heating >= 4) return true;
            }
            return false;
        },
        240000))
        << cal_.Prompt();
    // Stop within the bypass delay (5 s of real time): the valve must stay shut after the run.
    ASSERT_TRUE(SimOk(SimCommand("mark stopped")));
    Click(cal_.Window(), kStart);
    ASSERT_TRUE(cal_.WaitPrompt(kStopped, 30000)) << cal_.Prompt();
    EXPECT_FALSE(WaitUntil([&] { return AirValveOpenedSince("stopped"); }, 8000)) << "AV3 opened after the stop";

    ASSERT_TRUE(cal_.CancelCalibration());
    ASSERT_TRUE(cal_.WaitHomeScreen()) << DescribeBoxes(cal_.Program().Pid());
    ExpectIdle();
    EXPECT_FALSE(AirValveOpenedSince("stopped"));
    std::string record, detail;
    ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
    EXPECT_EQ(record, before);
}

}  // namespace
