// Temperature correctors: their points and the four maps between nominal and actual.
#include "link/correctors.h"

#include <cmath>

namespace {

const f32 PreheatNominals[4] = {100, 150, 200, 250};
const f32 ReflowNominals[4] = {150, 200, 250, 300};

// Points of one direction of a map: the independent values and the values they map to.
struct Points {
    const f32* from;
    const f32* to;
    i32 count;
};

// The segment of a point table that holds x, or -1 when x lies above every point. Only called
// with x above the first point, so the segment found always rises (from[i-1] < x <= from[i]),
// also when the table is not monotonic.
i32 FindSegment(const Points& p, double x) {
    for (i32 i = 1; i < p.count; ++i)
        if (p.from[i] >= x) return i;
    return -1;
}

double Interpolate(const Points& p, i32 i, double x) {
    f32 slope = static_cast<f32>((static_cast<double>(p.to[i]) - p.to[i - 1]) /
                                 (static_cast<double>(p.from[i]) - p.from[i - 1]));
    return (x - p.from[i - 1]) * slope + p.to[i - 1];
}

// Slope of the last segment for the extension above the table. Equal or falling last points
// would divide by zero or turn the map backwards; the extension then runs parallel to the
// identity from the last point.
double LastSlope(const Points& p) {
    i32 l = p.count - 1;
    double run = static_cast<double>(p.from[l]) - p.from[l - 1];
    if (!(run > 0.0)) return 1.0;
    return static_cast<f32>((static_cast<double>(p.to[l]) - p.to[l - 1]) / run);
}

// Applies the common part of every map; true when *result holds the answer, false when x lies
// above the table and the caller extends it.
bool MapInside(const Points& p, f32 x, f32* result) {
    if (p.count < 2 || x <= p.from[0]) {
        *result = x;
        return true;
    }
    i32 i = FindSegment(p, x);
    if (i < 0) return false;
    *result = static_cast<f32>(Interpolate(p, i, x));
    return true;
}

f32 Extend(const Points& p, double x, double slope) {
    i32 l = p.count - 1;
    return static_cast<f32>((x - p.from[l]) * slope + p.to[l]);
}

}  // namespace

void CCorrector::SetPoints(const f32 nominals[4], const i32 adjustments[4]) {
    count = 5;
    nominal[0] = 25;
    actual[0] = 25;
    for (int k = 0; k < 4; ++k) {
        nominal[k + 1] = nominals[k];
        actual[k + 1] = nominals[k] + static_cast<f32>(adjustments[k]);
    }
}

f32 CCorrector::MapNominalToActual(f32 x) const {
    Points p{nominal, actual, count};
    f32 r;
    if (MapInside(p, x, &r)) return r;
    return Extend(p, x, LastSlope(p));
}

f32 CCorrector::MapActualToNominal(f32 x) const {
    Points p{actual, nominal, count};
    f32 r;
    if (MapInside(p, x, &r)) return r;
    return Extend(p, x, LastSlope(p));
}

// Above the last point a nominal 350 never maps above an actual 500.
f32 CCorrector::MapNominalToActualLimited(f32 x) const {
    Points p{nominal, actual, count};
    f32 r;
    if (MapInside(p, x, &r)) return r;
    i32 l = count - 1;
    double slope = static_cast<f32>(LastSlope(p) + 0.6f);
    double reach = 350.0 - nominal[l];
    if (reach > 0.0 && reach * slope + actual[l] > 500.0) slope = static_cast<f32>((500.0 - actual[l]) / reach);
    return Extend(p, x, slope);
}

// Above the last point an actual 500 never maps below a nominal 350.
f32 CCorrector::MapActualToNominalLimited(f32 x) const {
    Points p{actual, nominal, count};
    f32 r;
    if (MapInside(p, x, &r)) return r;
    i32 l = count - 1;
    double slope = static_cast<f32>(LastSlope(p) - 0.2777778f);
    double reach = 500.0 - actual[l];
    if (reach > 0.0 && reach * slope + nominal[l] < 350.0) slope = static_cast<f32>((350.0 - nominal[l]) / reach);
    return Extend(p, x, slope);
}

void CLPrehCorr::LoadFrom(const HardwareSettingsObject& hw) {
    const i32 adj[4] = {hw.GetLargeBottomZoneAdjustPreheat(), hw.GetLargeBottomZoneAdjustSoak(),
                        hw.GetLargeBottomZoneAdjustRamp(), hw.GetLargeBottomZoneAdjustReflow()};
    SetPoints(PreheatNominals, adj);
}

void CSPrehCorr::LoadFrom(const HardwareSettingsObject& hw) {
    const i32 adj[4] = {hw.GetSmallBottomZoneAdjustPreheat(), hw.GetSmallBottomZoneAdjustSoak(),
                        hw.GetSmallBottomZoneAdjustRamp(), hw.GetSmallBottomZoneAdjustReflow()};
    SetPoints(PreheatNominals, adj);
}

void CReflCorr::LoadFrom(const HardwareSettingsObject& hw) {
    const i32 adj[4] = {static_cast<i32>(hw.GetTopZoneAdjustPreheat()), static_cast<i32>(hw.GetTopZoneAdjustSoak()),
                        static_cast<i32>(hw.GetTopZoneAdjustRamp()), static_cast<i32>(hw.GetTopZoneAdjustReflow())};
    SetPoints(ReflowNominals, adj);
}
