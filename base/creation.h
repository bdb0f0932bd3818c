// Creation of the program's events, mutexes and threads through one place: every call is
// checked, a failure keeps the system's error code and is reported as a critical system error
// with that code, and component tests can make a call fail.
#pragma once

#include <windows.h>

#include "base/types.h"

// An auto-reset event, not signalled; NULL after reporting the failure.
HANDLE CreateAutoEvent(const char* what);
// A mutex nobody owns; NULL after reporting the failure.
HANDLE CreateUnownedMutex(const char* what);
// A thread running procedure(param) with a stack of stackSize bytes; NULL after reporting.
HANDLE StartThread(const char* what, LPTHREAD_START_ROUTINE procedure, LPVOID param, SIZE_T stackSize,
                   DWORD* threadId = nullptr);

// A window just created, or NULL after reporting that its creation failed. A window whose own
// creation handler reported the failure is not reported again (the first critical report
// closes the program; later ones show nothing).
HWND CheckWindow(HWND window, const char* what);
// The result of registering a window class: 1, also when the class exists already; 0 after
// reporting the failure.
u32 CheckClass(ATOM registered, const char* what);

// Reports a creation call that failed, with the system's error code as it stands: a trace line
// "<what> failed: system error <code>", then the critical system error (category 1) with that
// code. The code is kept for LastCreationError. Returns 0.
u32 ReportCreationFailure(const char* what);
// The system's error code of the last creation failure reported; 0 when there was none.
DWORD LastCreationError();

// The calls behind the helpers; component tests swap them to make a creation fail.
typedef HANDLE(WINAPI* CreateEventFunction)(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR);
typedef HANDLE(WINAPI* CreateMutexFunction)(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR);
typedef HANDLE(WINAPI* CreateThreadFunction)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                                             LPDWORD);
extern CreateEventFunction CreateEventCall;
extern CreateMutexFunction CreateMutexCall;
extern CreateThreadFunction CreateThreadCall;
