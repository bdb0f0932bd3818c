// Storage for the program-wide state records, and what the program keeps of its own start.
#include "base/app_state.h"

#include <cstddef>

AppWindowsRecord AppWindows;
AppStateRecord AppState;
AppSettingsRecord AppSettings;

void KeepProgramStart() {
    // The viewers start on the program's desktop and with nothing else of how it was started.
    GetStartupInfoA(&AppState.ViewerStartupInfo);
    AppState.ViewerStartupInfo.lpReserved = nullptr;
    ZeroMemory(&AppState.ViewerStartupInfo.lpTitle,
               sizeof(STARTUPINFOA) - offsetof(STARTUPINFOA, lpTitle));
    GetCurrentDirectoryA(sizeof AppState.StartDirectory, AppState.StartDirectory);
}
