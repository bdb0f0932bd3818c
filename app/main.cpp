// Program entry: language resources, the main window and the message loop.
#include <windows.h>

#include <cstdio>

#include "base/app_state.h"
#include "base/creation.h"
#include "base/language_library.h"
#include "base/libraries.h"
#include "app/main_window.h"
#include "base/settings_store.h"
#include "resources/app_ids.h"

namespace {

void LoadLanguageLibrary(LANGID userLanguage) {
    char name[32];
    LanguageLibraryName(AppSettings.Language, userLanguage, name, sizeof name);
    // Only the program's own folder: a library found on the search path could be anyone's.
    HMODULE library = LoadResourceLibrary(name);
    AppWindows.ResourceModule = library ? library : AppWindows.ProgramModule;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    LimitLibrarySearch();
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    AppWindows.ProgramModule = instance;
    LANGID userLanguage = GetUserDefaultLangID();

    KeepProgramStart();

    u32 size = sizeof AppSettings.Language;
    ReadRegistryValue("Language", &AppSettings.Language, &size);
    LoadLanguageLibrary(userLanguage);

    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(AppWindows.ResourceModule, MAKEINTRESOURCEA(IDI_TORVIK));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszMenuName = MAKEINTRESOURCEA(IDM_MAIN);
    wc.lpszClassName = "TorvikWindowClass";
    if (!CheckClass(RegisterClassA(&wc), "TorvikWindowClass")) return 1;

    char title[192];
    FormatMainTitle(title, sizeof title);
    HWND hwnd = CreateWindowExA(0, "TorvikWindowClass", title, WS_CAPTION | WS_SYSMENU, work.left, work.top,
                                work.right - work.left, work.bottom - work.top, nullptr, nullptr, instance,
                                nullptr);
    // A creation that its own handler failed has reported already (a failed start of the link,
    // a window or event of its own); any other failure is reported here.
    if (!hwnd && !AppState.FatalError.load()) ReportCreationFailure("Main window");
    if (hwnd) {
        AppWindows.MainWindowHandle = hwnd;
        SetMenu(hwnd, LoadMenuA(AppWindows.ResourceModule, MAKEINTRESOURCEA(IDM_MAIN)));
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
