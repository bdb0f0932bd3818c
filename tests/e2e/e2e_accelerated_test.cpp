// Accelerated profile time against real time: one short profile run twice on the simulator,
// once in real time until its fourth zone has begun and once ten times faster (the program's
// accelerated build with the simulator's thermal model at the same factor), then the two
// transcripts compared.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/e2e/e2e_profile_time.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/ui_driver.h"

namespace {

// Requests of op between two times.
size_t RequestsBetween(const std::vector<TranscriptLine>& lines, int op, double from, double to) {
    size_t n = 0;
    for (const TranscriptLine& l : lines) n += l.Dir == "in" && l.Op == op && l.T > from && l.T < to;
    return n;
}

constexpr unsigned kScale = 10;
constexpr double kZoneSeconds = 19.0;
// A zone ends on the first profile tick (2.2 s) at or past its duration: 19 s zones change
// every 9 ticks, well clear of a tick.
constexpr double kZoneTicksSeconds = 9 * 2.2;

// Four zones of 19 s that heat the head to its set points, and a cooling that ends on its
// target long before its 100 s.
ProcessStep ShortProfile() {
    ProcessStep step = {};
    const f32 preheat[6] = {100, 120, 130, 130, 20, -300};
    const f32 head[6] = {120, 150, 170, 170, 60, -300};
    const u32 mode[6] = {0x201, 0x202, 0x102, 0x102, 0x302, 0x302};
    for (int z = 0; z < 6; ++z) {
        step.ZoneSetpoint[z] = {preheat[z], head[z]};
        step.ZoneMode[z] = mode[z];
        step.ZoneDurationMs[z] = static_cast<u32>(kZoneSeconds * 1000);
    }
    step.ZoneDurationMs[4] = 100000;
    return step;
}

// "The same commands in the same order": every request that commands the station (outputs,
// blowers, loop tuning, set points, stepper lines, camera packets; StationCommands), byte for
// byte, from the mark before Start up to the last one the real-time run sent before it was
// ended, must open the accelerated run's commands. Of the reads, the temperature reads (op 5)
// come once a profile tick from the run's sample and once from the data table's repaint after
// the tick, so each zone has as many in both runs, give or take a tick at its ends; the input
// reads (op 6) also come from the camera-slide poll (500 ms) and the motion service's tick
// (100 ms), which keep real time, so their number is not compared. The run's tick is checked
// through its zone changes, and the two station models through the head temperature each run
// read as its zones began.
TEST(AcceleratedTime, SendsTheCommandsOfARealTimeRunAtTheAcceleratedTimes) {
    ASSERT_EQ(ScenarioTimeScale(), 1u);
    const ProcessRecord process = ProfileStepProcess(ShortProfile());

    std::vector<TranscriptLine> real;
    {
        RunScenario s("accel_real");
        ASSERT_TRUE(s.Start(process));
        ASSERT_TRUE(StartProfileStep(s, "real-time run"));
        // Zone 3 begins 59.4 s into the run; the run ends there.
        ASSERT_TRUE(WaitUntil([&] { return HeadSetPoints(TranscriptSince("real-time run")).size() >= 4; }, 90000));
        s.Program().Kill();
        real = TranscriptSince("real-time run");
    }

    ASSERT_TRUE(SetScenarioTimeScale(kScale));
    std::vector<TranscriptLine> fast;
    {
        RunScenario s("accel_fast");
        ASSERT_TRUE(s.Start(process));
        ASSERT_TRUE(StartProfileStep(s, "accelerated run"));
        ASSERT_TRUE(s.WaitPrompt("R3 replace", 60000));
        fast = TranscriptSince("accelerated run");
    }

    const std::vector<std::string> realCommands = StationCommands(real);
    const std::vector<std::string> fastCommands = StationCommands(fast);
    ASSERT_GE(fastCommands.size(), realCommands.size());
    for (size_t i = 0; i < realCommands.size(); ++i)
        ASSERT_EQ(fastCommands[i], realCommands[i]) << "command " << i << " of " << realCommands.size();

    // Zone changes at the accelerated times: zone k's head set point k zones after zone 0's.
    const auto realZones = HeadSetPoints(real);
    const auto fastZones = HeadSetPoints(fast);
    ASSERT_EQ(realZones.size(), 4u);
    ASSERT_EQ(fastZones.size(), 4u);
    for (size_t k = 1; k < 4; ++k) {
        const double expected = k * kZoneTicksSeconds / kScale;
        const double took = fastZones[k]->T - fastZones[0]->T;
        EXPECT_GT(took, 0.9 * expected) << "zone " << k;
        EXPECT_LT(took, 1.2 * expected + 0.5) << "zone " << k;
    }
    EXPECT_NEAR(realZones[3]->T - realZones[0]->T, 3 * kZoneTicksSeconds, 1.0);
    // The two stations heated alike: the head's temperature as each zone began (zone 1 while
    // the head still climbs at its heater's full rate).
    for (size_t k = 1; k < 4; ++k) {
        const double fastHead = HeadTemperatureBefore(fast, fastZones[k]->T);
        const double realHead = HeadTemperatureBefore(real, realZones[k]->T);
        EXPECT_NEAR(fastHead, realHead, 8.0) << "zone " << k;
        const size_t fastSamples = RequestsBetween(fast, 5, fastZones[k - 1]->T, fastZones[k]->T);
        const size_t realSamples = RequestsBetween(real, 5, realZones[k - 1]->T, realZones[k]->T);
        EXPECT_LE(fastSamples, realSamples + 2) << "zone " << k - 1;
        EXPECT_GE(fastSamples + 2, realSamples) << "zone " << k - 1;
        std::printf("zone %zu began %.2f s after zone 0 at x%u (real time %.2f s), the head at %.1f C (%.1f C); "
                    "reads of zone %zu: op 5 %zu (%zu), op 6 %zu (%zu)\n",
                    k, fastZones[k]->T - fastZones[0]->T, kScale, realZones[k]->T - realZones[0]->T, fastHead, realHead,
                    k - 1, fastSamples, realSamples,
                    RequestsBetween(fast, 6, fastZones[k - 1]->T, fastZones[k]->T),
                    RequestsBetween(real, 6, realZones[k - 1]->T, realZones[k]->T));
    }
    std::printf("%zu commands alike\n", realCommands.size());
    // The cooling ends on its target (the simulated head cools in well under 100 s at the
    // cooling zone's air), at the accelerated pace.
    const TranscriptLine* cooling = HeadOff(fast, fastZones[3]->T);
    ASSERT_NE(cooling, nullptr);
    EXPECT_NEAR(cooling->T - fastZones[0]->T, 4 * kZoneTicksSeconds / kScale, 0.2 * 4 * kZoneTicksSeconds / kScale + 0.5);
    const TranscriptLine* end = BlowersOff(fast, cooling->T);
    ASSERT_NE(end, nullptr);
    EXPECT_LT(end->T - cooling->T, 0.5 * 100.0 / kScale);
    EXPECT_GT(HeadTemperatureBefore(fast, cooling->T), 150.0);
    EXPECT_LE(HeadTemperatureBefore(fast, end->T), 61.0);
}

}  // namespace
