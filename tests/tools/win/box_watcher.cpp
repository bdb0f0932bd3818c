// Watching for this process's message boxes from a thread of its own.
#include "tests/tools/win/box_watcher.h"

#include <atomic>
#include <mutex>

namespace {

// A background thread enumerates the desktop's top-level windows about every 20 ms and looks for
// visible dialogs of this process. A new dialog is marked with a window property, described in a
// record, added to the list, shown to the observer and then answered by a posted OK. The mark
// keeps one box from being recorded twice while still letting it be pressed again. gLock guards
// the list and the thread handle; the sequence counter, observer and skip flag are atomics, so
// test threads can use them without the lock.
std::mutex gLock;
std::vector<BoxRecord> gBoxes;
const char kAnsweredProp[] = "TorvikTestBoxAnswered";
std::atomic<int> gSeq{0};
HANDLE gThread = NULL;
std::atomic<BoxObserver> gObserver{nullptr};

// Takes the first icon-style static child and compares its handle with the system icons. The
// comparison works because LoadIcon with a NULL instance returns shared handles, the same ones on
// each call. An icon that matches none gives Other; a box without an icon control gives None.
BoxIcon IconOf(HWND box) {
    struct Known { LPCSTR id; BoxIcon icon; } known[] = {
        {IDI_EXCLAMATION, BoxIcon::Exclamation}, {IDI_HAND, BoxIcon::Hand},
        {IDI_ASTERISK, BoxIcon::Asterisk}, {IDI_QUESTION, BoxIcon::Question}};
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[32];
        GetClassNameA(child, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") != 0) continue;
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
        HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        for (auto& k : known)
            if (icon == LoadIconA(NULL, k.id)) return k.icon;
        return BoxIcon::Other;
    }
    return BoxIcon::None;
}

std::atomic<bool> gSkipFileDialogs{false};

BOOL CALLBACK VisitWindow(HWND window, LPARAM) {
    DWORD pid = 0;
    DWORD thread = GetWindowThreadProcessId(window, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    char cls[16];
    if (!GetClassNameA(window, cls, sizeof cls) || lstrcmpA(cls, "#32770") != 0) return TRUE;
    if (gSkipFileDialogs.load() && (GetDlgItem(window, 0x47c) || GetDlgItem(window, 0x480) || GetDlgItem(window, 0x470)))
        return TRUE;
    // Marked on the window itself (a later box may get a closed box's handle value), with the
    // time of the last press: a press that comes while the box is still being set up can be
    // lost, so a box that stays is pressed again.
    if (HANDLE pressed = GetPropA(window, kAnsweredProp)) {
        // Setting the low bit keeps the stored time from being 0, which would read back as no
        // property. A press marked 1001 is repeated at tick 1260, since 1261 - 1001 = 260 exceeds
        // 250. Unsigned subtraction stays right when the tick count wraps.
        DWORD now = GetTickCount() | 1;
        if (now - static_cast<DWORD>(reinterpret_cast<UINT_PTR>(pressed)) > 250) {
            SetPropA(window, kAnsweredProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(now)));
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        return TRUE;
    }
    // Marked before the texts are read, so that later passes take the branch above and add no
    // second record.
    SetPropA(window, kAnsweredProp, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(GetTickCount() | 1)));
    BoxRecord r;
    char text[1024];
    GetWindowTextA(window, text, sizeof text);
    r.Caption = text;
    // Clears the caption from the shared buffer, so a box without a text control is recorded with
    // empty text.
    text[0] = '\0';
    if (HWND label = GetDlgItem(window, 0xFFFF)) GetWindowTextA(label, text, sizeof text);
    r.Text = text;
    r.Icon = IconOf(window);
    r.Owner = GetWindow(window, GW_OWNER);
    r.Thread = thread;
    r.Seq = NextTestEventSeq();
    {
        std::lock_guard<std::mutex> hold(gLock);
        gBoxes.push_back(r);
    }
    // Called after gLock is released, so an observer may itself call RecordedBoxes, which takes
    // the same non-recursive mutex and already includes this box.
    if (BoxObserver observe = gObserver.load()) observe(r);
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return TRUE;
}

DWORD WINAPI WatchBoxes(LPVOID) {
    for (;;) {
        EnumWindows(VisitWindow, 0);
        Sleep(20);
    }
}

}  // namespace

void SetBoxWatcherSkipsFileDialogs(bool skip) { gSkipFileDialogs.store(skip); }

void SetBoxObserver(BoxObserver observer) { gObserver.store(observer); }

int NextTestEventSeq() { return ++gSeq; }

void StartBoxWatcher() {
    // Holding the lock over the test and the creation lets simultaneous callers start just one
    // thread. If creation fails, the handle stays NULL and a later call tries again.
    std::lock_guard<std::mutex> hold(gLock);
    if (!gThread) gThread = CreateThread(NULL, 0, WatchBoxes, NULL, 0, NULL);
}

std::vector<BoxRecord> RecordedBoxes() {
    std::lock_guard<std::mutex> hold(gLock);
    return gBoxes;
}

void ClearRecordedBoxes() {
    std::lock_guard<std::mutex> hold(gLock);
    gBoxes.clear();
}

bool WaitForBoxes(size_t count, DWORD timeoutMs) {
    return PumpUntil([count] { return RecordedBoxes().size() >= count; }, timeoutMs);
}

std::string DescribeBoxes(const std::vector<BoxRecord>& boxes) {
    std::string s;
    for (auto& b : boxes) s += "[" + b.Caption + "] " + b.Text + "\n";
    return s.empty() ? "(no boxes)" : s;
}
