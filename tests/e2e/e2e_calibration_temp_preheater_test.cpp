// The preheater temperature calibration from outside, in accelerated profile time: for either
// preheater its run to the end, the zone adjustments it learnt saved to the registry and the
// controller when the page is left, and the check profile that follows sending set points
// corrected by them; a run stopped in its cooling opens no air valve after the stop, and the
// calibration cancelled then leaves the station idle and stores nothing.
#include "tests/e2e/calibration_temp.h"
#include "link/correctors.h"

namespace {

const char kFixture[] = " Install calibration fixture and open the hole. Connect fixture's TC to the connector of "
                        "third channel.";

TEST_F(TemperatureCalibration, EachPreheatersZoneAdjustmentsAreStoredAndCorrectTheNextRun) {
    struct Case {
        bool small;
        int loop;        // the preheater's set point loop
        int firstByte;   // its four zone adjustments
    } cases[] = {{false, 2, 19}, {true, 4, 28}};
    // The simulator's board thermocouple settles at 0.8 of the preheater's rise over 24 C, and
    // this record does not shift it, so it reads 3 C high: the loop holds the preheater where
    // 24 + 0.8 x (set point - 24) + 3 is the zone's temperature, (T - 27) / 0.8 + 24 - T above
    // the zone's T of 100, 150, 200 and 250 C: 15.25, 27.75, 40.25 and 52.75, kept truncated.
    const int learnt[4] = {15, 27, 40, 52};
    std::string expected = PrimedRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.small ? "small preheater" : "large preheater");
        ASSERT_TRUE(cal_.Choose(CalTempPreheater));
        if (c.small) ASSERT_TRUE(cal_.Choose2ndRadio());
        else ASSERT_TRUE(cal_.Checked(3033));
        ASSERT_TRUE(cal_.Next(kIntro));
        ASSERT_TRUE(cal_.Next(kFixture, 30000)) << cal_.Prompt();
        const std::string run = std::string("run ") + std::to_string(c.loop);
        StartRun(run.c_str());
        ASSERT_TRUE(cal_.WaitPrompt(kStopped, 240000)) << cal_.Prompt() << DescribeBoxes(cal_.Program().Pid());
        // The head stays off and only the chosen preheater heats.
        for (const SetPoint& p : SetPointsSince(run)) {
            if (p.Value < -299) continue;
            EXPECT_EQ(p.Loop, c.loop) << "set point " << p.Value;
        }
        std::string record, detail;
        ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
        EXPECT_EQ(record, expected) << "stored before the page was left";

        // Next stores the chosen preheater's adjustments; the head's and the other preheater's
        // go back as they were.
        ASSERT_TRUE(cal_.Next(kStopped));
        ASSERT_TRUE(WaitUntil([&] { return HardwareRecord(&record, &detail) && record != expected; }, 20000))
            << detail;
        std::printf("%s preheater calibration learnt", c.small ? "small" : "large");
        for (int zone = 0; zone < 4; ++zone) {
            int adjust = static_cast<signed char>(RecordByte(record, c.firstByte + zone));
            std::printf(" %d", adjust);
            EXPECT_NEAR(adjust, learnt[zone], 2) << "zone " << zone << ": " << record;
        }
        std::printf(" C (bytes %d to %d)\n", c.firstByte, c.firstByte + 3);
        std::string others = record, primed = expected;
        others.replace(c.firstByte * 3, 11, "");
        primed.replace(c.firstByte * 3, 11, "");
        EXPECT_EQ(others, primed);
        expected = record;

        // The check profile is a normal run: its first preheater set point goes through the
        // reloaded corrector.
        const HardwareSettingsObject stored = RecordOf(record);
        float nominal = 0;
        if (c.small) {
            CSPrehCorr corrector;
            corrector.LoadFrom(stored);
            nominal = corrector.MapNominalToActualLimited(100.0f);
        } else {
            CLPrehCorr corrector;
            corrector.LoadFrom(stored);
            nominal = corrector.MapNominalToActual(100.0f);
        }
        const std::string check = std::string("check ") + std::to_string(c.loop);
        StartRun(check.c_str());
        std::vector<double> sent;
        ASSERT_TRUE(WaitUntil(
            [&] {
                sent.clear();
                for (const SetPoint& p : SetPointsSince(check))
                    if (p.Loop == c.loop && p.Value > -299) sent.push_back(p.Value);
                return !sent.empty();
            },
            60000));
        EXPECT_NEAR(sent[0], nominal, 0.05);
        EXPECT_GT(sent[0], 110.0) << "uncorrected";
        Click(cal_.Window(), kStart);
        ASSERT_TRUE(cal_.WaitPrompt(kStopped, 30000)) << cal_.Prompt();
        ASSERT_TRUE(cal_.Next(kStopped));
        ASSERT_TRUE(cal_.Next(kFinish)) << cal_.Prompt();
        ASSERT_TRUE(cal_.WaitHomeScreen()) << DescribeBoxes(cal_.Program().Pid());
        ExpectIdle();
        ASSERT_TRUE(HardwareRecord(&record, &detail)) << detail;
        EXPECT_EQ(record, expected);
    }
}

TEST_F(TemperatureCalibration, APreheaterRunStoppedInItsCoolingAndCancelledStoresNothing) {
    const std::string before = PrimedRecord();
    ASSERT_TRUE(cal_.Choose(CalTempPreheater));
    ASSERT_TRUE(cal_.Choose2ndRadio());
    ASSERT_TRUE(cal_.Next(kIntro));
    ASSERT_TRUE(cal_.Next(kFixture, 30000)) << cal_.Prompt();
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
