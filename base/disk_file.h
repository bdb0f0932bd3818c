// Whole-file reads, and writes that replace a file only once its successor is complete.
// Win32; shared by the process and profile files, and by whatever else writes files.
#pragma once

#include <windows.h>

#include <cstddef>

#include "base/types.h"

enum class DiskResult {
    Ok,
    CannotOpen,   // the file cannot be opened, or its successor cannot be created
    Failed,       // a read, write, flush, close or the final replace failed
};

// Reads at most capacity bytes of path into buffer; *size is the count read. Bytes beyond
// capacity are left unread.
DiskResult ReadDiskFile(const char* path, u8* buffer, size_t capacity, size_t* size);

// Writes data to a new file beside path and then moves it over path, so a failed write leaves
// the file that was there as it was, and no partial file behind.
DiskResult WriteDiskFileReplacing(const char* path, const u8* data, size_t size);

// The write call behind WriteDiskFileReplacing; component tests swap it to make writes fail.
typedef BOOL(WINAPI* DiskWriteFunction)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
extern DiskWriteFunction DiskWrite;
