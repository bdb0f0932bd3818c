// The vision window with the live camera picture and the Vision Control Panel, and the window
// snapshots (clipboard and JPEG), as the rest of the program calls them.
#pragma once

#include <windows.h>

#include "base/types.h"
#include "vision/panel_layout.h"

// The vision window's state; one for the program.
struct VisionStateRecord {
    u32 TvWindow;                          // the TV-window library's handle
    HWND VideoWindowHandle;                // holds the library's picture window
    HWND PanelControls[PanelControlCount]; // by PanelControl
    f32 PanelDefaults[4];                  // top lamp, bottom lamp, focus, zoom
    u32 ModulationPhase;                   // 0 or 1, toggled by the modulation timer
};
extern VisionStateRecord VisionState;

// Indexes of PanelDefaults.
enum : int { DefaultTopLamp, DefaultBottomLamp, DefaultFocus, DefaultZoom };

// "VisionWindowClass"; the main window registers the class and creates the window hidden.
LRESULT CALLBACK VisionWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The panel, the video window and the TV window inside the vision window. 0 when a class or a
// window could not be made (reported, with the system's code, as a critical system error).
u32 CreateVisionChildren(HWND vision);

// ---- Snapshots ---------------------------------------------------------------------------------

// The window's client area as a packed 24-bit bottom-up DIB in one heap block (release it with
// ReleaseWindowDib), with the latest camera frame over the picture when the vision window is
// visible; nothing after a reported failure.
u8* CaptureWindowDib(HWND window);
void ReleaseWindowDib(u8* block);
// Hands a copy of the block to the clipboard as CF_DIB, owned by owner, and releases the block.
void HandDibToClipboard(HWND owner, u8* block);
// Snapshot first, then the save dialog and the JPEG file; reports its own failures.
void SaveWindowImageAsJpeg(HWND window);
// 1 written, 0 failed. A negative height in the block means its rows run from the bottom up.
u32 WriteJpegFile(const char* path, const u8* block);
