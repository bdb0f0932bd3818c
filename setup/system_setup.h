// The System Setup sheet as the main window opens it.
#pragma once

#include "base/types.h"

// Raised by the pages while the sheet is open; cleared when the sheet is next opened.
struct SystemSetupFlagsRecord {
    u32 HardwareSettingsChanged;  // a station parameter page applied
    u32 TestPageVisited;          // the Test page was created
    u32 TestPageOpen;             // the Test page exists now (from its creation to its safe-off)
    HWND CalibrationChoicePage;   // the calibration page whose radios the user clicked last
};
extern SystemSetupFlagsRecord SystemSetupFlags;

// Shows the sheet modally with the pages of the user's access level, then saves the hardware
// record and re-runs the migration import and the loop download as the pages require.
void RunSystemSetup();
