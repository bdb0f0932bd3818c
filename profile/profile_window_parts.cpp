// The profile window's picture on the clipboard and in a JPEG file, through the snapshot calls
// that the vision window fills in (empty until it exists, and then nothing happens).
#include "profile/profile_window_parts.h"

#include "base/window_snapshots.h"

void CopyProfileWindowPicture(ProfileWindowState* state) {
    if (!WindowSnapshotCalls.CaptureWindowDib || !WindowSnapshotCalls.HandDibToClipboard) return;
    if (u8* image = WindowSnapshotCalls.CaptureWindowDib(state->Window))
        WindowSnapshotCalls.HandDibToClipboard(state->Window, image);
}

void SaveProfileWindowImage(ProfileWindowState* state) {
    if (WindowSnapshotCalls.SaveWindowImageAsJpeg) WindowSnapshotCalls.SaveWindowImageAsJpeg(state->Window);
}
