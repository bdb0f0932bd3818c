// Writes that give up part way, as a full disk does, for the replacing file writes of the
// program (while a FailingWrites lives, every such write fails after its first chunk).
#pragma once

#include <windows.h>

#include <string>

#include "base/disk_file.h"

inline BOOL WINAPI FailingWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD wrote, LPOVERLAPPED) {
    static bool first = true;
    if (first) {
        first = false;
        return WriteFile(file, data, size < 1000 ? size : 1000, wrote, nullptr);
    }
    first = true;
    SetLastError(ERROR_DISK_FULL);
    *wrote = 0;
    return FALSE;
}

struct FailingWrites {
    FailingWrites() { DiskWrite = FailingWrite; }
    ~FailingWrites() { DiskWrite = WriteFile; }
};

// The files in a folder (a failed write must leave no partial successor behind).
inline size_t FilesIn(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    size_t n = 0;
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) n++;
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return n;
}
