// The Process Run window: owner of the worker threads of Process Run and the motion service,
// the events they share and the receiver of the wizards' motion requests.
#pragma once

#include <atomic>

#include "base/app_state.h"
#include "base/messages.h"

// Directions of a DoStep.
enum StepDirection : u32 {
    StepBack = 0,
    StepNextDirection = 1,
    StepStay = 2,
};

// Shared by the GUI thread, the step thread and the motion service's threads: single words
// and events, written by one thread and read by others.
struct RunWizardStateRecord {
    std::atomic<u32> ThreadsRunning;     // 1 from the window's creation to its destruction
    HANDLE StepGoEvent;                  // wakes the step thread for one DoStep (auto-reset)
    std::atomic<u32> StepDirection;      // of the next DoStep: 0 Back, 1 Next, 2 Stay
    std::atomic<u32> EnteredDirection;   // of the last DoStep that moved to another step
    std::atomic<i32> CurrentStepIndex;   // -1 before the first step of a run
    std::atomic<u32> MotionRequestCode;  // 0 none, 1 to 15
    std::atomic<f32> MotionTarget;       // inches below home
    std::atomic<HWND> MotionRequester;
    // Counts the requests posted: a move belongs to the request that started it, and a clear
    // or a finish of an older request must not touch a newer one.
    std::atomic<u32> MotionRequestSerial;
    HANDLE MotionDoneEvent;              // a request of the Run window ended (auto-reset)
    HANDLE TickEvent;                    // the motion service's 100 ms tick (auto-reset)
    HANDLE ProfilePhaseEvent;            // MsgProfilePhase arrived (auto-reset)
    std::atomic<u32> MotionErrorFlag;
    std::atomic<u32> ProfileRunning;
    std::atomic<u32> FinishPage;
    std::atomic<u32> HomePromptActive;
    std::atomic<u32> CancelConfirmShown;
    std::atomic<u32> WatchCameraSlide;
    std::atomic<u32> StepSlideState;
    std::atomic<u32> FirstCameraSettings;
};
extern RunWizardStateRecord RunWizardState;

// The Run window's controls.
struct RunControlsRecord {
    HWND Back, Next, Cancel;
    HWND PromptLine, SecondLine, CupLine, NozzleLine;
    HWND Coarse, Fine, JogTrackbar, JogLabel;
    HWND Up, Down, Start, CycleAdvance, Save;
};
extern RunControlsRecord RunControls;
extern HWND PendingWindowHandle;

LRESULT CALLBACK RunWizardWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers "RunWindowClass" for instance (the language resource module); 1 on success, also
// when the class is already registered.
u32 RegisterRunWindowClass(HINSTANCE instance);

void StartProcessRun();
void HideRunStepControls();
void EndProcessRun();
u32 StopProcessAndHomeHead(u32 homeFlag);
u32 WaitActionComplete(f32 height, u32 stopSensorFlag);

// The request a hold-to-run wait posts for a height (inches below home): target in mils in
// the high word, the code in the low word. A height at or below zero is Home; a height past
// the head's travel gives 0 (no request).
WPARAM HoldToRunRequest(f32 height, u32 code);

// Sets the Run window's command id to the window (SendMessage) and returns its result.
LRESULT SendRunCommand(WORD command);
