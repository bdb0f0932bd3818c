// A small command-line window driver for scripts (./run --screenshot): it runs in the same Wine
// prefix as the program and looks at its windows from outside.
//   uidriver [--desktop NAME] COMMAND ...   (NAME: the Wine virtual desktop the program runs on)
//   uidriver wait-startup SECONDS   ends 0 when the start-up has ended (home screen or a box),
//                                   printing "home" or "box: CAPTION: TEXT"; 1 after SECONDS
//   uidriver windows                lists the top-level windows of every process
//   uidriver wait-shown CLASS SECONDS  ends 0 once a child window of that class in the main
//                                   window is shown; 1 after SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/tools/win/ui_driver.h"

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
    fprintf(stderr, "usage: uidriver wait-startup SECONDS | windows | wait-shown CLASS SECONDS\n");
    return 2;
}
