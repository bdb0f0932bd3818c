// Parsing the migration file's loop values into the hardware settings record.
#include "link/migration_values.h"

#include <cmath>
#include <cstdlib>

namespace migration {

// Turns the text of one migration value into setter calls on the hardware settings record. One
// index selects the key's name, its rule and its switch case, so all three must keep the same
// order. ApplyValue takes its numbers from ParseNumbers and passes them through Fits before the
// first setter runs.
const char* const Keys[KeyCount] = {"RefHeat", "LowFlow", "MedFlow", "HighFlow",
                                    "ReflowZoneK", "PreHeat", "PreFlow", "PreheatZoneK"};

namespace {

// The values System Setup's pages can set, in the file's own units (flows in percent): every
// range the import holds to is here. A file anyone may have left there must not set the
// station beyond what its operator could.
struct Range {
    double Min, Max;
};
constexpr Range Gain = {0.0, 10.0};         // Closed loop page: 0..100 tenths
constexpr Range Integration = {0.0, 2.5};   // Closed loop page: 0..250 hundredths
constexpr Range FlowPercent = {kMinHeatingAirflowPercent, 100.0};  // Airflow page
constexpr Range TopZoneAdjust = {0.0, 200.0};
constexpr Range BottomZoneAdjust = {-125.0, 125.0};

// Zone adjustments are whole degrees, truncated toward zero before they are judged; the other
// numbers are judged as they stand.
enum class Kind { Real, Whole };

struct KeyRule {
    int numbers;
    Kind kind;
    Range ranges[4];  // one for each number
};

const KeyRule Rules[KeyCount] = {
    {2, Kind::Real, {Gain, Integration}},
    {1, Kind::Real, {FlowPercent}},
    {1, Kind::Real, {FlowPercent}},
    {1, Kind::Real, {FlowPercent}},
    {4, Kind::Whole, {TopZoneAdjust, TopZoneAdjust, TopZoneAdjust, TopZoneAdjust}},
    {2, Kind::Real, {Gain, Integration}},
    {1, Kind::Real, {FlowPercent}},
    {4, Kind::Whole, {BottomZoneAdjust, BottomZoneAdjust, BottomZoneAdjust, BottomZoneAdjust}},
};

// NaN is in no range.
bool InRange(double v, Kind kind, const Range& range) {
    if (kind == Kind::Whole) v = std::trunc(v);
    return v >= range.Min && v <= range.Max;
}

f32 Percent(double v) { return static_cast<f32>(v) / 100.0f; }

}  // namespace

int ParseNumbers(const char* text, int wanted, double* out) {
    const char* p = text;
    int n = 0;
    while (n < wanted) {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        // strtod skips leading blanks, so "2, 3" gives two numbers, but "2,,3" stops after the
        // first because the second comma starts no number.
        if (end == p) break;
        out[n++] = v;
        if (*end == '\0') break;  // the next number would start past the text
        p = end + 1;
    }
    return n;
}

int ApplyValue(HardwareSettingsObject& hw, int key, const char* text) {
    if (key < 0 || key >= KeyCount) return 0;
    const KeyRule& rule = Rules[key];
    double v[4];
    if (ParseNumbers(text, rule.numbers, v) < rule.numbers) return 0;
    for (int i = 0; i < rule.numbers; ++i)
        if (!InRange(v[i], rule.kind, rule.ranges[i])) return 0;

    switch (key) {
        case 0:
            hw.SetTopGain(static_cast<f32>(v[0]));
            hw.SetTopIntegration(static_cast<f32>(v[1]));
            break;
        case 1:
        case 2:
        case 3: {
            // The alternative byte (input 6 reads 1) and the normal one take the same number.
            typedef void (HardwareSettingsObject::*FlowSetter)(f32);
            static const FlowSetter flows[3][2] = {
                {&HardwareSettingsObject::SetTopAirflowLowAlt, &HardwareSettingsObject::SetTopAirflowLow},
                {&HardwareSettingsObject::SetTopAirflowMediumAlt, &HardwareSettingsObject::SetTopAirflowMedium},
                {&HardwareSettingsObject::SetTopAirflowHighAlt, &HardwareSettingsObject::SetTopAirflowHigh},
            };
            for (FlowSetter set : flows[key - 1]) (hw.*set)(Percent(v[0]));
            break;
        }
        case 4:
            for (int z = 0; z < 4; ++z) hw.SetTopZoneAdjust(z, static_cast<u32>(v[z]));
            break;
        case 5:
            hw.SetBottomGain(static_cast<f32>(v[0]));
            hw.SetBottomIntegration(static_cast<f32>(v[1]));
            break;
        case 6:
            hw.SetLargeBottomAirflow(Percent(v[0]));
            break;
        case 7:
            for (int z = 0; z < 4; ++z) hw.SetLargeBottomZoneAdjust(z, static_cast<i32>(v[z]));
            break;
    }
    return 1;
}

}  // namespace migration
