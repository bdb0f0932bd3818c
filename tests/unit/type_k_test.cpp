// The program's type K table and cold-junction approximation against the reference voltages,
// and those reference voltages against the published table they come from.
#include <gtest/gtest.h>

#include <cmath>

#include "link/type_k.h"
#include "sim/type_k.h"

namespace {

// Published type K values (millivolts, reference junction at 0 degrees C).
TEST(TypeKReference, MatchesThePublishedTable) {
    struct { double celsius, millivolts; } table[] = {
        {-270, -6.458}, {-200, -5.891}, {-100, -3.554}, {0, 0.000},     {25, 1.000},
        {100, 4.096},   {200, 8.138},   {300, 12.209},  {400, 16.397},  {500, 20.644},
        {600, 24.905},  {700, 29.129},  {800, 33.275},  {900, 37.326},  {1000, 41.276},
        {1100, 45.119}, {1200, 48.838}, {1300, 52.410}, {1372, 54.886}};
    for (auto& r : table) {
        EXPECT_NEAR(sim::TypeKMillivolts(r.celsius), r.millivolts, 0.0006) << r.celsius;
        // The inverse polynomials are good to about 0.06 degree; bisection below -200.
        EXPECT_NEAR(sim::TypeKCelsius(sim::TypeKMillivolts(r.celsius)), r.celsius, 0.06) << r.celsius;
    }
    // Rising everywhere, also past both ends, so a channel driven off the range reads that way.
    for (double t = -300; t < 1400; t += 0.5)
        ASSERT_LT(sim::TypeKMillivolts(t), sim::TypeKMillivolts(t + 0.5)) << t;
}

// With the cold junction at 25 degrees, where the program's approximation is exact, what is
// left is the table: its rows and the straight lines between them. The tolerance of each band
// is what rows within a few microvolts of the reference give; a row wrong by 10 microvolts
// (a quarter of a degree at 400 C) falls outside it.
TEST(TypeKTable, ReadsTheReferenceVoltagesOverTheWholeRange) {
    struct { double from, to, tolerance; } bands[] = {
        {-270, -250, 0.6},   // the curve flattens: a microvolt is most of a degree here
        {-250, -200, 0.25}, {-200, 0, 0.15}, {0, 500, 0.1},
        {500, 1000, 0.2},    {1000, 1371, 0.4},
    };
    const double cj = 25.0;
    for (auto& b : bands) {
        double worst = 0, at = b.from;
        for (double t = b.from; t <= b.to; t += 0.25) {
            double mv = sim::TypeKReadingMillivolts(t, cj);
            double error = std::fabs(typek::ThermocoupleKToCelsius(static_cast<float>(cj), static_cast<float>(mv)) - t);
            if (error > worst) worst = error, at = t;
        }
        EXPECT_LE(worst, b.tolerance) << b.from << " to " << b.to << " C, worst at " << at << " C";
    }
    // The last row (1372 C) lies 10 microvolts below the reference: the last degree reads high
    // as the search runs on to the sentinel. Nothing the station heats comes near it.
    EXPECT_GT(typek::ThermocoupleKToCelsius(25.0f, static_cast<float>(sim::TypeKReadingMillivolts(1372, cj))), 1372.0);
}

// The cold junction's own voltage is a straight line through 25 degrees; it holds a tenth of a
// degree on either side of room temperature and drifts off further out.
TEST(TypeKTable, ColdJunctionApproximation) {
    struct { double cj, tolerance; } cases[] = {{15, 0.15}, {20, 0.15}, {24, 0.15}, {30, 0.15}, {35, 0.15},
                                                {0, 0.4},   {50, 0.4}};
    for (auto& c : cases) {
        double worst = 0;
        for (double t = 0; t <= 800; t += 1) {
            double mv = sim::TypeKReadingMillivolts(t, c.cj);
            worst = std::fmax(worst, std::fabs(typek::ThermocoupleKToCelsius(static_cast<float>(c.cj), static_cast<float>(mv)) - t));
        }
        EXPECT_LE(worst, c.tolerance) << "cold junction " << c.cj << " C";
    }
}

}  // namespace
