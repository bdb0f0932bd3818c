// Texts of the string table, taken from the language resource library (the program's own
// resources when none was loaded).
#pragma once

#include <windows.h>

// Copies string id into buffer (size bytes); an id the module does not carry gives an empty
// text. Returns the length.
int LoadText(UINT id, char* buffer, int size);

// As LoadText, with the English text where the module does not carry the id.
int LoadTextOr(UINT id, const char* english, char* buffer, int size);

// The size a control's text takes in the control's font (the system font when it has none), as
// the control draws it (an & marks a letter): on one line, or wrapped into lines of wrapWidth
// pixels when that is above 0.
SIZE ControlTextSize(HWND control, const char* text, int wrapWidth = 0);
