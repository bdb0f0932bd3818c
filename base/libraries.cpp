// Library search limits and the language library as a resource-only module.
#include "base/libraries.h"

#include "base/program_dir.h"

#ifndef LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#endif
#ifndef LOAD_LIBRARY_AS_IMAGE_RESOURCE
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#endif

void LimitLibrarySearch() {
    // Looked up rather than imported: a system without it would not start the program at all.
    typedef BOOL(WINAPI * SetDefaultDirs)(DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto setDefault = kernel ? reinterpret_cast<SetDefaultDirs>(
                                   reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                             : nullptr;
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) return;
    // Without it, at least the current folder leaves the search.
    SetDllDirectoryA("");
}

HMODULE LoadResourceLibrary(const char* name) {
    char path[MAX_PATH];
    if (!ProgramFilePath(name, path, sizeof path)) return nullptr;
    return LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}
