// File-dialog driving for the Windows tests of process and profile files.
#include "files_dialog_driver.h"

#include <cstdio>

namespace {
// A visible dialog of this process other than except; with boxesOnly, no file dialog (those
// list their file types).
HWND FindDialog(HWND except, bool boxesOnly) {
    for (const UiBox& b : OpenBoxes(GetCurrentProcessId()))
        if (b.Handle != except && !(boxesOnly && GetDlgItem(b.Handle, 0x470))) return b.Handle;
    return nullptr;
}

std::string TextOf(HWND window) {
    char text[1024] = "";
    if (window) SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// A dialog has finished its WM_INITDIALOG, and filled its controls, once its thread takes the
// next message sent to it; a file dialog then also lists its file types.
bool Settled(HWND dialog) {
    DWORD_PTR ignored;
    if (!SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 200, &ignored)) return false;
    HWND types = GetDlgItem(dialog, 0x470);
    return !types || SendMessageA(types, CB_GETCOUNT, 0, 0) > 0;
}
}  // namespace

static HWND WaitFor(DWORD timeoutMs, HWND except, bool boxesOnly) {
    HWND found = nullptr;
    bool settled = WaitUntil(
        [&] {
            found = FindDialog(except, boxesOnly);
            return found && WaitUntil([&] { return !IsWindow(found) || Settled(found); }, 5000) && IsWindow(found);
        },
        timeoutMs);
    return settled ? found : nullptr;
}

HWND WaitForDialog(DWORD timeoutMs, HWND except) { return WaitFor(timeoutMs, except, false); }

SeenDialog DescribeFileDialog(HWND dialog) {
    SeenDialog d;
    d.Window = dialog;
    d.Caption = TextOf(dialog);
    HWND types = GetDlgItem(dialog, 0x470);
    char item[256] = "";
    if (types && SendMessageA(types, CB_GETLBTEXTLEN, 0, 0) < static_cast<LRESULT>(sizeof item))
        SendMessageA(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
    d.Filter = item;
    d.FileName = TextOf(FileNameField(dialog));
    d.Owner = GetWindow(dialog, GW_OWNER);
    HWND readOnly = GetDlgItem(dialog, 0x410);
    d.ReadOnlyBoxShown = readOnly && IsWindowVisible(readOnly);
    return d;
}

std::string BoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

void PressButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string MakeScratchFolder(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(GetTickCount());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::vector<SeenBox> AnswerBoxesUntil(const std::atomic<bool>& done, DWORD limitMs) {
    std::vector<SeenBox> boxes;
    for (DWORD start = GetTickCount(); !done && GetTickCount() - start < limitMs;) {
        // Boxes only: a closed file dialog's handle may come back as the handle of a box.
        HWND box = WaitFor(50, nullptr, true);
        if (!box) continue;
        boxes.push_back({TextOf(box), BoxText(box)});
        PressButton(box, GetDlgItem(box, IDYES) ? IDYES : IDOK);
        for (DWORD shown = GetTickCount(); IsWindow(box) && GetTickCount() - shown < 5000;) Sleep(10);
    }
    return boxes;
}
