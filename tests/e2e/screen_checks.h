// Whether the program's windows show their texts, checked from outside: a text measured with
// the font its window uses (made again in this process, from the same prefix's fonts) against
// the room its control gives it, and controls that lie over one another.
#pragma once

#include <windows.h>

#include <string>

// The fonts of the program's controls: the stock GUI font, the system font, and a dialog
// template's "MS Shell Dlg" at 8 points.
HFONT GuiFont();
HFONT SystemFont();
HFONT DialogFont();

// "" when the control shows its whole text with font; else what is cut (the text, the room it
// needs and the room it has). A control that may wrap (a plain static, a multiline button) may
// take more lines as long as they fit its height; a check box or radio keeps room for its mark.
std::string TextCut(HWND control, HFONT font);

// "" when the two windows' rectangles on the screen do not overlap; else both rectangles.
std::string Overlap(HWND a, HWND b);

// A window's rectangle on the screen, as "x,y wxh".
std::string Describe(HWND window);

// A picture of the window kept beside the scenario's program, in the build folder, once the
// window and its children have painted what they show now.
bool KeepPicture(HWND window, const char* name);
