// A small command-line window driver for scripts (./run --screenshot): it runs in the same Wine
// prefix as the program and looks at its windows from outside.
//   uidriver [--desktop NAME] COMMAND ...   (NAME: the Wine virtual desktop the program runs on)
//   uidriver wait-startup SECONDS   ends 0 when the start-up has ended (home screen or a box),
//                                   printing "home" or "box: CAPTION: TEXT"; 1 after SECONDS
//   uidriver windows                lists the top-level windows of every process
//   uidriver wait-shown CLASS SECONDS  ends 0 once a child window of that class in the main
//                                   window is shown; 1 after SECONDS
//   uidriver command ID             posts the menu command ID to the program's main window
//   uidriver file-dialog SECONDS    ends 0 when a file dialog is open, printing its caption and
//                                   the folder it shows; 1 after SECONDS
#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/tools/win/ui_driver.h"

namespace {

// A file dialog answers CDM_GETFOLDERPATH only with a buffer in its own process, since the
// message is not marshalled: the text is written into memory lent there and read back.
std::string FolderOfFileDialog(HWND dialog) {
    DWORD pid = 0;
    GetWindowThreadProcessId(dialog, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return std::string();
    std::string folder;
    void* remote = VirtualAllocEx(process, nullptr, MAX_PATH, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DWORD_PTR length = 0;
    if (remote && SendMessageTimeoutA(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(remote),
                                      SMTO_ABORTIFHUNG, 5000, &length) &&
        static_cast<LONG_PTR>(length) > 0) {
        char text[MAX_PATH] = "";
        SIZE_T read = 0;
        if (ReadProcessMemory(process, remote, text, sizeof text - 1, &read)) folder.assign(text, strnlen(text, read));
    }
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return folder;
}

// A common file dialog, told from a message box by its file-type list.
HWND OpenFileDialog() {
    for (const UiBox& box : OpenBoxes(0))
        if (GetDlgItem(box.Handle, 0x470)) return box.Handle;
    return NULL;
}

}  // namespace

int main(int argc, char** argv) {
    // Windows are enumerated on the calling thread's desktop, so join the program's.
    if (argc >= 3 && strcmp(argv[1], "--desktop") == 0) {
        // The program may still be creating it.
        HDESK desktop = NULL;
        WaitUntil([&] { return (desktop = OpenDesktopA(argv[2], 0, FALSE, GENERIC_ALL)) != NULL; }, 30000);
        if (!desktop || !SetThreadDesktop(desktop)) {
            fprintf(stderr, "uidriver: cannot join desktop %s\n", argv[2]);
            return 2;
        }
        argc -= 2;
        argv += 2;
    }
    if (argc >= 3 && strcmp(argv[1], "wait-startup") == 0) {
        DWORD limit = static_cast<DWORD>(atoi(argv[2])) * 1000;
        UiBox box;
        if (!WaitUntil([&] { return StartupEnded(0, &box); }, limit)) {
            printf("timeout\n");
            return 1;
        }
        if (box.Handle) printf("box: %s: %s\n", box.Caption.c_str(), box.Text.c_str());
        else printf("home\n");
        return 0;
    }
    if (argc >= 2 && strcmp(argv[1], "windows") == 0) {
        for (const UiWindow& w : TopWindows(0))
            printf("%p %s \"%s\"%s\n", static_cast<void*>(w.Handle), w.Class.c_str(), w.Title.c_str(),
                   w.Visible ? " visible" : "");
        return 0;
    }
    if (argc >= 4 && strcmp(argv[1], "wait-shown") == 0) {
        bool shown = WaitUntil(
            [&] {
                HWND main = FindTop(0, "TorvikWindowClass");
                HWND child = main ? FindWindowExA(main, nullptr, argv[2], nullptr) : nullptr;
                return child && IsShown(child);
            },
            static_cast<DWORD>(atoi(argv[3])) * 1000);
        printf(shown ? "shown\n" : "timeout\n");
        return shown ? 0 : 1;
    }
    if (argc >= 3 && strcmp(argv[1], "command") == 0) {
        HWND main = FindTop(0, "TorvikWindowClass");
        if (!main || !PostMessageA(main, WM_COMMAND, MAKEWPARAM(atoi(argv[2]), 0), 0)) {
            fprintf(stderr, "uidriver: no main window to take command %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc >= 3 && strcmp(argv[1], "file-dialog") == 0) {
        DWORD limit = static_cast<DWORD>(atoi(argv[2])) * 1000;
        HWND dialog = NULL;
        if (!WaitUntil([&] { return (dialog = OpenFileDialog()) != NULL; }, limit)) {
            printf("timeout\n");
            return 1;
        }
        // The dialog fills its folder view after it is shown.
        std::string folder;
        WaitUntil([&] { return !(folder = FolderOfFileDialog(dialog)).empty(); }, 5000);
        printf("file dialog: %s: %s\n", WindowText(dialog).c_str(), folder.c_str());
        return folder.empty() ? 1 : 0;
    }
    fprintf(stderr, "usage: uidriver wait-startup SECONDS | windows | command ID | file-dialog SECONDS | wait-shown CLASS SECONDS\n");
    return 2;
}
