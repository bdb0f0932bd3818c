// Watching for this process's message boxes: reads caption, text, icon and owner of each box
// as it appears, presses its default button and records it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

enum class BoxIcon { None, Exclamation, Hand, Asterisk, Question, Other };

struct BoxRecord {
    std::string Caption;
    std::string Text;
    BoxIcon Icon = BoxIcon::None;
    HWND Owner = NULL;
    DWORD Thread = 0;  // the thread that shows the box
    int Seq = 0;       // order among the recorded boxes and window messages
};

// Starts the watcher thread (idempotent). Boxes are answered with OK (IDOK).
void StartBoxWatcher();

// File dialogs (those with a file-name field) are pressed too unless this is set: a test that
// drives a file dialog itself sets it.
void SetBoxWatcherSkipsFileDialogs(bool skip);

// Called on the watcher thread for each new box, before it is answered (while the thread that
// shows it still waits in it); none by default.
typedef void (*BoxObserver)(const BoxRecord& box);
void SetBoxObserver(BoxObserver observer);

// The boxes recorded so far, in the order they appeared.
std::vector<BoxRecord> RecordedBoxes();
void ClearRecordedBoxes();

// Waits (pumping this thread's messages) until at least count boxes were recorded; false after
// timeoutMs.
bool WaitForBoxes(size_t count, DWORD timeoutMs);

// Pumps this thread's messages until done() holds or timeoutMs pass; returns done().
template <typename F>
bool PumpUntil(F done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
}

// Shared sequence numbers for ordering boxes against recorded window messages.
int NextTestEventSeq();

// Text for a failure message.
std::string DescribeBoxes(const std::vector<BoxRecord>& boxes);
