// Where the Setup window's controls stand: positions in pixels of the window's client area,
// from its size and the GUI character size. Platform-free, so the arithmetic is tested natively.
#pragma once

#include "process/setup_wizard_core.h"

struct SetupRect {
    i32 X, Y, Width, Height;
};

// The control's place within its parent (the Setup window, or its group box for the radios
// and the Drop button inside one). clientRight and clientBottom are the Setup window's.
SetupRect SetupControlRect(SetupControl control, i32 clientRight, i32 clientBottom, i32 charWidth, i32 charHeight);
// TubeGroup or VacGroup for the controls inside them; StepTabs (meaning the window) otherwise.
SetupControl SetupControlParent(SetupControl control);
// The fixed width of the step tabs.
i32 SetupTabWidth(i32 clientRight);
// A button no wider than its text needs (the text and a character's width each side): the Free
// button's column reaches under the vacuum label and the "Use this step" box of the Nozzle
// BackStep Height page, which would cover its text.
SetupRect FitButtonToText(SetupRect r, i32 textWidth, i32 charWidth);
