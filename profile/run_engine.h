// The profile run on the station: the engine of run_core.h with the controller, the program's
// flags and the wizards' windows behind it (Win32).
#pragma once

#include <windows.h>

#include "profile/run_core.h"

// The run's end and stop, as the main profile window receives it (the same id as the phase
// message the notify window receives).
constexpr UINT MsgProfileStopped = 1029;

// Makes the engine use the station (the controller link, AppState, TemperatureState and the
// main profile window). Called when the main profile window is created.
void UseStationForProfileRuns();
