// The default profile run to its end in accelerated time (the scenario's TIME_SCALE): its zones
// change at the accelerated times, the cooling ends, and the run's wall time against its
// station time is printed.
#include <gtest/gtest.h>

#include <cstdio>

#include "profile/zone_table.h"
#include "tests/e2e/e2e_profile_time.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/ui_driver.h"

namespace {

TEST(AcceleratedTime, TheDefaultProfileRunsToItsEnd) {
    const unsigned scale = ScenarioTimeScale();
    ASSERT_GT(scale, 1u) << "the scenario runs with a time scale";
    ProfileZone zones[ProfileZoneCount] = {};
    SetDefaultZoneTable(zones);
    ProcessStep profile = {};
    StoreZonesToStep(zones, &profile);

    RunScenario s("accel_default");
    ASSERT_TRUE(s.Start(ProfileStepProcess(profile)));
    ASSERT_TRUE(StartProfileStep(s, "default profile"));
    const DWORD started = GetTickCount();
    // 400 s of heating zones and at most 100 s of cooling, at the scenario's factor and with
    // room to spare.
    ASSERT_TRUE(s.WaitPrompt("R3 replace", 2 * 500000 / scale + 30000));
    const double wall = (GetTickCount() - started) / 1000.0;
    const std::vector<TranscriptLine> run = TranscriptSince("default profile");

    const auto heads = HeadSetPoints(run);
    ASSERT_EQ(heads.size(), 4u);
    double heating = 0.0;
    for (size_t k = 1; k < 4; ++k) {
        heating += profile.ZoneDurationMs[k - 1] / 1000.0;
        const double took = heads[k]->T - heads[0]->T;
        EXPECT_GT(took, 0.9 * heating / scale) << "zone " << k;
        EXPECT_LT(took, 1.2 * heating / scale + 0.5) << "zone " << k;
    }
    heating += profile.ZoneDurationMs[3] / 1000.0;
    const TranscriptLine* cooling = HeadOff(run, heads[3]->T);
    ASSERT_NE(cooling, nullptr);
    const TranscriptLine* end = BlowersOff(run, cooling->T);
    ASSERT_NE(end, nullptr);
    const double heatingWall = cooling->T - heads[0]->T;
    EXPECT_GT(heatingWall, 0.9 * heating / scale);
    EXPECT_LT(heatingWall, 1.2 * heating / scale + 0.5);
    // The cooling zone ends on its target or after its 100 s, whichever comes first.
    const double coolingWall = end->T - cooling->T;
    EXPECT_LT(coolingWall, 1.2 * 100.0 / scale + 0.5);
    const double station = heating + coolingWall * scale;
    std::printf("default profile at x%u: %.0f s of heating zones in %.1f s (x%.1f); cooling %.1f s; "
                "Start to the next step %.1f s for about %.0f s of station time (x%.1f)\n",
                scale, heating, heatingWall, heating / heatingWall, coolingWall, wall, station, station / wall);
}

}  // namespace
