// Profile Import and Export: dialogs, and the moves between a window's state and the file bytes.
#include "profile/profile_files.h"

#include <cstring>
#include <memory>

#include "base/app_state.h"
#include "link/link.h"
#include "base/disk_file.h"
#include "profile/profile_file_format.h"
#include "profile/profile_layout.h"

void BuildProfileDialog(OPENFILENAMEA* d, HWND owner, char* path, u32 size, char* fileTitle,
                        u32 fileTitleSize, u32 save) {
    memset(d, 0, sizeof *d);
    d->lStructSize = sizeof *d;
    d->hwndOwner = owner;
    d->lpstrFilter = "Profiles (*.profile)\0*.profile\0";
    d->lpstrFile = path;
    d->nMaxFile = size;
    d->lpstrFileTitle = fileTitle;
    d->nMaxFileTitle = fileTitleSize;
    d->lpstrInitialDir = ".";
    d->lpstrDefExt = "profile";
    d->Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : 0);
}

u32 ReadProfileFile(ProfileWindowState* state, char* fileTitle, u32 fileTitleSize) {
    char path[255] = "";
    OPENFILENAMEA dialog;
    BuildProfileDialog(&dialog, AppWindows.MainWindowHandle, path, sizeof path, fileTitle, fileTitleSize, 0);
    if (!GetOpenFileNameA(&dialog)) return 0;
    // The blocks this version knows; anything a later version keeps after them is left unread.
    auto bytes = std::make_unique<u8[]>(ProfileFileSize);
    size_t size = 0;
    DiskResult disk = ReadDiskFile(path, bytes.get(), ProfileFileSize, &size);
    if (disk == DiskResult::CannotOpen) return 0;
    auto c = std::make_unique<ProfileFileContents>();
    if (disk != DiskResult::Ok || ParseProfileFile(bytes.get(), size, c.get()) != ProfileFileResult::Ok) {
        ReportError(8, ProfileFileErrorCode);
        return 0;
    }
    *state->Header = c->Header;
    memcpy(state->Samples, c->Samples, sizeof c->Samples);
    memcpy(state->Zones, c->Zones, sizeof c->Zones);
    memcpy(state->Curves, c->Curves, sizeof c->Curves);
    state->StartTime = c->StartTime;
    state->EndTime = c->EndTime;
    for (u32 i = 0; i < TempLineCount; i++) state->TempLines[i].Temperature = c->LineTemperatures[i];
    for (u32 i = 0; i < TimeMarkerCount; i++) state->Markers[i].TimeMs = c->MarkerTimesMs[i];
    // The markers stand on the time axis of the file's own zones. The window's axis is that one
    // from here on: measured against the empty window's short axis, the next layout would take
    // every placed marker for one beyond the end and park it there, and a rewrite of the file
    // would lose their times.
    state->AxisSeconds = ComputeTimeAxisSteps(state->Zones, StoredSamplesSpanMs(state->Samples)).AxisSeconds;
    lstrcpynA(state->Path, path, sizeof state->Path);
    return 1;
}

u32 WriteProfileFile(ProfileWindowState* state, char* fileTitle, u32 fileTitleSize, u32 toOwnPath) {
    char path[260] = "";
    if (toOwnPath) {
        lstrcpynA(path, state->Path, sizeof path);
    } else {
        OPENFILENAMEA dialog;
        BuildProfileDialog(&dialog, state->Window, path, 255, fileTitle, fileTitleSize, 1);
        if (!GetSaveFileNameA(&dialog)) return 0;
    }
    auto c = std::make_unique<ProfileFileContents>();
    c->Header = *state->Header;
    memcpy(c->Samples, state->Samples, sizeof c->Samples);
    memcpy(c->Zones, state->Zones, sizeof c->Zones);
    memcpy(c->Curves, state->Curves, sizeof c->Curves);
    c->StartTime = state->StartTime;
    c->EndTime = state->EndTime;
    for (u32 i = 0; i < TempLineCount; i++) c->LineTemperatures[i] = state->TempLines[i].Temperature;
    for (u32 i = 0; i < TimeMarkerCount; i++) c->MarkerTimesMs[i] = state->Markers[i].TimeMs;
    auto bytes = std::make_unique<u8[]>(ProfileFileSize);
    BuildProfileFile(*c, bytes.get());
    DiskResult disk = WriteDiskFileReplacing(path, bytes.get(), ProfileFileSize);
    if (disk == DiskResult::CannotOpen) return 0;
    if (disk != DiskResult::Ok) {
        ReportError(8, ProfileFileErrorCode);
        return 0;
    }
    // As written: in the main window this is the current process's header.
    state->Header->Version = 0;
    state->Header->VersionMinor = 1;
    return 1;
}
