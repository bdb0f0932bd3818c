// Driving another process's windows from outside: find windows by class, title and control id,
// read texts and states, click, type and answer message boxes. Used by the end-to-end
// scenarios (which start Torvik.exe themselves) and by the uidriver tool.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct UiWindow {
    HWND Handle = NULL;
    std::string Class;
    std::string Title;
    bool Visible = false;
    bool Enabled = false;
};

// Top-level windows of a process (every process when pid is 0).
std::vector<UiWindow> TopWindows(DWORD pid);
// The first visible top-level window of the process with this class (and title, when given).
HWND FindTop(DWORD pid, const char* className, const char* title = nullptr);
// A descendant of parent with this control id (and class, when given).
HWND FindControl(HWND parent, int id, const char* className = nullptr);
// The nth descendant of parent (0 the first, in the order EnumChildWindows gives) with this class.
HWND FindDescendant(HWND parent, const char* className, int nth = 0);
// The first descendant of parent with this class and text.
HWND FindChildByText(HWND parent, const char* className, const char* text);

std::string WindowText(HWND hwnd);
std::string ClassOf(HWND hwnd);
bool IsShown(HWND hwnd);   // visible, and every parent too

// A message box or dialog (class #32770) of the process: caption, and the text of its static
// control 0xFFFF when it is a message box.
struct UiBox {
    HWND Handle = NULL;
    std::string Caption;
    std::string Text;
};
std::vector<UiBox> OpenBoxes(DWORD pid);

// Presses a dialog's button by id (posts BM_CLICK so the caller never blocks in it).
void Click(HWND dialog, int id);
// Replaces an edit control's text.
void TypeInto(HWND edit, const char* text);

// Real mouse input through SendInput, as a hand on the mouse gives it: the program receives
// hardware messages in the order sent, at the window under the pointer (or holding the
// capture). Screen coordinates of the caller's desktop, which must be the program's.
// A button event carries its position too: a button pressed just after a move is otherwise
// sometimes taken at the pointer's previous place.
bool MouseTo(POINT screen);
bool LeftButton(POINT screen, bool down);
// The window that holds the mouse capture on the thread that owns window (NULL when none).
HWND CaptureOnThreadOf(HWND window);
// The point (x, y) of a window's client area on the screen.
POINT ClientToScreenPoint(HWND window, int x, int y);

// The name field of a common file dialog: the edit inside the combo box of newer dialogs, or
// the plain edit of older ones.
HWND FileNameField(HWND dialog);
// Types name into a file dialog's name field and presses OK.
void AcceptFileDialog(HWND dialog, const std::string& name);

// Polls every 50 ms until done() holds or timeoutMs pass; returns done().
template <typename F>
bool WaitUntil(F done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
}

// The program's main window has reached the end of its start-up: the home screen shows its
// Process Run button, or a box or dialog is open. Fills *box with that box when it is one.
bool StartupEnded(DWORD pid, UiBox* box);
