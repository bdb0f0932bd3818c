// Loop parameters brought into effect from the hardware settings record, the one-time migration
// file of an earlier installation, and the start-up check of the heater temperatures.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "link/link.h"
#include "link/migration_values.h"
#include "link/station.h"

#include "base/texts.h"

// Brings the stored heater settings into use. DownloadLoopParameters takes a reading, goes on only
// if CheckTemperatures accepts it, then sends the loop tuning and copies corrections and shifts
// into TemperatureState for later readings. The import path writes values from an ini file into
// the same shared settings object. An implausible reading leads to OverTemperatureStop, which
// resets the controller. A result of 0 means failure throughout, 1 means success, and 4 marks a
// rejected import.
CReflCorr ReflowCorrector;
CSPrehCorr SmallPreheatCorrector;
CLPrehCorr LargePreheatCorrector;

// Must stay a full path: GetPrivateProfileStringA looks for a bare file name in the Windows
// directory, while FindFirstFileA would look in the current one.
const char* MigrationFilePath = "c:\\winnt\\tvk_migr.ini";

namespace {

constexpr UINT IdsError = 12;
constexpr UINT IdsSwitchOff = 332;

bool MigrationFileExists() {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(MigrationFilePath, &found);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return true;
}

// Fixes the element order that both correction tables share: preheat, soak, ramp, reflow. The
// fifth element has no setting and is set to 0.
void FillCorrections(i32* corrections, i32 preheat, i32 soak, i32 ramp, i32 reflow) {
    corrections[0] = preheat;
    corrections[1] = soak;
    corrections[2] = ramp;
    corrections[3] = reflow;
    corrections[4] = 0;
}

}  // namespace

// Hands back 4 so that a caller can report and return in one statement, with a value distinct from
// its own 0 and 1.
u32 ReportLoopParameterError() {
    ReportError(10, 1);
    return 4;
}

u32 ImportMigrationLoops() {
    if (SetDigitalOutput(7, 1) != LinkOk) return 0;
    HardwareSettingsObject* hw = GetHardwareSettings();
    if (!MigrationFileExists()) return 1;

    hw->SetLimitFactor(0.1f);
    hw->SetSamples(20);
    hw->SetBlowerDelay(10000);
    hw->SetBypassDelay(5000);
    for (int tc = 1; tc <= 5; ++tc) hw->SetTcShift(tc, -3.0f);

    // A missing key stops the import with the keys read so far applied. A bad value is left
    // out and the import goes on: one bad number need not cost the good values of the others.
    // Either way the operator is told once.
    bool skipped = false;
    for (int key = 0; key < migration::KeyCount; ++key) {
        char value[255];
        GetPrivateProfileStringA(migration::Section, migration::Keys[key], "None", value, sizeof value,
                                 MigrationFilePath);
        if (std::strcmp(value, "None") == 0) return ReportLoopParameterError();
        if (!migration::ApplyValue(*hw, key, value)) skipped = true;
    }
    return skipped ? ReportLoopParameterError() : 1;
}

void SelectPreheatCorrections() {
    HardwareSettingsObject* hw = GetHardwareSettings();
    // Non-zero selects the small set, zero the large one. The table is overwritten in place, so
    // this must run again whenever PreheaterType changes.
    if (AppState.PreheaterType)
        FillCorrections(TemperatureState.PreheatCorrections, hw->GetSmallBottomZoneAdjustPreheat(),
                        hw->GetSmallBottomZoneAdjustSoak(), hw->GetSmallBottomZoneAdjustRamp(),
                        hw->GetSmallBottomZoneAdjustReflow());
    else
        FillCorrections(TemperatureState.PreheatCorrections, hw->GetLargeBottomZoneAdjustPreheat(),
                        hw->GetLargeBottomZoneAdjustSoak(), hw->GetLargeBottomZoneAdjustRamp(),
                        hw->GetLargeBottomZoneAdjustReflow());
}

u32 DownloadLoopParameters() {
    HardwareSettingsObject* hw = GetHardwareSettings();
    // Reading and check come before any tuning is sent, so an unreachable controller or an
    // implausible temperature leaves the loops as they were.
    if (ReadTemperatures(0, TemperatureState.CurrentReadings) != LinkOk) return 0;
    if (!CheckTemperatures(TemperatureState.CurrentReadings)) return 0;
    // Set before SelectPreheatCorrections below, which therefore picks the large set.
    AppState.PreheaterType = 0;

    f32 gain = hw->GetBottomGain(), integration = hw->GetBottomIntegration();
    if (SetLoopTuning(2, gain, integration) != LinkOk) return 0;
    // Loop 4 has no settings of its own: it follows loop 2 with 0.1 less on both values, so a
    // bottom gain of 1.0 sends 0.9. A failure at any of these steps returns at once, and loops
    // already tuned keep their new values.
    if (SetLoopTuning(4, gain - 0.1f, integration - 0.1f) != LinkOk) return 0;
    if (SetLoopTuning(3, hw->GetTopGain(), hw->GetTopIntegration()) != LinkOk) return 0;
    if (!TurnHeatersOff()) return 0;

    SelectPreheatCorrections();
    // The correctors are loaded only after every controller command above has succeeded; an
    // earlier return leaves the correction tables and shifts unchanged.
    LargePreheatCorrector.Load();
    SmallPreheatCorrector.Load();
    FillCorrections(TemperatureState.ReflowCorrections, static_cast<i32>(hw->GetTopZoneAdjustPreheat()),
                    static_cast<i32>(hw->GetTopZoneAdjustSoak()), static_cast<i32>(hw->GetTopZoneAdjustRamp()),
                    static_cast<i32>(hw->GetTopZoneAdjustReflow()));
    ReflowCorrector.Load();
    // Thermocouple numbers start at 1 and the array at 0, so shift 5 lands in element 4. The
    // readings checked above were taken before these shifts were stored.
    for (int tc = 1; tc <= 5; ++tc) TemperatureState.TcShifts[tc - 1] = hw->GetTcShift(tc);
    TemperatureState.CjOffset = hw->GetCjShift();

    AppState.BlowersOn = 1;
    return TurnBlowersOff() ? 1 : 0;
}

u32 OverTemperatureStop() {
    // The message is the fallback for a controller that cannot be reset. MessageBoxA blocks, so
    // the caller's own error report waits until it is closed.
    if (ResetController() == LinkOk) return 1;
    char text[256], caption[256];
    LoadTextOr(IdsSwitchOff, "IMMIDIATLY SWITCH OFF !!!", text, sizeof text);
    LoadTextOr(IdsError, "Error", caption, sizeof caption);
    MessageBoxA(AppWindows.MainWindowHandle, text, caption, MB_OK | MB_ICONHAND);
    return 0;
}

// Limits of a plausible heater reading; NaN (a reading that is no number) is not plausible.
u32 CheckTemperatures(const f32* r) {
    struct Test {
        f32 value;
        bool below;
        u32 code;
    };
    // Two limits for each of two readings, 0 to 800 inclusive, each with its own error code. They
    // are tested in this order, which is also the order of the reports.
    const Test tests[4] = {{r[6], true, 7}, {r[6], false, 8}, {r[5], true, 9}, {r[5], false, 10}};
    u32 ok = 1;
    for (const Test& t : tests) {
        // The upper test is written as a negation so that NaN fails it: NaN < 0 is false, but
        // !(NaN <= 800) is true, giving code 8 or 10.
        bool bad = t.below ? t.value < 0.0f : !(t.value <= 800.0f);
        if (!bad) continue;
        // The reset comes before the report, and the loop carries on: with both readings at -5 the
        // controller is reset twice and codes 7 and 9 are reported.
        OverTemperatureStop();
        ReportError(3, t.code);
        ok = 0;
    }
    if (ok) return 1;
    char text[256], caption[256];
    // Shown once after all tests, however many failed. r[7] appears here for information, so r
    // must reach at least element 7.
    std::snprintf(text, sizeof text,
                  "Current Temperature measurement is: Reflow Head  %f  Preheater  %f  Overtemp  %f ", r[6], r[5],
                  r[7]);
    LoadTextOr(IdsError, "Error", caption, sizeof caption);
    MessageBoxA(AppWindows.MainWindowHandle, text, caption, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

// Saved before the file goes: a save that fails keeps the file, so its values are imported
// again at the next start instead of being lost.
u32 ApplyMigrationIni() {
    GetHardwareSettings();
    if (!MigrationFileExists()) return 1;
    if (GetHardwareSettings()->SaveHardwareSettings() != 1) return 0;
    DeleteFileA(MigrationFilePath);
    if (ImportMigrationLoops() != 0) return 1;
    return DownloadLoopParameters();
}
