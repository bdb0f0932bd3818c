// The program's settings: raw binary values under one registry key of the machine.
#pragma once

#include "base/app_state.h"

// HKEY_LOCAL_MACHINE\ this key holds every value.
extern const char* const SettingsKeyPath;

// Reads one value into buffer; *count holds the buffer's size before the call and the stored
// size after a successful one. 1 on success. A missing key or value is a quiet 0; every other
// failure (a value larger than the buffer among them) is the fatal settings error. The buffer
// and *count are untouched when the read fails.
u32 ReadRegistryValue(const char* name, void* buffer, u32* count);

// Writes one value as REG_BINARY, creating the key when it does not exist. 1 on success, else
// 0 after the fatal settings error.
u32 WriteRegistryValue(const char* name, const void* data, u32 count);

// A text value read into a field of size bytes: as ReadRegistryValue, and the field is always
// terminated inside its size, also when the stored bytes carry no terminator.
u32 ReadRegistryText(const char* name, char* buffer, u32 size);

// Reports the fatal settings error (1, 1); returns 0.
u32 ReportRegistryError();

// At the link start: read the mirrored values, or write the defaults on a first run or after a
// change of the user's language. 1 when the settings are usable.
u32 LoadSettingsAtStartup();
// The longest puff the Airflow page and the Setup wizard's trackbar set, in ms.
enum : u32 { PuffTimeLongestMs = 1000 };
// Reads "PuffTime" into AppSettings.PuffTime, held at or below PuffTimeLongestMs; as
// ReadRegistryValue otherwise (a failed read leaves the mirror as it was).
u32 ReadPuffTime();
// Reads the nine mirrored values into AppSettings; 0 at the first that cannot be read.
u32 LoadStartupValues();
// Writes the default of every value but "Hardware"; 1 when the first 22 writes succeeded.
// The values of the layers above the store ("CurveOptions", "LineOptions") come last, from
// the writer those layers registered; their results are not looked at.
u32 WriteDefaultSettings();

// The writer of the upper layers' first-run values; registered before the settings are first
// loaded. Without one, WriteDefaultSettings writes only the store's own values.
typedef u32 (*UpperDefaultsWriter)();
void RegisterUpperDefaults(UpperDefaultsWriter writer);
