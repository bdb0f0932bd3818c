// Writing a file so that it is replaced only once its successor is complete: a crash or a full
// disk in the middle leaves the file that was there as it was.
#pragma once

#include <windows.h>

#include <cstddef>

#include "app/types.h"

enum class ReplaceResult {
    Ok,
    CannotOpen,   // the successor cannot be created
    Failed,       // a write, flush, close or the final replace failed
};

// The write call a replacing write goes through; each caller keeps its own so that component
// tests can make its writes fail.
typedef BOOL(WINAPI* FileWriteFunction)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

// Writes data to a new file beside path and then moves it over path; after a failure the new
// file is removed and path is untouched.
ReplaceResult WriteFileReplacing(const char* path, const u8* data, size_t size,
                                 FileWriteFunction write);
