// Driving another process's windows from outside.
#include "tests/tools/win/ui_driver.h"

namespace {

// Finds windows by enumerating them with callbacks that get their search terms and result through
// a pointer in LPARAM, then acts on them by messages or simulated mouse input. TopWindows takes a
// snapshot on which FindTop and OpenBoxes build, and StartupEnded combines those two. Returned
// handles are not owned and may go stale once the other process closes the window. Text messages
// carry a timeout, so a hung program delays the caller but does not block it for good.
struct FindTopArgs {
    DWORD Pid;
    std::vector<UiWindow>* Out;
};

// A Pid of 0 accepts windows of every process. Hidden and disabled windows are collected too, with
// their state noted, and callers filter them.
BOOL CALLBACK CollectTop(HWND hwnd, LPARAM lParam) {
    auto* args = reinterpret_cast<FindTopArgs*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (args->Pid && pid != args->Pid) return TRUE;
    UiWindow w;
    w.Handle = hwnd;
    w.Class = ClassOf(hwnd);
    w.Title = WindowText(hwnd);
    w.Visible = IsWindowVisible(hwnd) != FALSE;
    w.Enabled = IsWindowEnabled(hwnd) != FALSE;
    args->Out->push_back(w);
    return TRUE;
}

// Search terms for MatchChild: a negative Id or a null Class or Text leaves that property
// untested, and Found stays NULL when nothing matches.
struct FindChildArgs {
    int Id;
    const char* Class;
    const char* Text;
    HWND Found;
};

// Returning FALSE ends the enumeration at the first match. The text is compared last because
// reading it sends a message that may wait up to 2 s.
BOOL CALLBACK MatchChild(HWND hwnd, LPARAM lParam) {
    auto* args = reinterpret_cast<FindChildArgs*>(lParam);
    if (args->Id >= 0 && GetDlgCtrlID(hwnd) != args->Id) return TRUE;
    if (args->Class && ClassOf(hwnd) != args->Class) return TRUE;
    if (args->Text && WindowText(hwnd) != args->Text) return TRUE;
    args->Found = hwnd;
    return FALSE;
}

}  // namespace

std::string WindowText(HWND hwnd) {
    char text[1024];
    // WM_GETTEXT reaches windows of other processes too (GetWindowText would not read their
    // controls).
    LRESULT n = SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                                    SMTO_ABORTIFHUNG, 2000, nullptr);
    // 0 stands for an empty text as well as a timeout, so callers cannot tell the two apart. The
    // buffer is not set in the second case and must not be read.
    if (!n) return std::string();
    return std::string(text, strnlen(text, sizeof text));
}

std::string ClassOf(HWND hwnd) {
    char name[256];
    int n = GetClassNameA(hwnd, name, sizeof name);
    return std::string(name, n > 0 ? n : 0);
}

bool IsShown(HWND hwnd) {
    return hwnd && IsWindowVisible(hwnd);
}

std::vector<UiWindow> TopWindows(DWORD pid) {
    std::vector<UiWindow> out;
    FindTopArgs args{pid, &out};
    EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&args));
    return out;
}

// Hidden windows are passed over, and a null title accepts any title. className must not be null,
// since it is compared as a string.
HWND FindTop(DWORD pid, const char* className, const char* title) {
    for (const UiWindow& w : TopWindows(pid)) {
        if (!w.Visible || w.Class != className) continue;
        if (title && w.Title != title) continue;
        return w.Handle;
    }
    return NULL;
}

// EnumChildWindows also visits children of children, so this finds controls nested in panels,
// which GetDlgItem on the parent would miss.
HWND FindControl(HWND parent, int id, const char* className) {
    FindChildArgs args{id, className, nullptr, NULL};
    EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&args));
    return args.Found;
}

HWND FindChildByText(HWND parent, const char* className, const char* text) {
    FindChildArgs args{-1, className, text, NULL};
    EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&args));
    return args.Found;
}

// Any visible window of the standard dialog class counts, file dialogs included. Text stays empty
// when there is no control with the message text's id, 0xFFFF.
std::vector<UiBox> OpenBoxes(DWORD pid) {
    std::vector<UiBox> boxes;
    for (const UiWindow& w : TopWindows(pid)) {
        if (!w.Visible || w.Class != "#32770") continue;
        UiBox box;
        box.Handle = w.Handle;
        box.Caption = w.Title;
        HWND text = GetDlgItem(w.Handle, 0xFFFF);
        if (text) box.Text = WindowText(text);
        boxes.push_back(box);
    }
    return boxes;
}

// Posting returns at once, even if the click opens a modal box that would hold up a sent message.
// Without such a control, the dialog gets the notification the button would have sent.
void Click(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button) PostMessageA(button, BM_CLICK, 0, 0);
    else PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

void TypeInto(HWND edit, const char* text) {
    SendMessageTimeoutA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        nullptr);
}

namespace {

bool SendMouse(POINT screen, DWORD flags) {
    // Absolute positions are given in 0..65535 over the primary screen.
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // The scaling below divides by w - 1 and h - 1, so a size of 1 would divide by zero.
    if (w < 2 || h < 2) return false;
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Scales so that the last pixel maps to 65535, adding half the divisor to round to nearest.
    // With a width of 1024, x = 0 gives 0, x = 512 gives 32800 and x = 1023 gives 65535. The LL
    // constant makes the product 64 bits wide.
    in.mi.dx = static_cast<LONG>((screen.x * 65535LL + (w - 1) / 2) / (w - 1));
    in.mi.dy = static_cast<LONG>((screen.y * 65535LL + (h - 1) / 2) / (h - 1));
    // The move and the button change travel in one event, so the press or release happens at the
    // given point.
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    return SendInput(1, &in, sizeof in) == 1;
}

}  // namespace

bool MouseTo(POINT screen) { return SendMouse(screen, 0); }

bool LeftButton(POINT screen, bool down) {
    return SendMouse(screen, down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
}

// GetCapture reports only the calling thread's capture, so the window's own thread is queried.
// NULL means no capture or a failed query.
HWND CaptureOnThreadOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!thread || !GetGUIThreadInfo(thread, &info)) return NULL;
    return info.hwndCapture;
}

POINT ClientToScreenPoint(HWND window, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(window, &p);
    return p;
}

HWND FileNameField(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, 0x47c)) {
        // FindWindowExA looks at direct children only; if the combo has no Edit among them, the
        // combo itself is returned.
        if (HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr)) return edit;
        return combo;
    }
    return GetDlgItem(dialog, 0x480);
}

void AcceptFileDialog(HWND dialog, const std::string& name) {
    // The name is sent and handled, or timed out, before OK is posted, so the press normally finds
    // the name already in the field.
    TypeInto(FileNameField(dialog), name.c_str());
    Click(dialog, IDOK);
}

// An open box is checked first and wins over the home screen. *box is written only in that case,
// so a caller passing a fresh UiBox can tell the two endings apart by its Handle.
bool StartupEnded(DWORD pid, UiBox* box) {
    std::vector<UiBox> boxes = OpenBoxes(pid);
    if (!boxes.empty()) {
        if (box) *box = boxes.front();
        return true;
    }
    HWND main = FindTop(pid, "TorvikWindowClass");
    if (!main) return false;
    HWND run = FindControl(main, 1000, "Button");
    // The button may exist before it is displayed; IsWindowVisible also requires its parent
    // windows to be visible.
    return run && IsWindowVisible(run);
}

namespace {
struct ClassSearch {
    const char* Class;
    int Nth;
    HWND Found;
};

BOOL CALLBACK MatchNthClass(HWND hwnd, LPARAM param) {
    ClassSearch* s = reinterpret_cast<ClassSearch*>(param);
    if (ClassOf(hwnd) != s->Class) return TRUE;
    // Counts down the matches to skip: with Nth = 1 the first match lowers it to 0 and the second
    // is taken. Nth = 0 takes the first.
    if (s->Nth-- > 0) return TRUE;
    s->Found = hwnd;
    return FALSE;
}
}  // namespace

HWND FindDescendant(HWND parent, const char* className, int nth) {
    // With a NULL parent EnumChildWindows would enumerate top-level windows instead, and could
    // return one that is no descendant.
    if (!parent) return NULL;
    ClassSearch s{className, nth, NULL};
    EnumChildWindows(parent, MatchNthClass, reinterpret_cast<LPARAM>(&s));
    return s.Found;
}
