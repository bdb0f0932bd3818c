// Heater, blower and air-flow setpoint senders.
#include "profile/setpoint_senders.h"

#include "link/link.h"
#include "link/station.h"
#include "profile/profile_model.h"

namespace {

// Loop numbers and blower outputs are separate numberings: the head is loop 3 but blower output 2.
// Loops go to SetLoopSetPoint, blower outputs to the analog calls.
enum : u8 { LoopLarge = 2, LoopHead = 3, LoopSmall = 4 };
enum : u32 { BlowerHead = 2, BlowerLarge = 3, BlowerSmall = 4 };
// The order counts: SetAirFlowLevel compares ranges such as a <= AirHigh and a >= AirMediumN2, and
// AirLevels (7) is the first invalid level.
enum : u32 { AirLow, AirMedium, AirHigh, AirLowN2, AirMediumN2, AirHighN2, AirFull, AirLevels };
enum : i32 { InputMainsSelect = 6 };

// The second loop is sent only when the first was accepted, so 0 can also mean that the first loop
// already has its new value.
u32 SetLoops(u8 first, f32 firstValue, u8 second, f32 secondValue) {
    if (SetLoopSetPoint(first, firstValue) != LinkOk) return 0;
    return SetLoopSetPoint(second, secondValue) == LinkOk ? 1 : 0;
}

void SetValves(u32 on9, u32 on10, u32 on11) {
    SetOutputChecked(9, on9);
    SetOutputChecked(10, on10);
    SetOutputChecked(11, on11);
}

}  // namespace

u32 SendPreheatSetpoint(f32 setpoint, u32 zoneMode, u32 useCorrector) {
    f32 t = setpoint;
    switch (ZonePreheater(zoneMode)) {
    case PreheaterSmall:
        // The type is stored before SelectPreheatCorrections runs, so the selection sees the
        // preheater of this zone and not that of the last one.
        AppState.PreheaterType = 1;
        if (useCorrector) {
            SelectPreheatCorrections();
            t = SmallPreheatCorrector.MapNominalToActualLimited(t);
        }
        // The other preheater gets the off setpoint in the same call, so changing preheaters does
        // not leave the old one heating.
        return SetLoops(LoopSmall, t, LoopLarge, HeaterOffSetpoint);
    case PreheaterLarge:
        AppState.PreheaterType = 0;
        if (useCorrector) {
            SelectPreheatCorrections();
            t = LargePreheatCorrector.MapNominalToActual(t);
        }
        return SetLoops(LoopLarge, t, LoopSmall, HeaterOffSetpoint);
    case PreheaterBoth: {
        AppState.PreheaterType = 1;
        SelectPreheatCorrections();
        // With both running, the large preheater only keeps the surroundings warm.
        f32 surround = static_cast<f32>(AppSettings.PrehSurrSetPoint);
        // With a surround setpoint of 100, a zone at 150 gives large 100 and small 150, and a zone
        // at 80 gives 80 to both. The cap is applied before the correction, on nominal values.
        f32 large = t < surround ? t : surround;
        f32 small = t;
        if (useCorrector) {
            small = SmallPreheatCorrector.MapNominalToActualLimited(t);
            large = LargePreheatCorrector.MapNominalToActual(large);
        }
        return SetLoops(LoopSmall, small, LoopLarge, large);
    }
    default: return 0;
    }
}

namespace {

// A zone's heater may be on whatever air the record gives it: never less than it can heat in.
f32 HeatingAir(f32 level) { return level < kMinHeatingAirflow ? kMinHeatingAirflow : level; }

}  // namespace

// The heating blower is set first, and the idle one is stopped only if that worked. A mode without
// a preheater counts as success here, while SendPreheatSetpoint returns 0 for it.
u32 SetPreheatBlowers(u32 zoneMode) {
    HardwareSettingsObject* hw = GetHardwareSettings();
    switch (ZonePreheater(zoneMode)) {
    case PreheaterSmall:
        return SetAnalogChecked(BlowerSmall, HeatingAir(hw->GetSmallBottomAirflow())) &&
               SetAnalogChecked(BlowerLarge, 0.0f);
    case PreheaterLarge:
        return SetAnalogChecked(BlowerLarge, HeatingAir(hw->GetLargeBottomAirflow())) &&
               SetAnalogChecked(BlowerSmall, 0.0f);
    case PreheaterBoth:
        return SetAnalogChecked(BlowerSmall, HeatingAir(hw->GetSmallBottomAirflow())) &&
               SetAnalogChecked(BlowerLarge, HeatingAir(hw->GetLargeBottomAirflow()));
    default: return 1;
    }
}

u32 SendHeadSetpoint(f32 setpoint, u32 useCorrector) {
    f32 t = useCorrector ? ReflowCorrector.MapNominalToActual(setpoint) : setpoint;
    return SetLoopSetPoint(LoopHead, t) == LinkOk ? 1 : 0;
}

u32 SetAirFlowLevel(u32 zoneMode) {
    const u32 a = ZoneAirFlow(zoneMode);
    if (a >= AirLevels) return 0;
    u32 mains = 0;
    // The input is read on each call because it chooses between the normal and the Alt air flows
    // below. If it can't be read, valves and blower keep their state.
    if (ReadDigitalInput(InputMainsSelect, &mains) != LinkOk) return 0;
    AppState.MainsSelectInput = mains;
    // Plain air levels close the three nitrogen valves before the blower is set; the nitrogen
    // levels choose their valves further down.
    if (a <= AirHigh || a == AirFull) SetValves(0, 0, 0);

    HardwareSettingsObject* hw = GetHardwareSettings();
    const f32 low = HeatingAir(mains ? hw->GetTopAirflowLowAlt() : hw->GetTopAirflowLow());
    const f32 medium = HeatingAir(mains ? hw->GetTopAirflowMediumAlt() : hw->GetTopAirflowMedium());
    const f32 high = HeatingAir(mains ? hw->GetTopAirflowHighAlt() : hw->GetTopAirflowHigh());
    const bool nitrogen = AppSettings.Nitrogen != 0;
    f32 blower = 0.0f;
    switch (a) {
    case AirLow: blower = low; break;
    case AirMedium: blower = medium; break;
    case AirHigh: blower = high; break;
    case AirLowN2:
    case AirMediumN2:
    case AirHighN2:
        if (nitrogen) {
            // Valve 9 opens for all three nitrogen levels, 10 from medium up, 11 for high:
            // AirMediumN2 gives 1, 1, 0. The blower value stays 0, so gas takes the place of blown
            // air.
            SetValves(1, a >= AirMediumN2, a == AirHighN2);
        } else {
            // A station without nitrogen blows air at the matching level instead.
            blower = a == AirLowN2 ? low : a == AirMediumN2 ? medium : high;
            ReportError(3, 16);
        }
        break;
    case AirFull: blower = 1.0f; break;
    }
    return SetAnalogOutput(BlowerHead, blower) == LinkOk ? 1 : 0;
}
