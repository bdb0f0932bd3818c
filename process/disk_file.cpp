// Whole-file reads and replacing writes for process and profile files.
#include "process/disk_file.h"

// Both functions reduce their outcome to a DiskResult that tells a file that could not be opened
// from a later failure; reads call ReadFile directly, while writes go through this replaceable
// pointer.
DiskWriteFunction DiskWrite = WriteFile;

// On Failed, *size still counts the bytes read before the error; Ok with *size equal to capacity
// means only that the buffer filled.
DiskResult ReadDiskFile(const char* path, u8* buffer, size_t capacity, size_t* size) {
    *size = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return DiskResult::CannotOpen;
    bool ok = true;
    while (*size < capacity) {
        DWORD got = 0;
        // With 70000 bytes of room, full reads ask for 65536, then 4464.
        DWORD want = static_cast<DWORD>(capacity - *size > 65536 ? 65536 : capacity - *size);
        if (!ReadFile(file, buffer + *size, want, &got, nullptr)) {
            ok = false;
            break;
        }
        // A successful read of zero bytes marks the end of the file.
        if (got == 0) break;
        *size += got;
    }
    if (!CloseHandle(file)) ok = false;
    return ok ? DiskResult::Ok : DiskResult::Failed;
}

DiskResult WriteDiskFileReplacing(const char* path, const u8* data, size_t size) {
    switch (WriteFileReplacing(path, data, size, DiskWrite)) {
    case ReplaceResult::Ok: return DiskResult::Ok;
    case ReplaceResult::CannotOpen: return DiskResult::CannotOpen;
    default: return DiskResult::Failed;
    }
}
