// What the calibration pages measure and where it goes: the flow levels of the flow trackbar,
// the zone adjustments of the temperature calibrations, the correctors reloaded from them and
// the camera settings of the Optical procedure. Platform-free; saving the record is the
// caller's (link/hardware_settings.cpp).
#pragma once

#include "link/correctors.h"
#include "link/hardware_record.h"
#include "base/process_model.h"

// Analog outputs that the flow pages drive.
enum CalBlower : u32 { ReflowHeadBlower = 2, LargePreheatBlower = 3, SmallPreheatBlower = 4 };

// The blower and the record field of a flow page (kinds 53 to 56).
struct CalFlowSetting {
    u32 AnalogOutput;
    f32 (HardwareSettingsObject::*Get)() const;
    void (HardwareSettingsObject::*Set)(f32);
};
// The setting of the flow page of kind: the preheater chosen (AppState.PreheaterType) decides
// kind 53, the "110/220" input (AppState.MainsSelectInput) kinds 54 to 56. 0 when kind is no
// flow page.
u32 FindCalFlowSetting(u32 kind, u32 preheaterType, u32 mainsSelectInput, CalFlowSetting* setting);
// 1 for the flow page whose Next saves the hardware settings: the last flow page of its list.
u32 CalFlowPageSaves(u32 kind);

// Trackbar position (percent, 0 to 100) of a level, rounded: a level is held as a float of the
// stored byte / 100, which truncating would show one percent low (0.53 as 52).
u32 FlowPercent(f32 level);
// Level of a trackbar position, as the blower and the setter take it.
f32 FlowLevel(u32 position);
// The trackbar position of the page's stored level.
u32 LoadFlowPosition(const HardwareSettingsObject& hw, const CalFlowSetting& setting);
// A trackbar position into the record (memory only); returns the level for the blower.
f32 StoreFlowPosition(HardwareSettingsObject& hw, const CalFlowSetting& setting, u32 position);

// The flow label's text of a percentage: "%3u %%".
void FormatPercentValue(char* buffer, u32 size, u32 value);

// The result of a temperature calibration page left with Next: the reflow-head adjustments
// (bytes 12-15) and those of the chosen preheater (19-22 large, 28-31 small) from the run
// engine's zone corrections 0 to 3.
void StoreCalTemperatureResults(HardwareSettingsObject& hw, const i32 reflowCorrections[4],
                                const i32 preheatCorrections[4], u32 preheaterType);
// The three correctors from the record, as the next profile run maps with them.
void ReloadCalCorrectors(const HardwareSettingsObject& hw, CLPrehCorr& large, CSPrehCorr& small,
                         CReflCorr& reflow);

// The camera settings of a vision page into every page record of an Optical calibration (the
// page's own included); other procedures keep each page's own.
void CopyOpticalSettings(const ProcessStep* from, ProcessStep* const* pages, u32 pageCount,
                         u32 calibrationType);

// The head's height taught on a page, stored when the page is left (either way) into its own
// record and the neighbours that take it (the Place page's into the record six on, where the
// head returns to place). Returns the number of records written; kinds that teach no height
// write none.
u32 StoreCalTaughtHeights(ProcessStep* step, f32 headPosition);
