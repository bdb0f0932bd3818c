// The program's own directory, recorded on first use from the module's file name.
#include "base/program_dir.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

struct ProgramDirectory {
    char Path[MAX_PATH];
    int Valid;
};

ProgramDirectory FindProgramDirectory() {
    ProgramDirectory dir = {};
    DWORD length = GetModuleFileNameA(nullptr, dir.Path, sizeof dir.Path);
    // A name that filled the buffer may have been cut off.
    if (length == 0 || length >= sizeof dir.Path)
        return dir;
    char* slash = std::strrchr(dir.Path, '\\');
    if (!slash)
        return dir;
    *slash = 0;
    dir.Valid = 1;
    return dir;
}

}  // namespace

int ProgramFilePath(const char* name, char* out, size_t size) {
    static const ProgramDirectory dir = FindProgramDirectory();
    if (!dir.Valid || size == 0)
        return 0;
    int length = std::snprintf(out, size, "%s\\%s", dir.Path, name);
    if (length < 0 || size_t(length) >= size) {
        out[0] = 0;
        return 0;
    }
    return 1;
}
