// Where the program takes its libraries from: the system's folders and its own, never the
// current folder; and its language library, taken for its resources alone.
#pragma once

#include <windows.h>

// Every library loaded by name from here on, by the program or by the system on its behalf,
// comes from the program's folder or the system's, never from the current folder (which every
// file dialog moves to wherever the user browsed).
void LimitLibrarySearch();

// The resource library name in the program's folder, mapped for its resources only: none of
// its code runs, its DllMain included. nullptr when it is not there or cannot be mapped.
HMODULE LoadResourceLibrary(const char* name);
