// Replacing writes: a new file beside the target, moved over it only when whole.
#include "app/replace_file.h"

#include <cstring>

namespace {

// The folder part of path, with its trailing separator ("" for a bare name).
void FolderOf(const char* path, char* folder, size_t size) {
    size_t end = 0;
    for (size_t i = 0; path[i]; i++)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') end = i + 1;
    if (end >= size) end = size - 1;
    std::memcpy(folder, path, end);
    folder[end] = 0;
}

}  // namespace

ReplaceResult WriteFileReplacing(const char* path, const u8* data, size_t size,
                                 FileWriteFunction write) {
    char folder[MAX_PATH], temp[MAX_PATH];
    FolderOf(path, folder, sizeof folder);
    // Beside the target, so the final move stays on one volume and cannot half happen.
    if (!GetTempFileNameA(folder[0] ? folder : ".", "tvk", 0, temp)) return ReplaceResult::CannotOpen;
    HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(temp);
        return ReplaceResult::CannotOpen;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        DWORD wrote = 0;
        DWORD want = static_cast<DWORD>(size - done > 65536 ? 65536 : size - done);
        ok = write(file, data + done, want, &wrote, nullptr) && wrote > 0;
        done += wrote;
    }
    if (ok && !FlushFileBuffers(file)) ok = false;
    if (!CloseHandle(file)) ok = false;
    if (ok && !MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) ok = false;
    if (!ok) {
        DeleteFileA(temp);
        return ReplaceResult::Failed;
    }
    return ReplaceResult::Ok;
}
