// Reading and writing the program's settings key directly, around the program's own store, so
// that tests see exactly what lies in the prefix's registry. The key is spelled out here, not
// taken from the program, so a program that moved its key would fail the tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

inline constexpr char kSettingsKey[] = "SOFTWARE\\Quenmark\\Torvik";

struct RawValue {
    bool Present = false;
    DWORD Type = 0;
    std::vector<unsigned char> Bytes;
};

inline RawValue RawRead(const char* name) {
    RawValue v;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return v;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &v.Type, nullptr, &size) == ERROR_SUCCESS) {
        v.Bytes.resize(size);
        v.Present = RegQueryValueExA(key, name, nullptr, &v.Type, v.Bytes.data(), &size) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return v;
}

inline bool WriteSetting(const char* name, const void* data, DWORD size) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExA(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

inline void DeleteSetting(const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// A machine that has never run the program.
inline void ForgetSettings() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kSettingsKey); }

// A value's bytes as the program stores them (binary); false when it is missing.
inline bool ReadSetting(const char* name, std::string* bytes) {
    RawValue v = RawRead(name);
    bytes->assign(v.Bytes.begin(), v.Bytes.end());
    return v.Present;
}

inline std::vector<unsigned char> U32Bytes(unsigned v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 24)};
}
