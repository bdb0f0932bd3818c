// A stand-in main window for tests: records the messages other code sends it (WM_CLOSE and
// the program's private messages) and otherwise does nothing, so it survives a fatal close.
#pragma once

#include <windows.h>

#include <vector>

struct RecordedMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    int Seq;             // shared order with the recorded message boxes
};

// Creates the window on the calling thread (which must pump messages for cross-thread sends).
HWND CreateRecordingWindow();

std::vector<RecordedMessage> RecordedMessages();
void ClearRecordedMessages();

// How many recorded messages have this id.
size_t CountRecorded(UINT msg);
