// The calibration results: flow levels and their percentages, zone adjustments, correctors and
// the Optical procedure's camera settings.
#include "process/calibration_results.h"

#include <cmath>
#include <cstdio>

#include "process/calibration_procedures.h"

// Returns 0 and leaves *setting untouched for any other kind, so a caller must check the result
// before calling through the member pointers.
u32 FindCalFlowSetting(u32 kind, u32 preheaterType, u32 mainsSelectInput, CalFlowSetting* setting) {
    using H = HardwareSettingsObject;
    // Only the value 1 picks the Alt fields. The blower is the same either way; just the record
    // field changes.
    const bool alt = mainsSelectInput == 1;
    switch (kind) {
    case CalFlowPreheater:
        *setting = preheaterType == 0 ? CalFlowSetting{LargePreheatBlower, &H::GetLargeBottomAirflow, &H::SetLargeBottomAirflow}
                                      : CalFlowSetting{SmallPreheatBlower, &H::GetSmallBottomAirflow, &H::SetSmallBottomAirflow};
        return 1;
    case CalFlowReflowLow:
        *setting = alt ? CalFlowSetting{ReflowHeadBlower, &H::GetTopAirflowLowAlt, &H::SetTopAirflowLowAlt}
                       : CalFlowSetting{ReflowHeadBlower, &H::GetTopAirflowLow, &H::SetTopAirflowLow};
        return 1;
    case CalFlowReflowMedium:
        *setting = alt ? CalFlowSetting{ReflowHeadBlower, &H::GetTopAirflowMediumAlt, &H::SetTopAirflowMediumAlt}
                       : CalFlowSetting{ReflowHeadBlower, &H::GetTopAirflowMedium, &H::SetTopAirflowMedium};
        return 1;
    case CalFlowReflowHigh:
        *setting = alt ? CalFlowSetting{ReflowHeadBlower, &H::GetTopAirflowHighAlt, &H::SetTopAirflowHighAlt}
                       : CalFlowSetting{ReflowHeadBlower, &H::GetTopAirflowHigh, &H::SetTopAirflowHigh};
        return 1;
    default:
        return 0;
    }
}

// A level set on the low or medium reflow page therefore waits in memory until Next on the high
// page saves it with the others.
u32 CalFlowPageSaves(u32 kind) { return kind == CalFlowPreheater || kind == CalFlowReflowHigh; }

// Adds 0.5 and takes the floor, so halves go up: 0.125 gives 12.5 + 0.5 = 13, shown as 13 percent.
u32 FlowPercent(f32 level) {
    const double percent = std::floor(static_cast<double>(level) * 100.0 + 0.5);
    // Written as a negated test because every comparison with NaN is false. Converting NaN or a
    // negative value to u32 would be undefined.
    if (!(percent > 0.0)) return 0;  // also NaN
    return percent > 100.0 ? 100u : static_cast<u32>(percent);
}

// Positions outside the range are moved to its nearer end: 250 gives 1.0, and 0 gives the least
// airflow allowed while heating. FlowPercent has no such lower limit, so a smaller stored level
// still loads as its own percentage.
f32 FlowLevel(u32 position) {
    if (position < kMinHeatingAirflowPercent) position = kMinHeatingAirflowPercent;
    return static_cast<f32>(position > 100 ? 100 : position) / 100.0f;
}

u32 LoadFlowPosition(const HardwareSettingsObject& hw, const CalFlowSetting& setting) {
    return FlowPercent((hw.*setting.Get)());
}

f32 StoreFlowPosition(HardwareSettingsObject& hw, const CalFlowSetting& setting, u32 position) {
    // The record and the blower both get this limited level, not the raw position.
    const f32 level = FlowLevel(position);
    (hw.*setting.Set)(level);
    return level;
}

// The number is padded to three places, so 7 becomes "  7 %" and 100 becomes "100 %", and the
// label keeps its length.
void FormatPercentValue(char* buffer, u32 size, u32 value) { std::snprintf(buffer, size, "%3u %%", value); }

void StoreCalTemperatureResults(HardwareSettingsObject& hw, const i32 reflowCorrections[4],
                                const i32 preheatCorrections[4], u32 preheaterType) {
    // The zone constants also index the four-entry arrays, so they must stay within 0 to 3.
    for (int zone = ZonePreheat; zone <= ZoneReflow; zone++) {
        // The run engine keeps these within 0 to 200; a negative one would store as 200.
        const i32 reflow = reflowCorrections[zone];
        // Without the test for negatives, -1 would turn into 4294967295 in the conversion to u32.
        hw.SetTopZoneAdjust(zone, reflow < 0 ? 0u : static_cast<u32>(reflow));
    }
    for (int zone = ZonePreheat; zone <= ZoneReflow; zone++) {
        // Type 0 is the large preheater and any other value the small one, as in
        // FindCalFlowSetting. Only the chosen preheater's fields change.
        if (preheaterType == 0) hw.SetLargeBottomZoneAdjust(zone, preheatCorrections[zone]);
        else hw.SetSmallBottomZoneAdjust(zone, preheatCorrections[zone]);
    }
}

void ReloadCalCorrectors(const HardwareSettingsObject& hw, CLPrehCorr& large, CSPrehCorr& small,
                         CReflCorr& reflow) {
    // The correctors read the record as it stands in memory, so new zone adjustments must be
    // stored in it first.
    large.LoadFrom(hw);
    small.LoadFrom(hw);
    reflow.LoadFrom(hw);
}

void CopyOpticalSettings(const ProcessStep* from, ProcessStep* const* pages, u32 pageCount,
                         u32 calibrationType) {
    if (calibrationType != CalibrationOptical) return;
    // Read once: the page's own record is among the pages written.
    const f32 top = from->TopLampLevel, bottom = from->BottomLampLevel;
    const f32 focus = from->CameraFocus, zoom = from->CameraZoom;
    for (u32 i = 0; i < pageCount; i++) {
        pages[i]->TopLampLevel = top;
        pages[i]->BottomLampLevel = bottom;
        pages[i]->CameraFocus = focus;
        pages[i]->CameraZoom = zoom;
    }
}

namespace {

// Record offsets from the page that take its taught height; 0 is the page itself, 99 ends.
struct TaughtHeightRow {
    u32 Kind;
    // A row with fewer than four offsets needs End. Its unfilled places are 0, which would
    // otherwise count as the page itself: the Place row would then write its own record besides
    // the one six on.
    i32 Offsets[4];
};
constexpr i32 End = 99;
const TaughtHeightRow TaughtHeightTable[] = {
    {MoveComponent, {1, 0, End}},      {SecondMoveNozzle, {2, 1, 0, End}},
    {CalPlace, {6, End}},              {CalFixtureCenter, {0, -1, End}},
    {CalAlign, {1, 0, -1, End}},       {CalFocus, {1, 0, End}},
    {CalRealign, {1, 0, -1, End}},     {CalHeadAlign, {0, End}},
    {CalCameraCenter, {1, 0, End}},    {CalMirrorCenter, {0, End}},
    {CalFocusFinal, {0, End}},
};

// The record offset places from step in CurrentProcess, or null outside the table.
ProcessStep* CalStepAt(ProcessStep* step, i32 offset) {
    // Subtracting the pointers gives the record's index. The sum is signed, so offset -1 from
    // record 0 gives -1 and is refused below.
    const i64 index = step - CurrentProcess.StepTable;
    if (index < 0 || index >= ProcessStepCount) return nullptr;
    const i64 at = index + offset;
    return at >= 0 && at < ProcessStepCount ? CurrentProcess.StepTable + at : nullptr;
}

}  // namespace

// Neighbours are found by position alone, without a look at their Kind, so this table must match
// the order of the step lists. A CalAlign page at index 5 writes records 6, 5 and 4 and returns 3;
// at index 0 it writes 1 and 0 and returns 2.
u32 StoreCalTaughtHeights(ProcessStep* step, f32 headPosition) {
    for (const TaughtHeightRow& row : TaughtHeightTable) {
        if (row.Kind != step->Kind) continue;
        u32 written = 0;
        for (i32 offset : row.Offsets) {
            if (offset == End) break;
            if (ProcessStep* target = CalStepAt(step, offset)) {
                target->TaughtHeight = headPosition;
                written++;
            }
        }
        return written;
    }
    return 0;
}
