// The folder of the running test program: the build folder, where the program files and the
// test libraries are built beside it.
#pragma once

#include <windows.h>

#include <string>

inline std::string ProgramFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path);
    return p.substr(0, p.find_last_of('\\'));
}
