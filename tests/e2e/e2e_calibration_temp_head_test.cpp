// The reflow-head temperature calibration from outside, in accelerated profile time: its run to
// the end, its corrections saved to the registry and the controller when the page is left, and
// the check profile that follows sending set points corrected by them.
#include "tests/e2e/calibration_temp.h"
#include "link/correctors.h"

namespace {

TEST_F(TemperatureCalibration, ReflowHeadCorrectionsAreStoredAndCorrectTheNextRun) {
    const std::string before = PrimedRecord();
    ASSERT_TRUE(cal_.Choose(CalTempHead));
    EXPECT_TRUE(cal_.Checked(3033)) << "the large preheater is the intro page's choice";
    ASSERT_TRUE(cal_.Next(kIntro));
    ASSERT_TRUE(cal_.Next("Please remove vacuum cup and attach nozzle KRX-355-355. Install calibration fixture and "
                          "close the hole.",
                          30000))
        << cal_.Prompt();
    ASSERT_TRUE(cal_.WaitPrompt("Pull out camera  and move back centering fixture to continue."));
    ASSERT_TRUE(cal_.Slide("out"));
    ASSERT_TRUE(cal_.Next("Adjust head position ....")) << cal_.Prompt();
    ASSERT_TRUE(cal_.WaitPrompt("Return camera Home to continue."));
    ASSERT_TRUE(cal_.Slide("home"));
    ASSERT_TRUE(cal_.WaitPrompt("Set reflow nozzle height.")) << cal_.Prompt();
    ASSERT_TRUE(cal_.HoldTo("down", 1.0)) << cal_.Head();
    ASSERT_TRUE(cal_.Next("Set reflow nozzle height."));

    // The calibration run: four heating zones and the cooling, the air valve opened after the
    // cooling's bypass delay and closed at the end.
    StartRun("calibration run");
    ASSERT_TRUE(cal_.WaitPrompt(kStopped, 240000)) << cal_.Prompt() << DescribeBoxes(cal_.Program().Pid());
    EXPECT_TRUE(cal_.Usable(3026));
    // The run's wall time, from its first head set point to the head switched off at its end,
    // against its station time: 4 x 350 s of heating zones, then the cooling (at most 500 s).
    double first = -1, off = -1;
    for (const SetPoint& p : SetPointsSince("calibration run")) {
        if (p.Loop != 3) continue;
        if (p.Value > -299 && first < 0) first = p.T;
        if (p.Value < -299 && first >= 0 && off < 0) off = p.T;
    }
    ASSERT_GT(off, first);
    std::printf("head calibration run: heating zones and cooling in %.1f s of wall time; the heating zones "
                "alone are 1400 s of station time (x%.1f at least)\n",
                off - first, 1400.0 / (off - first));
    EXPECT_TRUE(AirValveOpenedSince("calibration run"));
    std::vector<std::string> outputs = OutputWritesSince("calibration run");
    ASSERT_FALSE(outputs.empty());
    EXPECT_FALSE(std::strtol(outputs.back().substr(0, 2).c_str(), nullptr, 16) & kAv3) << outputs.back();
    std::string record, detail;
    ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
    EXPECT_EQ(record, before) << "stored before the page was left";

    // Next stores the reflow corrections (bytes 12 to 15) and the large preheater's as they were.
    ASSERT_TRUE(cal_.Next(kStopped));
    ASSERT_TRUE(WaitUntil([&] { return HardwareRecord(&record, &detail) && record != before; }, 20000)) << detail;
    EXPECT_NE(record.substr(12 * 3, 11), before.substr(12 * 3, 11)) << "the run learnt nothing: " << record;
    // With the preheaters off, the simulator's board thermocouple reads 15 % of the head's rise
    // over 24 C low, so each zone learns about that much at its set point; less the 3 C that TC3
    // reads high, since this record does not shift it.
    const int board[4] = {22, 31, 39, 48};
    const int tc3High = 3;
    for (int zone = 0; zone < 4; ++zone)
        EXPECT_NEAR(RecordByte(record, 12 + zone), board[zone] - tc3High, 2) << "zone " << zone << ": " << record;
    std::string others = record, primed = before;
    others.replace(12 * 3, 11, "");
    primed.replace(12 * 3, 11, "");
    EXPECT_EQ(others, primed);

    // The check profile is a normal run: its head set points go through the reloaded corrector.
    CReflCorr corrector;
    corrector.LoadFrom(RecordOf(record));
    StartRun("check run");
    ASSERT_TRUE(WaitUntil([&] { return HeadSetPointsSince("check run").size() >= 2; }, 60000));
    const std::vector<double> heads = HeadSetPointsSince("check run");
    EXPECT_NEAR(heads[0], corrector.MapNominalToActual(150.0f), 0.05);
    EXPECT_NEAR(heads[1], corrector.MapNominalToActual(200.0f), 0.05);
    EXPECT_GT(heads[0], 150.5) << "uncorrected";
    Click(cal_.Window(), kStart);
    ASSERT_TRUE(cal_.WaitPrompt(kStopped, 30000)) << cal_.Prompt();
    ASSERT_TRUE(cal_.Next(kStopped));
    ASSERT_TRUE(cal_.WaitPrompt("Depress Up Action buttons until reflow head stops at Home.")) << cal_.Prompt();
    ASSERT_TRUE(cal_.HoldTo("up", 0.0)) << cal_.Head();
    ASSERT_TRUE(cal_.Next(kFinish));
    ASSERT_TRUE(cal_.WaitHomeScreen()) << DescribeBoxes(cal_.Program().Pid());
    ExpectIdle();
    std::string after;
    ASSERT_TRUE(HardwareRecord(&after, &detail)) << detail;
    EXPECT_EQ(after, record);
}

}  // namespace
