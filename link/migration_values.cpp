// Parsing the migration file's loop values into the hardware settings record.
#include "link/migration_values.h"

#include <cfloat>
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

enum class Kind { Real, Flow, Unsigned, Signed };

struct KeyRule {
    int numbers;
    Kind kind;
};

// No count here may exceed 4, the size of the array ApplyValue parses into.
const KeyRule Rules[KeyCount] = {
    {2, Kind::Real}, {1, Kind::Flow}, {1, Kind::Flow}, {1, Kind::Flow},
    {4, Kind::Unsigned}, {2, Kind::Real}, {1, Kind::Flow}, {4, Kind::Signed},
};

// A number fits when converting it to its setter's argument type is defined: finite and within
// the type's range (integers after truncation toward zero).
bool Fits(double v, Kind kind) {
    // strtod also accepts "inf" and "nan", which are refused here.
    if (!std::isfinite(v)) return false;
    switch (kind) {
        case Kind::Real:
        case Kind::Flow: return std::fabs(v) <= FLT_MAX;
        // Truncating before the range check lets -0.5 through as 0, while -1 is refused.
        case Kind::Unsigned: v = std::trunc(v); return v >= 0.0 && v <= 4294967295.0;
        case Kind::Signed: v = std::trunc(v); return v >= -2147483648.0 && v <= 2147483647.0;
    }
    return false;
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
    // Text after the last wanted number is ignored: "5,9" for a one-number key applies 5.
    if (ParseNumbers(text, rule.numbers, v) < rule.numbers) return 0;
    for (int i = 0; i < rule.numbers; ++i)
        if (!Fits(v[i], rule.kind)) return 0;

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
            // Keys 1 to 3 pick rows 0 to 2; a value of 45 reaches both setters of its row as 0.45.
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
            // The cast drops the fraction toward zero, so -2.7 is set as -2.
            for (int z = 0; z < 4; ++z) hw.SetLargeBottomZoneAdjust(z, static_cast<i32>(v[z]));
            break;
    }
    return 1;
}

}  // namespace migration
