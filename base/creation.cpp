// Checked creation of events, mutexes and threads.
#include "base/creation.h"

#include <atomic>
#include <cstdio>

#include "base/app_state.h"
#include "base/error_report.h"

CreateEventFunction CreateEventCall = CreateEventA;
CreateMutexFunction CreateMutexCall = CreateMutexA;
CreateThreadFunction CreateThreadCall = CreateThread;

static std::atomic<DWORD> gLastCreationError{0};

u32 ReportCreationFailure(const char* what) {
    DWORD code = GetLastError();
    char line[160];
    snprintf(line, sizeof line, "%s failed: system error %lu\n", what, code);
    OutputDebugStringA(line);
    // A window whose creation handler failed fails its parent's creation too: the code kept
    // is that of the call that failed first.
    if (AppState.FatalError.load()) return 0;
    gLastCreationError.store(code);
    ReportError(1, code);
    return 0;
}

DWORD LastCreationError() { return gLastCreationError.load(); }

HWND CheckWindow(HWND window, const char* what) {
    if (!window) ReportCreationFailure(what);
    return window;
}

u32 CheckClass(ATOM registered, const char* what) {
    if (registered || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return 1;
    return ReportCreationFailure(what);
}

HANDLE CreateAutoEvent(const char* what) {
    HANDLE event = CreateEventCall(nullptr, FALSE, FALSE, nullptr);
    if (!event) ReportCreationFailure(what);
    return event;
}

HANDLE CreateUnownedMutex(const char* what) {
    HANDLE mutex = CreateMutexCall(nullptr, FALSE, nullptr);
    if (!mutex) ReportCreationFailure(what);
    return mutex;
}

HANDLE StartThread(const char* what, LPTHREAD_START_ROUTINE procedure, LPVOID param, SIZE_T stackSize,
                   DWORD* threadId) {
    HANDLE thread = CreateThreadCall(nullptr, stackSize, procedure, param, 0, threadId);
    if (!thread) ReportCreationFailure(what);
    return thread;
}
