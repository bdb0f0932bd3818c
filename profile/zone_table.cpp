// Default zones and the zone copy between a profile window and a process step.
#include "profile/zone_table.h"

namespace {
// The table below is filled by position, so the order of these fields matters.
struct DefaultZone {
    f32 Preheat, Head;
    u32 Mode, Bar, Progress;
};
// In each mode, bits 8-15 choose the preheater and bits 0-7 the air flow: 0x201 is preheater 2
// with air level 1. Colours are COLORREF values with red in the lowest byte, so 0x0000FF is red.
const DefaultZone DefaultZones[ProfileZoneCount] = {
    {317, 150, 0x201, 0xE0E040, 0xFFFF00}, {317, 200, 0x202, 0x40E0E0, 0x00FFFF},
    {280, 240, 0x102, 0x0080E0, 0x00A0FF}, {250, 265, 0x102, 0x2020E0, 0x0000FF},
    {20, 50, 0x302, 0xFFA040, 0xFF8020},   {20, 50, 0x302, 0xFFA040, 0xFF8020},
};
const u32 DefaultZoneMs = 100000;
}  // namespace

void SetDefaultZoneColours(ProfileZone* zones) {
    for (u32 i = 0; i < ProfileZoneCount; i++) {
        zones[i].BarColour = DefaultZones[i].Bar;
        zones[i].ProgressColour = DefaultZones[i].Progress;
    }
}

void SetDefaultZoneTable(ProfileZone* zones) {
    for (u32 i = 0; i < ProfileZoneCount; i++) {
        zones[i].StartMs = i * DefaultZoneMs;
        zones[i].EndMs = (i + 1) * DefaultZoneMs;
        zones[i].PreheatSetpoint = DefaultZones[i].Preheat;
        zones[i].HeadSetpoint = DefaultZones[i].Head;
        zones[i].ZoneMode = DefaultZones[i].Mode;
    }
    SetDefaultZoneColours(zones);
}

// Only lengths are stored, not start times, so LoadZonesFromStep can rebuild the zones end to end.
void StoreZonesToStep(const ProfileZone* zones, ProcessStep* step) {
    for (u32 i = 0; i < ProfileZoneCount; i++) {
        step->ZoneMode[i] = zones[i].ZoneMode;
        // Filled by position: preheat first, then head, as the step's setpoint record declares
        // them.
        step->ZoneSetpoint[i] = {zones[i].PreheatSetpoint, zones[i].HeadSetpoint};
        step->ZoneDurationMs[i] = zones[i].EndMs - zones[i].StartMs;
    }
}

void LoadZonesFromStep(ProfileZone* zones, const ProcessStep* step) {
    // Durations come from files: u32 sums wrap rather than overflow, so no input is undefined.
    zones[0].StartMs = 0;
    zones[0].EndMs = step->ZoneDurationMs[0];
    // Each zone starts where the one before it ends. Durations of 90000 and 60000 ms put zone 1 at
    // 90000 to 150000.
    for (u32 i = 1; i < ProfileZoneCount; i++) {
        zones[i].StartMs = zones[i - 1].EndMs;
        zones[i].EndMs = zones[i].StartMs + step->ZoneDurationMs[i];
    }
    // Replaces what the loop derived from the step, so it must follow the loop.
    zones[ClosingZone].StartMs = zones[4].EndMs;
    zones[ClosingZone].EndMs = zones[4].EndMs + ClosingZoneMs;
    for (u32 i = 0; i < ProfileZoneCount; i++) {
        zones[i].PreheatSetpoint = step->ZoneSetpoint[i].PreheatSetpoint;
        zones[i].HeadSetpoint = step->ZoneSetpoint[i].HeadSetpoint;
        zones[i].ZoneMode = step->ZoneMode[i];
    }
    // Comes after the copy, which would otherwise put the step's setpoints back. The closing
    // slot's mode still comes from the step.
    zones[ClosingZone].PreheatSetpoint = HeaterOffSetpoint;
    zones[ClosingZone].HeadSetpoint = HeaterOffSetpoint;
}
