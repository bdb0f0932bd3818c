// The window snapshots (vision layer) as the layers beneath it reach them: the vision window
// fills these in when it is created, so that the profile window can copy and save its own
// picture without including the layer above it. Each is empty until then.
#pragma once

#include <windows.h>

#include "base/types.h"

struct WindowSnapshotCallsRecord {
    u8* (*CaptureWindowDib)(HWND window);
    void (*HandDibToClipboard)(HWND owner, u8* block);
    void (*SaveWindowImageAsJpeg)(HWND window);
};
inline WindowSnapshotCallsRecord WindowSnapshotCalls = {};
