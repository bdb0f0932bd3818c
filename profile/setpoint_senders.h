// Turning a zone's setpoints and ZoneMode word into controller commands: preheater choice and
// setpoint, preheater blowers, reflow-head setpoint, head air flow and nitrogen valves (Win32).
#pragma once

#include "base/types.h"

// Each returns 1 on success and 0 on failure; a failure is reported by the command that failed.
// Small, large or both preheaters by bits 8-15 of zoneMode; nothing is sent for any other.
u32 SendPreheatSetpoint(f32 setpoint, u32 zoneMode, u32 useCorrector);
u32 SetPreheatBlowers(u32 zoneMode);
u32 SendHeadSetpoint(f32 setpoint, u32 useCorrector);
// An air-flow level in bits 0-7 that no editor produces sends nothing and fails: the head must
// never be given heat without air.
u32 SetAirFlowLevel(u32 zoneMode);
