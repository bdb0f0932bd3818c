// File-dialog driving for the Windows tests of process and profile files.
#include "files_dialog_driver.h"

#include <cstdio>

namespace {
struct Search {
    HWND Except;
    bool BoxesOnly;
    HWND Found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    Search* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char cls[16];
    if (pid == GetCurrentProcessId() && window != s->Except && IsWindowVisible(window) &&
        GetClassNameA(window, cls, sizeof cls) && lstrcmpA(cls, "#32770") == 0 &&
        !(s->BoxesOnly && GetDlgItem(window, 0x470))) {
        s->Found = window;
        return FALSE;
    }
    return TRUE;
}

std::string TextOf(HWND window) {
    char text[1024] = "";
    if (window) SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// The name field: the combo box of newer dialogs (its edit inside) or the plain edit.
HWND NameField(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, 0x47c)) {
        if (HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr)) return edit;
        return combo;
    }
    return GetDlgItem(dialog, 0x480);
}
}  // namespace

static HWND WaitFor(DWORD timeoutMs, HWND except, bool boxesOnly) {
    DWORD start = GetTickCount();
    do {
        Search s = {except, boxesOnly, nullptr};
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&s));
        if (s.Found) {
            Sleep(100);   // let it finish WM_INITDIALOG and fill its controls
            return s.Found;
        }
        Sleep(timeoutMs < 20 ? timeoutMs : 20);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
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
    d.FileName = TextOf(NameField(dialog));
    d.Owner = GetWindow(dialog, GW_OWNER);
    HWND readOnly = GetDlgItem(dialog, 0x410);
    d.ReadOnlyBoxShown = readOnly && IsWindowVisible(readOnly);
    return d;
}

std::string BoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

void AcceptFileDialog(HWND dialog, const std::string& name) {
    SendMessageA(NameField(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    PressButton(dialog, IDOK);
}

void PressButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string WinePath(const std::string& unixPath) {
    std::string p = "Z:" + unixPath;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

std::string MakeScratchFolder(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(GetTickCount());
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
        fclose(f);
    }
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    if (FILE* f = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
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
