// Temperature correctors: points from the record, the four maps, and tables that are flat,
// falling or empty.
#include <gtest/gtest.h>

#include <cmath>

#include "link/correctors.h"

namespace {
HardwareSettingsObject TestRecord;
}

// The correctors' Load takes the program's record; here it is this test's own.
HardwareSettingsObject* GetHardwareSettings() { return &TestRecord; }

namespace {

TEST(Correctors, LoadTakesThePointsOfItsHeater) {
    TestRecord = HardwareSettingsObject();
    TestRecord.ApplyHardwareDefaults();
    TestRecord.SetTopZoneAdjustPreheat(20);
    TestRecord.SetLargeBottomZoneAdjustSoak(-10);
    TestRecord.SetSmallBottomZoneAdjustReflow(7);
    CReflCorr refl;
    CLPrehCorr large;
    CSPrehCorr small;
    EXPECT_EQ(0, refl.count);
    refl.Load();
    large.Load();
    small.Load();
    EXPECT_EQ(5, refl.count);
    const f32 reflNominal[5] = {25, 150, 200, 250, 300};
    const f32 reflActual[5] = {25, 170, 200, 250, 300};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(reflNominal[k], refl.nominal[k]);
        EXPECT_EQ(reflActual[k], refl.actual[k]);
    }
    EXPECT_EQ(150.0f, large.nominal[2]);
    EXPECT_EQ(140.0f, large.actual[2]);
    EXPECT_EQ(257.0f, small.actual[4]);
}

TEST(Correctors, MapsInsideAndAboveThePoints) {
    HardwareSettingsObject hw;
    hw.ApplyHardwareDefaults();
    CReflCorr refl;
    CSPrehCorr small;
    refl.LoadFrom(hw);
    small.LoadFrom(hw);
    // All adjustments 0: identity inside, slope 1 / 1.6 / 0.7222222 above.
    EXPECT_FLOAT_EQ(180.0f, refl.MapNominalToActual(180.0f));
    EXPECT_FLOAT_EQ(400.0f, refl.MapActualToNominal(400.0f));
    EXPECT_FLOAT_EQ(330.0f, small.MapNominalToActualLimited(300.0f));
    EXPECT_NEAR(250.0 + 50 * 0.7222222, small.MapActualToNominalLimited(300.0f), 1e-4);
    EXPECT_FLOAT_EQ(10.0f, refl.MapNominalToActual(10.0f));

    hw.SetTopZoneAdjustPreheat(20);
    refl.LoadFrom(hw);
    EXPECT_FLOAT_EQ(170.0f, refl.MapNominalToActual(150.0f));
    EXPECT_FLOAT_EQ(97.5f, refl.MapNominalToActual(87.5f));
    EXPECT_FLOAT_EQ(25.0f, refl.MapNominalToActual(25.0f));
    EXPECT_FLOAT_EQ(87.5f, refl.MapActualToNominal(97.5f));

    // Reflow adjustment 100 on the small preheater: the 500 limit takes the extension's slope.
    hw.SetSmallBottomZoneAdjustReflow(100);
    small.LoadFrom(hw);
    EXPECT_FLOAT_EQ(425.0f, small.MapNominalToActualLimited(300.0f));
}

// Tables that a negative preheater adjustment can produce: every map must give a finite answer
// and stay on a segment that holds the value.
TEST(Correctors, FlatOrFallingPointsGiveFiniteAnswers) {
    struct Case {
        const char* what;
        i32 adjust[4];
        f32 actualIn;
        f32 expected;
    };
    const Case cases[] = {
        // Ramp 0, Reflow -50: actual 200 at both of the last two points.
        {"flat last segment", {0, 0, 0, -50}, 260.0f, 310.0f},
        // The last actual falls below the one before it: above the table the map goes on
        // rising from the last point instead of turning back.
        {"falling last segment", {0, 0, 50, -100}, 300.0f, 400.0f},
        // Inside the first segment that holds the value, in a table that falls elsewhere.
        {"inside a rising segment", {125, -125, 0, 0}, 200.0f, 90.625f},
    };
    for (const auto& c : cases) {
        HardwareSettingsObject hw;
        hw.ApplyHardwareDefaults();
        for (int z = 0; z < 4; ++z) hw.SetLargeBottomZoneAdjust(z, c.adjust[z]);
        CLPrehCorr large;
        large.LoadFrom(hw);
        f32 plain = large.MapActualToNominal(c.actualIn);
        f32 limited = large.MapActualToNominalLimited(c.actualIn);
        EXPECT_TRUE(std::isfinite(plain)) << c.what;
        EXPECT_TRUE(std::isfinite(limited)) << c.what;
        EXPECT_FLOAT_EQ(c.expected, plain) << c.what;
        EXPECT_TRUE(std::isfinite(large.MapNominalToActual(400.0f))) << c.what;
        EXPECT_TRUE(std::isfinite(large.MapNominalToActualLimited(400.0f))) << c.what;
    }
}

TEST(Correctors, EmptyOrSinglePointTablesAreTheIdentity) {
    CReflCorr none;
    EXPECT_FLOAT_EQ(123.0f, none.MapNominalToActual(123.0f));
    EXPECT_FLOAT_EQ(123.0f, none.MapActualToNominal(123.0f));
    EXPECT_FLOAT_EQ(123.0f, none.MapNominalToActualLimited(123.0f));
    EXPECT_FLOAT_EQ(123.0f, none.MapActualToNominalLimited(123.0f));
    none.count = 1;
    none.nominal[0] = none.actual[0] = 25.0f;
    EXPECT_FLOAT_EQ(300.0f, none.MapNominalToActualLimited(300.0f));
}

}  // namespace
