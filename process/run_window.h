// The Process Run window: owner of the worker threads of Process Run and the motion service,
// the events they share and the receiver of the wizards' motion requests.
#pragma once

#include <atomic>

#include "app/app_state.h"

// Shared by the GUI thread, the step thread and the motion service's threads: single words
// and events, written by one thread and read by others.
struct RunWizardStateRecord {
    std::atomic<u32> ThreadsRunning;     // 1 from the window's creation to its destruction
    HANDLE TickEvent;                    // the motion service's 100 ms tick (auto-reset)
    std::atomic<u32> MotionRequestCode;  // 0 none, 1 to 15
    std::atomic<f32> MotionTarget;       // inches below home
    std::atomic<HWND> MotionRequester;
};
extern RunWizardStateRecord RunWizardState;

LRESULT CALLBACK RunWizardWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers "RunWindowClass" for instance (the language resource module); 1 on success, also
// when the class is already registered.
u32 RegisterRunWindowClass(HINSTANCE instance);
