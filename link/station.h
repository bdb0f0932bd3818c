// The station's program download, device actions and loop parameters, as the rest of the
// program calls them.
#pragma once

#include "base/app_state.h"
#include "base/messages.h"
#include "link/correctors.h"
#include "link/hardware_record.h"

// ---- Controller program download -------------------------------------------------------------

// The controller program that ships beside the executable.
constexpr const char* ControllerProgramFile = "Main.251";

// Downloads the Intel HEX file and, when start is non-zero, starts it at 0x8200. A name without
// a directory is looked for beside the executable, not in the current directory.
// 0, 104 download failed (file missing or unreadable, cut short, or a block failed), 107 start
// failed, 101 fatal error set.
u32 DownloadFirmware(const char* fileName, u32 start);
// The op 3 exchange; only while holding the link. 1, or 0 after its (held) report.
u32 StartFirmware();

// ---- Device actions ----------------------------------------------------------------------------

u32 SetOutputChecked(i32 output, u32 on);
u32 SetAnalogChecked(u32 channel, f32 level);
// Exactly one of the two is given; the other is -1.
void SafeOffAfterFailure(i32 failedOutput, i32 failedChannel);
u32 SetLamps(u32 on, f32 top, f32 bottom);
u32 TurnHeatersOff();
u32 TurnBlowersOff();
// Leaves the station idle as the program ends: the head stopped, the heaters off, the blowers
// and nitrogen off after the blower delay. It takes the link for good (SafeOffLink), so it
// also runs after a fatal report, and stops at the first command the controller does not take.
// 1 when every step was taken, else 0.
u32 StationSafeOff();

// ---- Loop parameters, migration file, start-up temperature check ------------------------------

// The one-time migration file of an earlier installation.
extern const char* MigrationFilePath;

u32 ImportMigrationLoops();
u32 DownloadLoopParameters();
void SelectPreheatCorrections();
u32 CheckTemperatures(const f32* readings);
u32 OverTemperatureStop();
u32 ApplyMigrationIni();
u32 ReportLoopParameterError();
