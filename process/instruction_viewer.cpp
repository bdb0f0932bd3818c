// Starts the instruction viewer on a document.
#include "process/instruction_viewer.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/program_dir.h"
#include "base/settings_store.h"

namespace {

// A path with neither a drive nor a leading separator: one that the system would take from the
// current folder.
bool IsRelativePath(const char* path) {
    if (path[0] == '\\' || path[0] == '/') return false;
    return !(path[0] && path[1] == ':');
}

}  // namespace

u32 StartInstructionViewer(const char* documentPath) {
    // A quote cannot be part of a Windows file name; refusing one keeps the document a single
    // argument whatever the path holds.
    if (!documentPath[0] || strchr(documentPath, '"')) return 0;
    char stored[MAX_PATH] = "";
    if (!ReadRegistryText("InstructionViewer", stored, sizeof stored)) stored[0] = 0;
    // A path stored with its own quotes is still one program.
    char viewer[MAX_PATH];
    size_t length = strlen(stored);
    if (length >= 2 && stored[0] == '"' && stored[length - 1] == '"') {
        memcpy(viewer, stored + 1, length - 2);
        viewer[length - 2] = 0;
    } else {
        memcpy(viewer, stored, length + 1);
    }
    if (strchr(viewer, '"')) return 0;
    // Every file dialog moves the current folder to wherever the user browsed; a viewer named
    // without its folder lies beside the program.
    if (viewer[0] && IsRelativePath(viewer)) {
        char beside[MAX_PATH];
        if (!ProgramFilePath(viewer, beside, sizeof beside)) return 0;
        memcpy(viewer, beside, sizeof viewer);
    }
    if (!viewer[0]) {
        HINSTANCE r = ShellExecuteA(nullptr, "open", documentPath, nullptr, "C:\\", SW_SHOWNORMAL);
        return reinterpret_cast<INT_PTR>(r) > 32 ? 1 : 0;
    }
    // Both quoted: a space in either path must not split it, nor add arguments.
    char commandLine[2 * MAX_PATH + 8];
    snprintf(commandLine, sizeof commandLine, "\"%s\" \"%s\"", viewer, documentPath);
    PROCESS_INFORMATION& last = AppState.ViewerProcessInfo;
    if (last.hProcess) {
        CloseHandle(last.hThread);
        CloseHandle(last.hProcess);
        last = {};
    }
    // A copy: CreateProcess may write into the record it is given.
    STARTUPINFOA startup = AppState.ViewerStartupInfo;
    if (startup.cb == 0) startup.cb = sizeof startup;
    if (!CreateProcessA(viewer, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        "C:\\", &startup, &last)) {
        last = {};
        return 0;
    }
    return 1;
}
