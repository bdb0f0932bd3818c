// Profile files on disk: Import and Export through the common file dialogs (Win32).
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "profile/profile_state.h"

// Asks for a file and reads it into state (whose Header and Samples are the window's own).
// The file's name without its folder goes to fileTitle. 0 when cancelled or not openable
// (silently), or when the file is not a profile file (File Error 3); state is then unchanged.
u32 ReadProfileFile(ProfileWindowState* state, char* fileTitle, u32 fileTitleSize);

// Writes state to a file chosen in the save dialog (toOwnPath 0) or to state->Path. A write
// that fails reports File Error 3, returns 0 and leaves the file that was there as it was.
u32 WriteProfileFile(ProfileWindowState* state, char* fileTitle, u32 fileTitleSize, u32 toOwnPath);

// The dialog record of ReadProfileFile (save 0) and WriteProfileFile (save 1).
void BuildProfileDialog(OPENFILENAMEA* dialog, HWND owner, char* path, u32 size, char* fileTitle,
                        u32 fileTitleSize, u32 save);
