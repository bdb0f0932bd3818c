// Program-wide state shared by the windows, the controller link and the worker threads.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "base/types.h"

// Handles of the main window, its home-screen controls and the long-lived child windows, the
// program's own and the language resource module, and the GUI character metrics used for all
// layouts. Written on the GUI thread while the windows are created; read everywhere after.
struct AppWindowsRecord {
    HINSTANCE ProgramModule;
    HMODULE ResourceModule;   // language library, or the program's own module
    HWND MainWindowHandle;    // 0 until the main window's creation has returned
    int GuiCharWidth;
    int GuiCharHeight;
    HWND RunButtonHandle;
    HWND SetupButtonHandle;
    HWND SystemSetupButtonHandle;
    HWND ProfileRadioHandle;
    HWND VisionRadioHandle;
    HWND ModeNoticeHandle;
    HWND InstructionWindowHandle;
    HWND ProfileWindowHandle;
    HWND ProfileClWindowHandle;   // the placeholder shown during calibrations without a graph
    HWND VisionWindowHandle;
    HWND VisionPanelHandle;
    HWND RunWindowHandle;
    HWND SetupWindowHandle;
    HWND CalWindowHandle;
    HWND FocusedControl;      // the wizard control that had the focus last
};
extern AppWindowsRecord AppWindows;

// Program-wide flags and modes.
struct AppStateRecord {
    // 0 until the first fatal report, then 1 for the rest of the run. Set with a
    // compare-and-swap so that two threads failing at once show one box.
    std::atomic<u32> FatalError;
    std::atomic<u32> StartupRunning;
    // The fields below marked atomic are read or written by the worker threads (the Run
    // window's step, motion, tick and hardware-Enter threads, the serial reader) as well as the
    // GUI thread; each is one word, and none needs to change together with another.
    std::atomic<u32> BusyCursor;
    std::atomic<u32> ActiveWizard;      // 0 none, 1 Run, 2 Setup, 3 Calibration
    std::atomic<u32> RunControl;        // 0 run, 1 idle, 2 cancel, 3 stop, 4 cycle advance
    std::atomic<u32> CameraSlideState;  // 0 home, 1 moving, 2 out
    u32 CalibrationType;
    u32 CalProfileMode;
    std::atomic<u32> PreheaterType;     // 0 large, 1 small
    u32 ExistingProcessOpen;
    char InstructionPdfPath[MAX_PATH];
    char StartDirectory[256];        // the working directory at program start
    STARTUPINFOA ViewerStartupInfo;  // the program's own, trimmed for the viewers it starts
    PROCESS_INFORMATION ViewerProcessInfo;  // of the last viewer started
    BOOL SelectionFadeSaved;         // the menu fade was on when a menu opened
    u32 CalViewActive;               // 1 while the calibration placeholder stands for the graph
    std::atomic<u32> MainsSelectInput;  // input 6 as last read: the reflow head's air-flow set
    std::atomic<u32> BlowersOn;
    std::atomic<u32> m_HeatersOffTime;
    u32 StartupTick;         // tick count when the station part of the start-up began
};
extern AppStateRecord AppState;

// A wizard may start: the station has been set up and no wizard is open. Its window's own start
// command asks this too, since a command posted to it need not come from the main window.
inline bool WizardStartAllowed() {
    return AppState.StartupRunning.load() == 0 && AppState.ActiveWizard.load() == 0;
}

// Keeps what the program needs of its own start: the folder it was started in (where the save
// dialog starts) and its start-up information, trimmed for the viewers it starts.
void KeepProgramStart();

// Registry values mirrored in memory at start-up.
struct AppSettingsRecord {
    u32 ActivePort;          // from "CommPort"; replaced by the port that discovery finds
    u32 Operator;
    u32 UseCentigrade;
    u32 UseEnglishUnits;
    u32 PuffTime;
    u32 ManMode;
    u32 PrehSurrSetPoint;
    u32 Nitrogen;
    u16 Language;
    u32 ProcessAction;
    u32 RawData;
    u32 TCCorrection;
};
extern AppSettingsRecord AppSettings;
