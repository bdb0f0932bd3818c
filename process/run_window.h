// The Process Run window: owner of the worker threads of the motion service and of the events
// they share with the rest of the program.
#pragma once

#include <windows.h>

#include <atomic>

#include "app/app_state.h"

// Shared by the Run window, the step thread and the motion service threads; single words
// written by one thread and read by others.
struct RunWizardStateRecord {
    std::atomic<u32> ThreadsRunning;
    HANDLE TickEvent;
    std::atomic<u32> MotionRequestCode;
    f32 MotionTarget;
    HWND MotionRequester;
};
extern RunWizardStateRecord RunWizardState;

LRESULT CALLBACK RunWizardWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
