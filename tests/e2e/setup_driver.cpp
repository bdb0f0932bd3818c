// Driving the System Setup sheet of a running Torvik.exe from outside.
#include "tests/e2e/setup_driver.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstdio>

#include "tests/tools/win/sim_control.h"

namespace {

const int kSystemSetupButton = 1002;
const DWORD kSendLimitMs = 30000;

// Keeps a hung program from hanging the test. A call that times out gives 0, which the caller
// cannot tell from a real answer of 0.
LRESULT SendBounded(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, msg, wParam, lParam, SMTO_NORMAL, kSendLimitMs, &result);
    return static_cast<LRESULT>(result);
}

}  // namespace

HWND OpenSystemSetup(TorvikProgram& program, DWORD timeoutMs) {
    HWND main = program.MainWindow();
    if (!main) return NULL;
    HWND button = FindControl(main, kSystemSetupButton, "Button");
    if (!button) return NULL;
    // Posted, because a sent click would not return until the button's handler had, and the wait
    // for the sheet below could not begin.
    PostMessageA(button, BM_CLICK, 0, 0);
    HWND sheet = NULL;
    // The last search leaves its result in sheet, so a timeout returns NULL.
    WaitUntil([&] { return (sheet = FindTop(program.Pid(), "#32770", "System Setup")) != NULL; }, timeoutMs);
    return sheet;
}

// Gives the titles in tab order; pid must be the process that owns the sheet. The list is empty
// when the tab control, the process or the remote memory cannot be had.
std::vector<std::string> SheetTabTitles(HWND sheet, DWORD pid) {
    std::vector<std::string> titles;
    HWND tab = FindWindowExA(sheet, NULL, WC_TABCONTROLA, NULL);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!tab || !process) {
        if (process) CloseHandle(process);
        return titles;
    }
    // The item and its text buffer must live in the program's own memory.
    const SIZE_T textSize = 128;
    // One block holds both parts: the TCITEMA at its start and the text right behind it.
    char* remote = static_cast<char*>(VirtualAllocEx(process, NULL, sizeof(TCITEMA) + textSize,
                                                     MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (remote) {
        const int count = static_cast<int>(SendBounded(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            TCITEMA item = {};
            item.mask = TCIF_TEXT;
            // An address in the program's memory, not in this process; it is handed on and never
            // read through here.
            item.pszText = remote + sizeof(TCITEMA);
            item.cchTextMax = static_cast<int>(textSize);
            char text[textSize] = {};
            SIZE_T moved = 0;
            WriteProcessMemory(process, remote, &item, sizeof item, &moved);
            // Zeroes the text of the round before, so a tab that returns nothing does not repeat
            // its neighbour's title.
            WriteProcessMemory(process, remote + sizeof(TCITEMA), text, textSize, &moved);
            SendBounded(tab, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(remote));
            // Reading one byte less than the buffer leaves the zero at its end, so text is
            // terminated even if the title fills it.
            ReadProcessMemory(process, remote + sizeof(TCITEMA), text, textSize - 1, &moved);
            titles.push_back(text);
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return titles;
}

// The index counts from 0 among the tabs this sheet has. The page being left can refuse the
// change, so the request alone proves nothing: the wait asks for the tab selection and a visible
// page as well.
HWND ShowSheetPage(HWND sheet, int index) {
    SendBounded(sheet, PSM_SETCURSEL, index, 0);
    HWND page = NULL;
    WaitUntil([&] {
        page = reinterpret_cast<HWND>(SendBounded(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        HWND tab = FindWindowExA(sheet, NULL, WC_TABCONTROLA, NULL);
        return page && tab && SendBounded(tab, TCM_GETCURSEL, 0, 0) == index && IsWindowVisible(page);
    }, 10000);
    return page;
}

bool DragTrackbar(HWND page, int id, int position) {
    HWND bar = GetDlgItem(page, id);
    if (!bar) return false;
    // TBM_SETPOS moves the thumb without telling the page, so the two scroll messages a mouse drag
    // would cause are sent by hand. The position goes first, so that a handler reading the bar
    // finds the new value.
    SendBounded(bar, TBM_SETPOS, TRUE, position);
    SendBounded(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(bar));
    SendBounded(page, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(bar));
    return true;
}

int TrackbarPos(HWND page, int id) {
    HWND bar = GetDlgItem(page, id);
    // -1 stands for a missing control.
    return bar ? static_cast<int>(SendBounded(bar, TBM_GETPOS, 0, 0)) : -1;
}

bool IsButtonChecked(HWND page, int id) {
    HWND button = GetDlgItem(page, id);
    return button && SendBounded(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Returns before the sheet has acted on the button; a caller that needs it closed follows with
// WaitGone.
void PressSheet(HWND sheet, int button) { PostMessageA(sheet, PSM_PRESSBUTTON, button, 0); }

bool WaitGone(HWND window, DWORD timeoutMs) {
    return WaitUntil([&] { return !IsWindow(window); }, timeoutMs);
}

// Copies the pixels from the screen, so whatever covers the window appears in the picture.
bool SaveWindowPicture(HWND window, const std::string& path) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A positive height stores the bottom row first, the order of a BMP file, so the bits can be
    // written out unchanged.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    bool ok = false;
    if (bitmap && dc) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        ok = BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != 0;
        SelectObject(dc, old);
        // GDI may batch its drawing; the copy has to be finished before the bits are read
        // directly.
        GdiFlush();
    }
    // Rows are padded to a multiple of 4 bytes: 101 pixels take 303 bytes and are stored in 304.
    const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * h;
    if (ok) {
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageSize;
        FILE* out = fopen(path.c_str(), "wb");
        ok = out && fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
             fwrite(bits, 1, imageSize, out) == imageSize;
        // Buffered data may reach the disk only at the close, so a failing fclose makes the save
        // fail too.
        if (out) ok = fclose(out) == 0 && ok;
    }
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    ReleaseDC(NULL, screen);
    return ok;
}

bool LoginAs(TorvikProgram& program, const char* login, const char* password) {
    UiBox dialog;
    if (!program.WaitForBox("Login", nullptr, 30000, &dialog)) return false;
    TypeInto(GetDlgItem(dialog.Handle, 1277), login);
    TypeInto(GetDlgItem(dialog.Handle, 1278), password);
    Click(dialog.Handle, IDOK);
    // The dialog must go before the startup is waited for; a login that leaves it open fails here
    // after 20 seconds.
    if (!WaitGone(dialog.Handle, 20000)) return false;
    UiBox box;
    // Ending the startup is not enough: a box reported with it makes the login fail.
    return program.WaitForStartupEnd(90000, &box) && box.Handle == NULL;
}

const unsigned char kSetupHardware[32] = {0x00, 0x14, 0x00, 0x05, 0x19, 0x23, 0x28, 0x3C, 0x50, 0x28, 0x3C,
                                          0x39, 0x0A, 0x14, 0x1E, 0x28, 0x05, 0x14, 0x46, 0xFB, 0x00, 0x05,
                                          0x0A, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

std::string HexBytes(const std::string& bytes) {
    std::string out;
    char b[4];
    // Taken as unsigned char, since a negative char would widen to FFFFFFFB instead of FB and
    // overrun the two digits that b has room for.
    for (unsigned char c : bytes) {
        snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
        out += b;
    }
    return out;
}

// Leaves the registry and the simulated controller with the same hardware record. The settings are
// forgotten first and the record is written after the run to the home screen, so that run works
// without it. The first step to fail skips the rest.
bool PrimeSettings(const std::string& scenario) {
    ForgetSettings();
    // The program takes the controller's copy of the record over the registry's.
    std::string hex = HexBytes(std::string(reinterpret_cast<const char*>(kSetupHardware), sizeof kSetupHardware));
    // The command gets the record as one unbroken word: 32 bytes make 64 digits.
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    return RunOnceToHomeScreen(scenario) && WriteSetting("Hardware", kSetupHardware, sizeof kSetupHardware) &&
           SimOk(SimCommand("set hw " + hex));
}

bool StartToHome(TorvikProgram& program, DWORD timeoutMs) {
    UiBox box;
    if (!program.Start() || !program.WaitForStartupEnd(timeoutMs, &box)) return false;
    return box.Handle == NULL;
}

std::string SettingHex(const char* name) {
    std::string bytes;
    // A setting that cannot be read and one that is empty both give "".
    return ReadSetting(name, &bytes) ? HexBytes(bytes) : "";
}

// Keeps the transcript's order and its repeats, so a caller can check how many requests were sent
// as well as which.
std::vector<std::string> RequestsSince(const std::string& mark, int op) {
    std::vector<std::string> out;
    for (const TranscriptLine& l : FramesOf(TranscriptSince(mark), "in"))
        if (l.Op == op) out.push_back(l.Meaning);
    return out;
}

bool WriteUserList(TorvikProgram& program, const char* login, const char* password, int level) {
    static UserFileContents contents;
    // The static contents outlive the call, so they are cleared to keep an earlier login out of
    // this list.
    contents = {};
    contents.Count = 1;
    // snprintf cuts a login or password too long for its field and still ends it with a zero.
    snprintf(contents.Entries[0].Login, sizeof contents.Entries[0].Login, "%s", login);
    snprintf(contents.Entries[0].Password, sizeof contents.Entries[0].Password, "%s", password);
    contents.Entries[0].Level = level;
    static u8 image[UserFileSize];
    FormatUserFile(contents, image);
    return WriteWholeFile(program.FilePath("Tvk.dat"), std::string(reinterpret_cast<const char*>(image), sizeof image));
}
