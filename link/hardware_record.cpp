// Accessors of the hardware settings record: scaling, range limits and the fallbacks of bytes
// out of range.
#include "link/hardware_record.h"

#include <cmath>
#include <cstring>

namespace {

// A scaled value rounded to its byte and held inside the field's range. Limiting rather than
// keeping the low 8 bits means that a value just past the top of a field (a gain of 25.6, a
// blower delay of 300 s) stores the field's maximum instead of an unrelated small number.
u8 ScaledByte(f32 value, double scale, u8 maximum) {
    // The half added before truncation rounds to the nearest step. A level of 0.29 is held in f32
    // as slightly less, so times 100 it gives 28.99999; with the half it stores 29, without it 28.
    double scaled = std::trunc(static_cast<double>(value) * scale + 0.5);
    // Written as a negated test because NaN fails every ordered comparison: it leaves here as 0
    // and never reaches the cast, whose result would be undefined.
    if (!(scaled > 0.0)) return 0;  // also NaN
    if (scaled > maximum) return maximum;
    return static_cast<u8>(scaled);
}

// Limits while the value is still an i32. Narrowing first would wrap: 200 would become -56, a
// shift in the wrong direction.
int8_t LimitedSigned(i32 value) {
    if (value < -125) return -125;
    if (value > 125) return 125;
    return static_cast<int8_t>(value);
}

// Thermocouple and cold-junction shifts: tenths, limited, truncated without rounding.
int8_t TenthsByte(f32 celsius) {
    // Truncation goes toward zero for both signs: 2.57 stores 25 and -2.57 stores -25.
    f32 tenths = celsius * 10.0f;
    // NaN would pass both range tests below unchanged and make the cast undefined, so it is caught
    // before them.
    if (std::isnan(tenths)) return 0;
    if (tenths < -125.0f) tenths = -125.0f;
    if (tenths > 125.0f) tenths = 125.0f;
    return static_cast<int8_t>(std::trunc(tenths));
}

// A byte loaded from outside can hold -128 to -126, 126 or 127, which the setters never store;
// these read as the nearest limit.
i32 LimitedRead(int8_t stored) {
    return stored < -125 ? -125 : (stored > 125 ? 125 : stored);
}

// A percent byte above 100 reads as full air, not as none.
f32 Fraction(u8 stored) { return stored > 100 ? 1.0f : stored / 100.0f; }

// Part seconds are dropped, so 5999 ms stores 5. The limit is applied before narrowing; 300 s
// would otherwise wrap to 44.
u8 DelaySeconds(u32 ms, u8 maximum) {
    u32 seconds = ms / 1000;
    return static_cast<u8>(seconds > maximum ? maximum : seconds);
}

bool ValidZone(int zone) { return zone >= 0 && zone < 4; }

// The maxima are in stored units, not in the callers': a gain byte of 100 is 10.0, an integration
// byte of 250 is 2.50, and the delays are in seconds.
constexpr u8 MaxGain = 100;
constexpr u8 MaxIntegration = 250;
constexpr u8 MaxPercent = 100;
constexpr u8 MaxBlowerDelay = 60;
constexpr u8 MaxBypassDelay = 20;
constexpr u32 MaxTopZoneAdjust = 200;

}  // namespace

// The record starts as all zeros, not as the defaults: until it is loaded or ApplyHardwareDefaults
// runs, air flows and delays read 0.
HardwareSettingsObject::HardwareSettingsObject() : ControllerCopySize(sizeof(HardwareSettings)) {
    std::memset(&Record, 0, sizeof Record);
}

// Leaves the bytes at 10 s blower delay, 5 s bypass delay, full air, zero gains and zone
// adjustments, and -30 (-3.0 degrees) for each thermocouple. The small preheater's air flow is set
// through the byte it shares with TopAirflowLowAlt. CjShift is not touched and keeps its value.
void HardwareSettingsObject::ApplyHardwareDefaults() {
    SetLimitFactor(0);
    SetSamples(0);
    SetBlowerDelay(10000);
    SetBypassDelay(5000);
    SetLargeBottomAirflow(1.0f);
    SetBottomGain(0);
    SetBottomIntegration(0);
    for (int z = 0; z < 4; ++z) SetLargeBottomZoneAdjust(z, 0);
    SetTopAirflowHighAlt(1.0f);
    SetTopAirflowMediumAlt(1.0f);
    SetTopAirflowLowAlt(1.0f);
    SetTopAirflowHigh(1.0f);
    SetTopAirflowMedium(1.0f);
    SetTopAirflowLow(1.0f);
    SetTopGain(0);
    SetTopIntegration(0);
    for (int z = 0; z < 4; ++z) SetTopZoneAdjust(z, 0);
    for (int tc = 1; tc <= 5; ++tc) SetTcShift(tc, -3.0f);
    for (int z = 0; z < 4; ++z) SetSmallBottomZoneAdjust(z, 0);
}

// One step is 0.1 degree, so the shift spans -12.5 to 12.5.
f32 HardwareSettingsObject::GetCjShift() const { return LimitedRead(Record.CjShift) / 10.0f; }
void HardwareSettingsObject::SetCjShift(f32 celsius) { Record.CjShift = TenthsByte(celsius); }

u32 HardwareSettingsObject::GetSamples() const { return 20; }
void HardwareSettingsObject::SetSamples(u8 samples) { Record.Samples = samples; }

f32 HardwareSettingsObject::GetLimitFactor() const { return 0.1f; }
void HardwareSettingsObject::SetLimitFactor(f32) {}

// A byte above 60 reads as the 10 s default, not as the maximum: 60 gives 60000 ms, 61 gives
// 10000.
u32 HardwareSettingsObject::GetBlowerDelay() const {
    return (Record.BlowerDelay > MaxBlowerDelay ? 10u : Record.BlowerDelay) * 1000u;
}
void HardwareSettingsObject::SetBlowerDelay(u32 ms) { Record.BlowerDelay = DelaySeconds(ms, MaxBlowerDelay); }

// Same pattern as the blower delay: 20 gives 20000 ms, 21 falls back to 5000.
u32 HardwareSettingsObject::GetBypassDelay() const {
    return (Record.BypassDelay > MaxBypassDelay ? 5u : Record.BypassDelay) * 1000u;
}
void HardwareSettingsObject::SetBypassDelay(u32 ms) { Record.BypassDelay = DelaySeconds(ms, MaxBypassDelay); }

// A gain byte above 100 reads as 0.0 rather than 10.0, so a spoilt byte gives no gain instead of
// the highest one.
f32 HardwareSettingsObject::GetTopGain() const {
    return Record.TopGain > MaxGain ? 0.0f : Record.TopGain / 10.0f;
}
void HardwareSettingsObject::SetTopGain(f32 gain) { Record.TopGain = ScaledByte(gain, 10, MaxGain); }

// Bytes 251 to 255 read as 0.0, as with the gain.
f32 HardwareSettingsObject::GetTopIntegration() const {
    return Record.TopIntegration > MaxIntegration ? 0.0f : Record.TopIntegration / 100.0f;
}
void HardwareSettingsObject::SetTopIntegration(f32 v) {
    Record.TopIntegration = ScaledByte(v, 100, MaxIntegration);
}

f32 HardwareSettingsObject::GetTopAirflowLowAlt() const { return Fraction(Record.TopAirflowLowAlt); }
void HardwareSettingsObject::SetTopAirflowLowAlt(f32 v) {
    Record.TopAirflowLowAlt = ScaledByte(v, 100, MaxPercent);
}
f32 HardwareSettingsObject::GetTopAirflowMediumAlt() const { return Fraction(Record.TopAirflowMediumAlt); }
void HardwareSettingsObject::SetTopAirflowMediumAlt(f32 v) {
    Record.TopAirflowMediumAlt = ScaledByte(v, 100, MaxPercent);
}
f32 HardwareSettingsObject::GetTopAirflowHighAlt() const { return Fraction(Record.TopAirflowHighAlt); }
void HardwareSettingsObject::SetTopAirflowHighAlt(f32 v) {
    Record.TopAirflowHighAlt = ScaledByte(v, 100, MaxPercent);
}
f32 HardwareSettingsObject::GetTopAirflowLow() const { return Fraction(Record.TopAirflowLow); }
void HardwareSettingsObject::SetTopAirflowLow(f32 v) { Record.TopAirflowLow = ScaledByte(v, 100, MaxPercent); }
f32 HardwareSettingsObject::GetTopAirflowMedium() const { return Fraction(Record.TopAirflowMedium); }
void HardwareSettingsObject::SetTopAirflowMedium(f32 v) {
    Record.TopAirflowMedium = ScaledByte(v, 100, MaxPercent);
}
f32 HardwareSettingsObject::GetTopAirflowHigh() const { return Fraction(Record.TopAirflowHigh); }
void HardwareSettingsObject::SetTopAirflowHigh(f32 v) { Record.TopAirflowHigh = ScaledByte(v, 100, MaxPercent); }

// The small-preheater blower shares byte 6 with the alternative Low air flow of the head.
f32 HardwareSettingsObject::GetSmallBottomAirflow() const { return Fraction(Record.TopAirflowLowAlt); }
// Also changes what GetTopAirflowLowAlt returns; of the two setters, the one called last decides
// both levels.
void HardwareSettingsObject::SetSmallBottomAirflow(f32 v) {
    Record.TopAirflowLowAlt = ScaledByte(v, 100, MaxPercent);
}
f32 HardwareSettingsObject::GetLargeBottomAirflow() const { return Fraction(Record.LargeBottomAirflow); }
void HardwareSettingsObject::SetLargeBottomAirflow(f32 v) {
    Record.LargeBottomAirflow = ScaledByte(v, 100, MaxPercent);
}

// A zone outside 0 to 3 reads as 0, which a caller cannot tell from a stored 0.
u32 HardwareSettingsObject::GetTopZoneAdjust(int zone) const {
    if (!ValidZone(zone)) return 0;
    u8 stored = Record.TopZoneAdjust[zone];
    return stored > MaxTopZoneAdjust ? MaxTopZoneAdjust : stored;
}
// Unsigned, unlike the bottom zones: the top adjustment runs from 0 to 200 and cannot lower a
// zone. The limit comes before the cast, which would turn 256 into 0.
void HardwareSettingsObject::SetTopZoneAdjust(int zone, u32 celsius) {
    if (!ValidZone(zone)) return;
    Record.TopZoneAdjust[zone] = static_cast<u8>(celsius > MaxTopZoneAdjust ? MaxTopZoneAdjust : celsius);
}

f32 HardwareSettingsObject::GetBottomGain() const {
    return Record.BottomGain > MaxGain ? 0.0f : Record.BottomGain / 10.0f;
}
void HardwareSettingsObject::SetBottomGain(f32 gain) { Record.BottomGain = ScaledByte(gain, 10, MaxGain); }

f32 HardwareSettingsObject::GetBottomIntegration() const {
    return Record.BottomIntegration > MaxIntegration ? 0.0f : Record.BottomIntegration / 100.0f;
}
void HardwareSettingsObject::SetBottomIntegration(f32 v) {
    Record.BottomIntegration = ScaledByte(v, 100, MaxIntegration);
}

// Whole degrees, unlike the shifts in tenths that use the same limits.
i32 HardwareSettingsObject::GetLargeBottomZoneAdjust(int zone) const {
    return ValidZone(zone) ? LimitedRead(Record.LargeBottomZoneAdjust[zone]) : 0;
}
void HardwareSettingsObject::SetLargeBottomZoneAdjust(int zone, i32 celsius) {
    if (ValidZone(zone)) Record.LargeBottomZoneAdjust[zone] = LimitedSigned(celsius);
}

// These zones have bytes of their own; only the air flow is shared with the head.
i32 HardwareSettingsObject::GetSmallBottomZoneAdjust(int zone) const {
    return ValidZone(zone) ? LimitedRead(Record.SmallBottomZoneAdjust[zone]) : 0;
}
void HardwareSettingsObject::SetSmallBottomZoneAdjust(int zone, i32 celsius) {
    if (ValidZone(zone)) Record.SmallBottomZoneAdjust[zone] = LimitedSigned(celsius);
}

// Numbered from 1, so thermocouple 1 is TcShift[0]. Any other number reads as 0.0, and the setter
// ignores it.
f32 HardwareSettingsObject::GetTcShift(int tc) const {
    return (tc >= 1 && tc <= 5) ? LimitedRead(Record.TcShift[tc - 1]) / 10.0f : 0.0f;
}
void HardwareSettingsObject::SetTcShift(int tc, f32 celsius) {
    if (tc >= 1 && tc <= 5) Record.TcShift[tc - 1] = TenthsByte(celsius);
}

// Works on the raw bytes, so it can check a record before it is taken into use. A second call on
// the same record changes nothing and returns false.
bool RaiseStarvedAirflows(HardwareSettings* record) {
    // Listed by address because LargeBottomAirflow lies apart from the other six. An air-flow
    // field added to the record must be added here too, or it escapes the check.
    u8* flows[] = {&record->TopAirflowLowAlt, &record->TopAirflowMediumAlt, &record->TopAirflowHighAlt,
                   &record->TopAirflowLow,    &record->TopAirflowMedium,    &record->TopAirflowHigh,
                   &record->LargeBottomAirflow};
    bool raised = false;
    for (u8* flow : flows) {
        // 20 stays, while 19 and even 0 become 100. Bytes above 100 are left alone, since Fraction
        // already reads them as full air.
        if (*flow >= kMinHeatingAirflowPercent) continue;
        *flow = 100;
        raised = true;
    }
    return raised;
}

