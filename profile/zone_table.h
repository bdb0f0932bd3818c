// The default zone table of a new profile window, and the copy of zones into and out of a
// process step.
#pragma once

#include "base/process_model.h"
#include "profile/profile_model.h"

// Zone i from i x 100 s to (i + 1) x 100 s with the default setpoints, modes and colours.
void SetDefaultZoneTable(ProfileZone* zones);

// The zone colours alone, as every creation of a window's children sets them again.
void SetDefaultZoneColours(ProfileZone* zones);

// Modes, setpoints and durations of all six zones into the step; colours are not stored.
void StoreZonesToStep(const ProfileZone* zones, ProcessStep* step);

// Zones from the step's durations, setpoints and modes. The closing slot always lasts 5 s
// after Cooling with both heaters off, whatever the step holds for it; colours are kept.
void LoadZonesFromStep(ProfileZone* zones, const ProcessStep* step);
