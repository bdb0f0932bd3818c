// A stand-in main window for tests that records the messages it gets.
#include "tests/tools/win/recording_window.h"

#include <mutex>

#include "tests/tools/win/box_watcher.h"

namespace {

// The window procedure puts WM_CLOSE and private messages into a list and passes everything else
// to the default handling. gLock guards the list, since tests may read or clear it from a thread
// other than the window's. Sequence numbers come from the box watcher's counter, so messages and
// boxes can be put in one order.
std::mutex gLock;
std::vector<RecordedMessage> gMessages;

LRESULT CALLBACK RecordingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The range runs from WM_USER to 0x7FFF, so it takes in the WM_APP messages but not the
    // registered ones from 0xC000.
    if (msg == WM_CLOSE || (msg >= WM_USER && msg < 0x8000)) {
        std::lock_guard<std::mutex> hold(gLock);
        gMessages.push_back({msg, wParam, lParam, NextTestEventSeq()});
        return 0;  // a close is recorded, not carried out
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

}  // namespace

HWND CreateRecordingWindow() {
    static ATOM atom = 0;
    // The class is registered once per process; a failed registration leaves atom 0, so the next
    // call tries again.
    if (!atom) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "TestMainWindowClass";
        atom = RegisterClassA(&wc);
    }
    return CreateWindowA("TestMainWindowClass", "Test main window", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                         100, NULL, NULL, GetModuleHandleA(NULL), NULL);
}

std::vector<RecordedMessage> RecordedMessages() {
    std::lock_guard<std::mutex> hold(gLock);
    return gMessages;
}

void ClearRecordedMessages() {
    std::lock_guard<std::mutex> hold(gLock);
    gMessages.clear();
}

size_t CountRecorded(UINT msg) {
    std::lock_guard<std::mutex> hold(gLock);
    size_t n = 0;
    for (auto& m : gMessages) n += m.Msg == msg;
    return n;
}
