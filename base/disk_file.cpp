// Whole-file reads and replacing writes for process and profile files.
#include "base/disk_file.h"

DiskWriteFunction DiskWrite = WriteFile;

DiskResult ReadDiskFile(const char* path, u8* buffer, size_t capacity, size_t* size) {
    *size = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DiskResult::CannotOpen;
    bool ok = true;
    while (*size < capacity) {
        DWORD got = 0;
        DWORD want = static_cast<DWORD>(capacity - *size > 65536 ? 65536 : capacity - *size);
        if (!ReadFile(file, buffer + *size, want, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        *size += got;
    }
    if (!CloseHandle(file)) ok = false;
    return ok ? DiskResult::Ok : DiskResult::Failed;
}

// The folder part of path, with its trailing separator ("" for a bare name).
static void FolderOf(const char* path, char* folder, size_t size) {
    size_t end = 0;
    for (size_t i = 0; path[i]; i++)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') end = i + 1;
    if (end >= size) end = size - 1;
    memcpy(folder, path, end);
    folder[end] = 0;
}

DiskResult WriteDiskFileReplacing(const char* path, const u8* data, size_t size) {
    char folder[MAX_PATH], temp[MAX_PATH];
    FolderOf(path, folder, sizeof folder);
    // Beside the target, so the final move stays on one volume and cannot half happen.
    if (!GetTempFileNameA(folder[0] ? folder : ".", "tvk", 0, temp)) return DiskResult::CannotOpen;
    HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(temp);
        return DiskResult::CannotOpen;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        DWORD wrote = 0;
        DWORD want = static_cast<DWORD>(size - done > 65536 ? 65536 : size - done);
        ok = DiskWrite(file, data + done, want, &wrote, nullptr) && wrote > 0;
        done += wrote;
    }
    if (ok && !FlushFileBuffers(file)) ok = false;
    if (!CloseHandle(file)) ok = false;
    if (ok && !MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) ok = false;
    if (!ok) {
        DeleteFileA(temp);
        return DiskResult::Failed;
    }
    return DiskResult::Ok;
}
