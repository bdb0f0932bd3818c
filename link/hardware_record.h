// The station's 32-byte tuning and calibration record and the object that holds its one copy.
// The accessors are platform-free; loading and saving (registry, controller) live in
// link/hardware_settings.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/types.h"

// Stored format: the same bytes go to the registry value "Hardware" and to the controller.
struct HardwareSettings {
    int8_t CjShift;                  // tenths of a degree C
    u8 Samples;
    u8 BlowerDelay;                  // seconds
    u8 BypassDelay;                  // seconds
    u8 TopGain;                      // tenths
    u8 TopIntegration;               // hundredths
    u8 TopAirflowLowAlt;             // percent; also the small-preheater blower level
    u8 TopAirflowMediumAlt;          // percent
    u8 TopAirflowHighAlt;            // percent
    u8 TopAirflowLow;                // percent
    u8 TopAirflowMedium;             // percent
    u8 TopAirflowHigh;               // percent
    u8 TopZoneAdjust[4];             // degrees C: Preheat, Soak, Ramp, Reflow
    u8 BottomGain;                   // tenths
    u8 BottomIntegration;            // hundredths
    u8 LargeBottomAirflow;           // percent
    int8_t LargeBottomZoneAdjust[4]; // degrees C
    int8_t TcShift[5];               // tenths of a degree C
    int8_t SmallBottomZoneAdjust[4]; // degrees C
};
static_assert(sizeof(HardwareSettings) == 32);
static_assert(offsetof(HardwareSettings, TopAirflowLowAlt) == 6);
static_assert(offsetof(HardwareSettings, TopZoneAdjust) == 12);
static_assert(offsetof(HardwareSettings, BottomGain) == 16);
static_assert(offsetof(HardwareSettings, LargeBottomZoneAdjust) == 19);
static_assert(offsetof(HardwareSettings, TcShift) == 23);
static_assert(offsetof(HardwareSettings, SmallBottomZoneAdjust) == 28);

enum ZoneIndex { ZonePreheat = 0, ZoneSoak = 1, ZoneRamp = 2, ZoneReflow = 3 };

// Getters limit what they read, so a byte out of range reads as its field's fallback; setters
// limit to the same range, so what is stored is what reads back.
// The least air a heater is run with while its set point is above off: in less its element
// overheats. Stored air flows below it are refused where they come in (the pages' trackbars
// stop at it, the migration file and the controller's copy are checked), and the setpoint
// senders never give a heater less.
constexpr f32 kMinHeatingAirflow = 0.20f;
constexpr u32 kMinHeatingAirflowPercent = 20;

// Raises every air-flow byte of the record (6-11, 18) that is below the minimum heating flow to
// its default, full air. True when one was raised.
bool RaiseStarvedAirflows(HardwareSettings* record);

class HardwareSettingsObject {
public:
    HardwareSettings Record;
    u32 ControllerCopySize;  // the controller's copy is used only while this is non-zero

    HardwareSettingsObject();

    // Registry and controller transfer (link/hardware_settings.cpp).
    u32 LoadHardwareSettings();
    u32 SaveHardwareSettings();
    u32 SetHardwareDefaults();
    // The defaults, through the setters, in memory only.
    void ApplyHardwareDefaults();

    f32 GetCjShift() const;
    void SetCjShift(f32 celsius);
    u32 GetSamples() const;
    void SetSamples(u8 samples);
    f32 GetLimitFactor() const;
    void SetLimitFactor(f32 factor);
    u32 GetBlowerDelay() const;
    void SetBlowerDelay(u32 ms);
    u32 GetBypassDelay() const;
    void SetBypassDelay(u32 ms);

    f32 GetTopGain() const;
    void SetTopGain(f32 gain);
    f32 GetTopIntegration() const;
    void SetTopIntegration(f32 integration);
    f32 GetTopAirflowLowAlt() const;
    void SetTopAirflowLowAlt(f32 level);
    f32 GetTopAirflowMediumAlt() const;
    void SetTopAirflowMediumAlt(f32 level);
    f32 GetTopAirflowHighAlt() const;
    void SetTopAirflowHighAlt(f32 level);
    f32 GetTopAirflowLow() const;
    void SetTopAirflowLow(f32 level);
    f32 GetTopAirflowMedium() const;
    void SetTopAirflowMedium(f32 level);
    f32 GetTopAirflowHigh() const;
    void SetTopAirflowHigh(f32 level);
    f32 GetSmallBottomAirflow() const;
    void SetSmallBottomAirflow(f32 level);
    f32 GetLargeBottomAirflow() const;
    void SetLargeBottomAirflow(f32 level);

    u32 GetTopZoneAdjust(int zone) const;
    void SetTopZoneAdjust(int zone, u32 celsius);
    u32 GetTopZoneAdjustPreheat() const { return GetTopZoneAdjust(ZonePreheat); }
    u32 GetTopZoneAdjustSoak() const { return GetTopZoneAdjust(ZoneSoak); }
    u32 GetTopZoneAdjustRamp() const { return GetTopZoneAdjust(ZoneRamp); }
    u32 GetTopZoneAdjustReflow() const { return GetTopZoneAdjust(ZoneReflow); }
    void SetTopZoneAdjustPreheat(u32 v) { SetTopZoneAdjust(ZonePreheat, v); }
    void SetTopZoneAdjustSoak(u32 v) { SetTopZoneAdjust(ZoneSoak, v); }
    void SetTopZoneAdjustRamp(u32 v) { SetTopZoneAdjust(ZoneRamp, v); }
    void SetTopZoneAdjustReflow(u32 v) { SetTopZoneAdjust(ZoneReflow, v); }

    f32 GetBottomGain() const;
    void SetBottomGain(f32 gain);
    f32 GetBottomIntegration() const;
    void SetBottomIntegration(f32 integration);

    i32 GetLargeBottomZoneAdjust(int zone) const;
    void SetLargeBottomZoneAdjust(int zone, i32 celsius);
    i32 GetLargeBottomZoneAdjustPreheat() const { return GetLargeBottomZoneAdjust(ZonePreheat); }
    i32 GetLargeBottomZoneAdjustSoak() const { return GetLargeBottomZoneAdjust(ZoneSoak); }
    i32 GetLargeBottomZoneAdjustRamp() const { return GetLargeBottomZoneAdjust(ZoneRamp); }
    i32 GetLargeBottomZoneAdjustReflow() const { return GetLargeBottomZoneAdjust(ZoneReflow); }
    void SetLargeBottomZoneAdjustPreheat(i32 v) { SetLargeBottomZoneAdjust(ZonePreheat, v); }
    void SetLargeBottomZoneAdjustSoak(i32 v) { SetLargeBottomZoneAdjust(ZoneSoak, v); }
    void SetLargeBottomZoneAdjustRamp(i32 v) { SetLargeBottomZoneAdjust(ZoneRamp, v); }
    void SetLargeBottomZoneAdjustReflow(i32 v) { SetLargeBottomZoneAdjust(ZoneReflow, v); }

    i32 GetSmallBottomZoneAdjust(int zone) const;
    void SetSmallBottomZoneAdjust(int zone, i32 celsius);
    i32 GetSmallBottomZoneAdjustPreheat() const { return GetSmallBottomZoneAdjust(ZonePreheat); }
    i32 GetSmallBottomZoneAdjustSoak() const { return GetSmallBottomZoneAdjust(ZoneSoak); }
    i32 GetSmallBottomZoneAdjustRamp() const { return GetSmallBottomZoneAdjust(ZoneRamp); }
    i32 GetSmallBottomZoneAdjustReflow() const { return GetSmallBottomZoneAdjust(ZoneReflow); }
    void SetSmallBottomZoneAdjustPreheat(i32 v) { SetSmallBottomZoneAdjust(ZonePreheat, v); }
    void SetSmallBottomZoneAdjustSoak(i32 v) { SetSmallBottomZoneAdjust(ZoneSoak, v); }
    void SetSmallBottomZoneAdjustRamp(i32 v) { SetSmallBottomZoneAdjust(ZoneRamp, v); }
    void SetSmallBottomZoneAdjustReflow(i32 v) { SetSmallBottomZoneAdjust(ZoneReflow, v); }

    // Thermocouples 1 to 5.
    f32 GetTcShift(int tc) const;
    void SetTcShift(int tc, f32 celsius);
    f32 GetTcShift1() const { return GetTcShift(1); }
    f32 GetTcShift2() const { return GetTcShift(2); }
    f32 GetTcShift3() const { return GetTcShift(3); }
    f32 GetTcShift4() const { return GetTcShift(4); }
    f32 GetTcShift5() const { return GetTcShift(5); }
    void SetTcShift1(f32 v) { SetTcShift(1, v); }
    void SetTcShift2(f32 v) { SetTcShift(2, v); }
    void SetTcShift3(f32 v) { SetTcShift(3, v); }
    void SetTcShift4(f32 v) { SetTcShift(4, v); }
    void SetTcShift5(f32 v) { SetTcShift(5, v); }
};

// The one object of the run, created and loaded at the first call (link/hardware_settings.cpp).
HardwareSettingsObject* GetHardwareSettings();
