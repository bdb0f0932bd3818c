// Drives this process's common file dialogs from a helper thread: finds the dialog, reads its
// caption, filter and owner, types a file name and presses a button.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/tools/files.h"
#include "tests/tools/win/ui_driver.h"

struct SeenDialog {
    HWND Window = nullptr;
    std::string Caption;
    std::string Filter;        // the first entry of the file-type list
    std::string FileName;      // the name field's text as the dialog opened
    HWND Owner = nullptr;
    bool ReadOnlyBoxShown = false;
};

// The next visible dialog of this process other than except, within timeoutMs.
HWND WaitForDialog(DWORD timeoutMs, HWND except = nullptr);

// Caption, filter, name field and owner of a file dialog.
SeenDialog DescribeFileDialog(HWND dialog);

// The text of a message box (its static text).
std::string BoxText(HWND box);

// Presses a button (IDOK, IDCANCEL, IDYES, IDNO) of a dialog or box.
void PressButton(HWND dialog, int id);

// A new empty folder under the temp folder; its path ends without a separator.
std::string MakeScratchFolder(const char* name);

struct SeenBox {
    std::string Caption;
    std::string Text;
};

// Answers with OK (Yes where it asks) each message box (file dialogs are left alone) until
// done is set, since the call that shows them cannot return while one is up, or limitMs pass.
// Returns what they showed, in order.
std::vector<SeenBox> AnswerBoxesUntil(const std::atomic<bool>& done, DWORD limitMs = 60000);
