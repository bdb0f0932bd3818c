// Any 32 bytes as the "Hardware" registry value or the controller's copy of the record: every
// getter reads inside its field's range, a value read and set again reads back the same, the
// starved air flows are raised once and for all, and the correctors built from the record map
// to finite values that keep their limits and, for rising points, undo each other.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "link/correctors.h"

// Each input is copied over one shared settings object, whose raw bytes are first read through the
// getters and then carried through the setters into a second object. After that the low air flows
// are raised in place, so the correctors checked last work beside the raised record and not the
// input as it came. A failed check aborts the process, which the fuzzer reports as a crash along
// with the input that caused it.
static HardwareSettingsObject Record;
// Defined here so that code asking for the program's settings gets the record under test; the
// correctors are given no record of their own.
HardwareSettingsObject* GetHardwareSettings() { return &Record; }

namespace {

// Calls abort directly, so unlike assert it still works in a build with NDEBUG.
void Require(bool ok) {
    if (!ok) std::abort();
}

// A NaN fails both comparisons, so it counts as out of range.
bool Within(f32 v, f32 lo, f32 hi) { return v >= lo && v <= hi; }

void CheckRanges(const HardwareSettingsObject& hw) {
    Require(Within(hw.GetCjShift(), -12.5f, 12.5f));
    Require(hw.GetBlowerDelay() <= 60000 && hw.GetBypassDelay() <= 20000);
    Require(Within(hw.GetTopGain(), 0, 10) && Within(hw.GetBottomGain(), 0, 10));
    Require(Within(hw.GetTopIntegration(), 0, 2.5f) && Within(hw.GetBottomIntegration(), 0, 2.5f));
    const f32 flows[] = {hw.GetTopAirflowLowAlt(), hw.GetTopAirflowMediumAlt(), hw.GetTopAirflowHighAlt(),
                         hw.GetTopAirflowLow(),    hw.GetTopAirflowMedium(),    hw.GetTopAirflowHigh(),
                         hw.GetSmallBottomAirflow(), hw.GetLargeBottomAirflow()};
    for (f32 f : flows) Require(Within(f, 0, 1));
    // The valid zones are 0 to 3; -1 and 4 check that an index just outside still yields a value
    // in range.
    for (int z = -1; z <= 4; ++z) {
        Require(hw.GetTopZoneAdjust(z) <= 200);
        Require(hw.GetLargeBottomZoneAdjust(z) >= -125 && hw.GetLargeBottomZoneAdjust(z) <= 125);
        Require(hw.GetSmallBottomZoneAdjust(z) >= -125 && hw.GetSmallBottomZoneAdjust(z) <= 125);
    }
    // Thermocouples run from 1 to 5, so 0 and 6 are the indexes just outside.
    for (int tc = 0; tc <= 6; ++tc) Require(Within(hw.GetTcShift(tc), -12.5f, 12.5f));
}

// Every value the pages show, written back through its setter, reads back unchanged.
void CheckReadBack(const HardwareSettingsObject& hw) {
    HardwareSettingsObject again;
    // The pattern stands in for stale contents: a setter that writes nothing, or writes to the
    // wrong field, leaves 0xA5 behind for the comparisons to find.
    std::memset(&again.Record, 0xA5, sizeof again.Record);
    again.SetCjShift(hw.GetCjShift());
    again.SetBlowerDelay(hw.GetBlowerDelay());
    again.SetBypassDelay(hw.GetBypassDelay());
    again.SetTopGain(hw.GetTopGain());
    again.SetBottomGain(hw.GetBottomGain());
    again.SetTopIntegration(hw.GetTopIntegration());
    again.SetBottomIntegration(hw.GetBottomIntegration());
    again.SetTopAirflowLowAlt(hw.GetTopAirflowLowAlt());
    again.SetTopAirflowMediumAlt(hw.GetTopAirflowMediumAlt());
    again.SetTopAirflowHighAlt(hw.GetTopAirflowHighAlt());
    again.SetTopAirflowLow(hw.GetTopAirflowLow());
    again.SetTopAirflowMedium(hw.GetTopAirflowMedium());
    again.SetTopAirflowHigh(hw.GetTopAirflowHigh());
    again.SetLargeBottomAirflow(hw.GetLargeBottomAirflow());
    for (int z = 0; z < 4; ++z) {
        again.SetTopZoneAdjust(z, hw.GetTopZoneAdjust(z));
        again.SetLargeBottomZoneAdjust(z, hw.GetLargeBottomZoneAdjust(z));
        again.SetSmallBottomZoneAdjust(z, hw.GetSmallBottomZoneAdjust(z));
    }
    for (int tc = 1; tc <= 5; ++tc) again.SetTcShift(tc, hw.GetTcShift(tc));
    // Comparing starts only after the last setter has run, so a setter that spoils a neighbouring
    // field shows too. The floats are compared exactly: a scaled value has to return to the same
    // stored step, not merely a near one.
    Require(again.GetCjShift() == hw.GetCjShift());
    Require(again.GetBlowerDelay() == hw.GetBlowerDelay() && again.GetBypassDelay() == hw.GetBypassDelay());
    Require(again.GetTopGain() == hw.GetTopGain() && again.GetBottomGain() == hw.GetBottomGain());
    Require(again.GetTopIntegration() == hw.GetTopIntegration());
    Require(again.GetBottomIntegration() == hw.GetBottomIntegration());
    Require(again.GetTopAirflowLowAlt() == hw.GetTopAirflowLowAlt());
    Require(again.GetTopAirflowMediumAlt() == hw.GetTopAirflowMediumAlt());
    Require(again.GetTopAirflowHighAlt() == hw.GetTopAirflowHighAlt());
    Require(again.GetTopAirflowLow() == hw.GetTopAirflowLow());
    Require(again.GetTopAirflowMedium() == hw.GetTopAirflowMedium());
    Require(again.GetTopAirflowHigh() == hw.GetTopAirflowHigh());
    Require(again.GetLargeBottomAirflow() == hw.GetLargeBottomAirflow());
    for (int z = 0; z < 4; ++z) {
        Require(again.GetTopZoneAdjust(z) == hw.GetTopZoneAdjust(z));
        Require(again.GetLargeBottomZoneAdjust(z) == hw.GetLargeBottomZoneAdjust(z));
        Require(again.GetSmallBottomZoneAdjust(z) == hw.GetSmallBottomZoneAdjust(z));
    }
    for (int tc = 1; tc <= 5; ++tc) Require(again.GetTcShift(tc) == hw.GetTcShift(tc));
}

// Equal neighbours and NaN do not count as rising, since a flat stretch has no single way back.
bool Rising(const f32* points, i32 count) {
    for (i32 i = 1; i < count; ++i)
        if (!(points[i] > points[i - 1])) return false;
    return true;
}

// Load has to come first, because the points and their count are read from the corrector
// afterwards.
void CheckCorrector(CCorrector& c) {
    c.Load();
    Require(c.count == 5);
    const bool rising = Rising(c.actual, c.count);
    // Points that do not rise may peak anywhere, so the last one cannot be taken as the highest.
    f32 highest = c.actual[0];
    for (i32 i = 1; i < c.count; ++i) highest = std::fmax(highest, c.actual[i]);
    // 12.5 is exact in binary, so the steps gather no error and the 61st value is 700 itself.
    for (f32 x = -50; x <= 700; x += 12.5f) {
        const f32 a = c.MapNominalToActual(x), n = c.MapActualToNominal(x);
        const f32 al = c.MapNominalToActualLimited(x), nl = c.MapActualToNominalLimited(x);
        Require(std::isfinite(a) && std::isfinite(n) && std::isfinite(al) && std::isfinite(nl));
        // The way back is asked only of the unlimited maps, as a limit sends many inputs to one
        // output.
        if (rising) Require(std::fabs(c.MapActualToNominal(a) - x) < 0.05f);
    }
    if (c.nominal[c.count - 1] < 350) Require(c.MapNominalToActualLimited(350) <= 500.01f);
    if (highest < 500) Require(c.MapActualToNominalLimited(500) >= 349.99f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Returning -1 keeps an input of the wrong size out of the fuzzer's corpus.
    if (size != sizeof(HardwareSettings)) return -1;
    std::memcpy(&Record.Record, data, size);
    CheckRanges(Record);
    CheckReadBack(Record);

    HardwareSettings before = Record.Record;
    const bool raised = RaiseStarvedAirflows(&Record.Record);
    const u8* flows[] = {&Record.Record.TopAirflowLowAlt, &Record.Record.TopAirflowMediumAlt,
                         &Record.Record.TopAirflowHighAlt, &Record.Record.TopAirflowLow,
                         &Record.Record.TopAirflowMedium,  &Record.Record.TopAirflowHigh,
                         &Record.Record.LargeBottomAirflow};
    for (const u8* f : flows) Require(*f >= kMinHeatingAirflowPercent);
    // The result must tell exactly whether a byte changed: true with no change fails, and so does
    // a silent change.
    Require(raised == (std::memcmp(&before, &Record.Record, sizeof before) != 0));
    // A second pass must find nothing left to raise.
    Require(!RaiseStarvedAirflows(&Record.Record));

    CReflCorr reflow;
    CSPrehCorr small;
    CLPrehCorr large;
    CheckCorrector(reflow);
    CheckCorrector(small);
    CheckCorrector(large);
    return 0;
}
