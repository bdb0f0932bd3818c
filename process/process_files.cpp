// Process files: dialogs, the reader with its all-or-nothing commit, the replacing writer and
// the instruction document beside each file.
#include "process/process_files.h"

#include <cstring>
#include <memory>

#include "base/app_state.h"
#include "link/link.h"
#include "base/disk_file.h"
#include "process/instruction_viewer.h"
#include "process/process_file_format.h"

static const char ProcessFilter[] = "Process Files (*.torvik)\0*.torvik\0";

static void BuildDialog(OPENFILENAMEA* d, HWND owner, char* path, u32 size) {
    memset(d, 0, sizeof *d);
    d->lStructSize = sizeof *d;
    d->hwndOwner = owner;
    d->lpstrFilter = ProcessFilter;
    d->lpstrFile = path;
    d->nMaxFile = size;
    d->lpstrDefExt = "torvik";
}

void BuildProcessOpenDialog(OPENFILENAMEA* d, HWND owner, char* path, u32 size) {
    BuildDialog(d, owner, path, size);
    d->lpstrInitialDir = ".";
    d->Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
}

void BuildProcessSaveDialog(OPENFILENAMEA* d, HWND owner, char* path, u32 size) {
    BuildDialog(d, owner, path, size);
    d->lpstrInitialDir = AppState.StartDirectory[0] ? AppState.StartDirectory : nullptr;
    d->Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
}

namespace {

// Reads and parses a process file into process; the tail's settings go to *tail, which holds
// the live values when called. 0 after the reports of a failed read.
u32 ReadProcessFileInto(const char* path, ProcessRecord* process, ProcessFileTail* tail) {
    // No more than the longest tail this version knows; what a later version adds is left unread.
    auto bytes = std::make_unique<u8[]>(ProcessFileMaxSize);
    size_t size = 0;
    DiskResult disk = ReadDiskFile(path, bytes.get(), ProcessFileMaxSize, &size);
    if (disk == DiskResult::CannotOpen) {
        ReportError(8, 1);
        return 0;
    }
    ProcessFileResult result = ParseProcessFile(bytes.get(), size, process, tail);
    if (disk == DiskResult::Ok && result == ProcessFileResult::UnknownVersion) ReportError(9, 5);
    if (disk != DiskResult::Ok || result != ProcessFileResult::Ok) {
        ReportError(8, 1);
        return 0;
    }
    return 1;
}

}  // namespace

u32 ReadProcessFile(const char* path, ProcessHeader* header, ProcessStep* steps) {
    // Parsed into a copy: a file that does not read completely leaves the process in memory
    // and the live settings as they were.
    auto process = std::make_unique<ProcessRecord>();
    ProcessFileTail tail = {AppState.PreheaterType, AppSettings.PuffTime, AppSettings.PrehSurrSetPoint};
    if (!ReadProcessFileInto(path, process.get(), &tail)) return 0;
    memcpy(header, &process->Header, sizeof *header);
    memcpy(steps, process->StepTable, sizeof process->StepTable);
    AppState.PreheaterType = tail.PreheaterType;
    AppSettings.PuffTime = tail.PuffTime;
    AppSettings.PrehSurrSetPoint = tail.PrehSurrSetPoint;
    return 1;
}

u32 ReadProcessFileCopy(const char* path, ProcessRecord* process) {
    ProcessFileTail tail = {AppState.PreheaterType, AppSettings.PuffTime, AppSettings.PrehSurrSetPoint};
    return ReadProcessFileInto(path, process, &tail);
}

// path without its extension, with ".pdf": the instruction document that belongs to it.
static void InstructionPathFor(const char* path, char* out, size_t size) {
    const char* name = FileNamePart(path);
    const char* dot = strrchr(name, '.');
    size_t stem = dot ? static_cast<size_t>(dot - path) : strlen(path);
    if (stem + 5 > size) stem = size - 5;
    memcpy(out, path, stem);
    memcpy(out + stem, ".pdf", 5);
}

u32 ReadCurrentProcessFile(const char* path) {
    const u32 result = ReadProcessFile(path, &CurrentProcess.Header, CurrentProcess.StepTable);
    // The document is the one of the process in memory: the run shows it and a save copies it,
    // so a file that did not read leaves none rather than the one of the process before.
    if (result) InstructionPathFor(path, AppState.InstructionPdfPath, sizeof AppState.InstructionPdfPath);
    else AppState.InstructionPdfPath[0] = '\0';
    return result;
}

u32 OpenProcessFile(HWND owner, char* path, u32 size) {
    OPENFILENAMEA dialog;
    BuildProcessOpenDialog(&dialog, owner, path, size);
    u32 result = 0;
    if (GetOpenFileNameA(&dialog)) {
        result = ReadCurrentProcessFile(path);
        DWORD attributes = result ? GetFileAttributesA(AppState.InstructionPdfPath) : INVALID_FILE_ATTRIBUTES;
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            StartInstructionViewer(AppState.InstructionPdfPath);
    }
    if (AppWindows.MainWindowHandle) InvalidateRect(AppWindows.MainWindowHandle, nullptr, TRUE);
    return result;
}

u32 SaveProcessFile(HWND owner) {
    char path[256] = "";
    OPENFILENAMEA dialog;
    BuildProcessSaveDialog(&dialog, owner, path, sizeof path);
    if (!GetSaveFileNameA(&dialog)) return 0;
    // The name and version go to memory only once the file is on disk.
    auto process = std::make_unique<ProcessRecord>(CurrentProcess);
    lstrcpynA(process->Header.FileName, FileNamePart(path), sizeof process->Header.FileName);
    process->Header.Version = ProcessFileVersion;
    process->Header.VersionMinor = 1;
    auto bytes = std::make_unique<u8[]>(ProcessFileMaxSize);
    size_t size = BuildProcessFile(*process, AppSettings.PuffTime, AppSettings.PrehSurrSetPoint, bytes.get());
    DiskResult disk = WriteDiskFileReplacing(path, bytes.get(), size);
    if (disk == DiskResult::CannotOpen) return 0;
    if (disk != DiskResult::Ok) {
        ReportError(8, 1);
        return 0;
    }
    CurrentProcess.Header = process->Header;
    if (AppState.InstructionPdfPath[0]) {
        char target[MAX_PATH];
        InstructionPathFor(path, target, sizeof target);
        CopyFileA(AppState.InstructionPdfPath, target, FALSE);   // a missing document is no error
    }
    return 1;
}
