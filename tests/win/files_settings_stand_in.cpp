// Until the settings store is part of this build: reads a text value from the program's key.
#include <windows.h>

#include <cstdint>

uint32_t ReadRegistryText(const char* name, char* buffer, uint32_t size) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quenmark\\Torvik", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD count = size;
    LONG r = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &count);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) return 0;
    buffer[count < size ? count : size - 1] = 0;
    return 1;
}
