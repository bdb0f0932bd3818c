// Settings store on the registry: the two primitives, the first-run defaults and the start-up
// mirrors.
#include "base/settings_store.h"

#include <cstring>
#include <vector>

#include "base/error_report.h"
#include "base/users.h"

const char* const SettingsKeyPath = "SOFTWARE\\Quenmark\\Torvik";

static UpperDefaultsWriter gUpperDefaults = nullptr;

void RegisterUpperDefaults(UpperDefaultsWriter writer) { gUpperDefaults = writer; }

namespace {

// A missing key or value is how a first run shows itself: no report, the caller falls back.
bool IsMissing(LONG status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

u32 WriteU32(const char* name, u32 value) { return WriteRegistryValue(name, &value, sizeof value); }
u32 WriteU16(const char* name, u16 value) { return WriteRegistryValue(name, &value, sizeof value); }
u32 WriteU8(const char* name, u8 value) { return WriteRegistryValue(name, &value, sizeof value); }

u32 WriteEmptyText(const char* name, u32 size) {
    std::vector<char> zeros(size, 0);
    return WriteRegistryValue(name, zeros.data(), size);
}

template <typename T>
u32 ReadMirror(const char* name, T* mirror) {
    u32 count = sizeof(T);
    return ReadRegistryValue(name, mirror, &count);
}

}  // namespace

u32 ReportRegistryError() {
    ReportError(1, 1);
    return 0;
}

u32 ReadRegistryValue(const char* name, void* buffer, u32* count) {
    HKEY key;
    LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, SettingsKeyPath, 0, KEY_QUERY_VALUE, &key);
    if (status != ERROR_SUCCESS) return IsMissing(status) ? 0 : ReportRegistryError();
    // Read into a copy: on ERROR_MORE_DATA the system may have written part of the buffer,
    // and the caller's buffer must hold what it held before a failed read.
    std::vector<BYTE> copy(*count ? *count : 1);
    DWORD size = *count;
    status = RegQueryValueExA(key, name, nullptr, nullptr, copy.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return IsMissing(status) ? 0 : ReportRegistryError();
    std::memcpy(buffer, copy.data(), size);
    *count = size;
    return 1;
}

u32 WriteRegistryValue(const char* name, const void* data, u32 count) {
    HKEY key;
    char keyClass[] = "";
    LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, SettingsKeyPath, 0, keyClass, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return ReportRegistryError();
    status = RegSetValueExA(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), count);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return ReportRegistryError();
    return 1;
}

u32 ReadRegistryText(const char* name, char* buffer, u32 size) {
    if (size == 0) return 0;
    u32 count = size;
    if (!ReadRegistryValue(name, buffer, &count)) return 0;
    buffer[count < size ? count : size - 1] = '\0';
    return 1;
}

u32 ReadPuffTime() {
    if (!ReadMirror("PuffTime", &AppSettings.PuffTime)) return 0;
    // Every release waits out the puff on the GUI thread: a value no page sets would hold
    // every window for as long as it says.
    if (AppSettings.PuffTime > PuffTimeLongestMs) AppSettings.PuffTime = PuffTimeLongestMs;
    return 1;
}

u32 LoadStartupValues() {
    if (!ReadMirror("CommPort", &AppSettings.ActivePort)) return 0;
    if (!ReadMirror("Operator", &AppSettings.Operator)) return 0;
    if (!ReadMirror("UseCentigrade", &AppSettings.UseCentigrade)) return 0;
    if (!ReadMirror("UseEnglishUnits", &AppSettings.UseEnglishUnits)) return 0;
    if (!ReadPuffTime()) return 0;
    if (!ReadMirror("ManMode", &AppSettings.ManMode)) return 0;
    if (!ReadMirror("PrehSurrSetPoint", &AppSettings.PrehSurrSetPoint)) return 0;
    if (!ReadMirror("Nitrogen", &AppSettings.Nitrogen)) return 0;
    if (!ReadMirror("Language", &AppSettings.Language)) return 0;
    UserSession.EditRights = UserSession.OperatorOnly == 0 ? 1 : 0;
    return 1;
}

u32 WriteDefaultSettings() {
    AppSettings.ActivePort = 0;
    if (!WriteU32("CommPort", 0)) return 0;
    if (!WriteU32("ActionPromptDelay", 60)) return 0;
    if (!WriteEmptyText("Engineer", 21)) return 0;
    AppSettings.Operator = 0;
    if (!WriteU32("Operator", 0)) return 0;
    if (!WriteU32("ProcessAction", 2)) return 0;
    if (!WriteEmptyText("ProcessDefault", 260)) return 0;
    if (!WriteEmptyText("ProcessLastUsed", 260)) return 0;
    if (!WriteU32("ProfileTimeDisplay", 0)) return 0;
    if (!WriteU32("DataTableDisplay", 0)) return 0;
    if (!WriteU8("Aperature", 17)) return 0;
    if (!WriteU8("WhiteBalance", 2)) return 0;
    if (!WriteEmptyText("StationID", 21)) return 0;
    AppSettings.UseCentigrade = 1;
    if (!WriteU32("UseCentigrade", 1)) return 0;
    AppSettings.UseEnglishUnits = 1;
    if (!WriteU32("UseEnglishUnits", 1)) return 0;
    if (!WriteU32("RawData", 0)) return 0;
    if (!WriteU32("TCCorrection", 0)) return 0;
    AppSettings.PuffTime = 500;
    if (!WriteU32("PuffTime", 500)) return 0;
    if (!WriteU16("FirstRun", GetUserDefaultLangID())) return 0;
    AppSettings.ManMode = 0;
    if (!WriteU32("ManMode", 0)) return 0;
    AppSettings.PrehSurrSetPoint = 300;
    if (!WriteU32("PrehSurrSetPoint", 300)) return 0;
    AppSettings.Nitrogen = 0;
    if (!WriteU32("Nitrogen", 0)) return 0;
    if (!WriteU16("Language", 0)) return 0;

    if (gUpperDefaults) gUpperDefaults();
    return 1;
}

u32 LoadSettingsAtStartup() {
    u16 language = GetUserDefaultLangID();
    u16 stamp = 0;
    u32 count = sizeof stamp;
    if (!ReadRegistryValue("FirstRun", &stamp, &count)) return WriteDefaultSettings();
    if (stamp == 0 || stamp != language) {
        if (!WriteDefaultSettings()) return 0;
    }
    if (LoadStartupValues()) return 1;
    if (WriteDefaultSettings()) return 1;
    return ReportRegistryError();
}
