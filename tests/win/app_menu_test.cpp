// The main window's File menu in its two looks: Process Run grays "Syste&m Setup" (and the
// separator before it) while it chooses a process, and the home screen enables them again; in
// wizard mode no item that starts a wizard can be chosen, by the mouse or the keys. Read
// in-process, since Wine does not let another process read a window's menu.
#include <gtest/gtest.h>

#include "base/app_state.h"
#include "app/main_window.h"
#include "base/settings_store.h"
#include "resources/app_ids.h"
#include "tests/tools/win/box_watcher.h"

namespace {

// Whether "Syste&m Setup" (File, position 2) is grayed; -1 when the menu cannot be read. The
// separator at position 0 reads as grayed whatever is done to it, so it tells nothing.
int FileItemsGrayed() {
    HMENU file = GetSubMenu(GetMenu(AppWindows.MainWindowHandle), 0);
    if (!file) return -1;
    UINT state = GetMenuState(file, 2, MF_BYPOSITION);
    if (state == static_cast<UINT>(-1)) return -1;
    return (state & MF_GRAYED) ? 1 : 0;
}

std::vector<int> gGrayedAtBox;
void NoteFileMenu(const BoxRecord&) { gGrayedAtBox.push_back(FileItemsGrayed()); }

// A stand-in for the main window of this class, with the program's menu and home screen.
HWND CreateMainWindow(const char* className) {
    HMODULE self = GetModuleHandleA(nullptr);
    AppWindows.ProgramModule = self;
    AppWindows.ResourceModule = self;
    HWND main = CreateWindowExA(0, className, "main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                LoadMenuA(self, MAKEINTRESOURCEA(IDM_MAIN)), self, nullptr);
    if (!main) return nullptr;
    AppWindows.MainWindowHandle = main;
    CreateHomeScreen(main);
    ShowWindow(main, SW_SHOW);
    return main;
}

TEST(MainWindowMenu, ProcessRunGraysFileItemsUntilTheHomeScreenReturns) {
    HWND main = CreateMainWindow("STATIC");
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(FileItemsGrayed(), 0);

    EnterWizardMode();
    EXPECT_EQ(FileItemsGrayed(), 1);
    EXPECT_TRUE(IsWindowVisible(AppWindows.ModeNoticeHandle));
    ShowHomeScreen();
    EXPECT_EQ(FileItemsGrayed(), 0);
    EXPECT_FALSE(IsWindowVisible(AppWindows.ModeNoticeHandle));

    // Current with no last process: the read fails while the menu is grayed, then home again.
    u32 puff = 500;
    ASSERT_EQ(WriteRegistryValue("PuffTime", &puff, sizeof puff), 1u);
    char empty[260] = {};
    ASSERT_EQ(WriteRegistryValue("ProcessLastUsed", empty, sizeof empty), 1u);
    StartBoxWatcher();
    SetBoxObserver(NoteFileMenu);
    SendMessageA(main, WM_NULL, 0, 0);
    SelectProcessAndRun(1);
    SetBoxObserver(nullptr);
    std::vector<BoxRecord> boxes = RecordedBoxes();
    ASSERT_EQ(boxes.size(), 1u) << DescribeBoxes(boxes);
    EXPECT_EQ(boxes[0].Text, "File Error (1) - Please see the Troubleshooting Section of the Operator's Manual.");
    EXPECT_EQ(gGrayedAtBox, std::vector<int>{1});
    EXPECT_EQ(FileItemsGrayed(), 0);
    EXPECT_TRUE(IsWindowVisible(AppWindows.RunButtonHandle));
    DestroyWindow(main);
}

// A main window that records the commands its menu sends, and types the next key into its
// menu each time a menu opens, as a user does once the menu shows.
std::vector<WORD> gCommands;
std::string gKeysLeft;
bool gMenuTimedOut = false;
int gMarks = 0;
constexpr UINT_PTR kMenuBound = 77;
LRESULT CALLBACK RecordingMain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: gCommands.push_back(LOWORD(wParam)); break;
    case WM_APP: ++gMarks; break;
    case WM_INITMENUPOPUP:
        if (!gKeysLeft.empty()) {
            PostMessageA(hwnd, WM_CHAR, static_cast<WPARAM>(gKeysLeft[0]), 0);
            gKeysLeft.erase(0, 1);
        }
        break;
    case WM_TIMER:
        if (wParam != kMenuBound) break;
        // A menu still open: closed, and the test fails.
        KillTimer(hwnd, kMenuBound);
        gMenuTimedOut = true;
        for (int i = 0; i < 3; ++i) PostMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Alt with the File mnemonic, then the keys, each once its menu is open. A mark posted after the
// menu has ended, and one more after that, is handled once a command the menu posted has arrived.
void TypeIntoMenu(HWND main, const char* keys) {
    gKeysLeft = keys;
    gMenuTimedOut = false;
    SetTimer(main, kMenuBound, 5000, nullptr);
    SendMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, 'f');
    KillTimer(main, kMenuBound);
    ASSERT_FALSE(gMenuTimedOut) << keys;
    EXPECT_EQ(gKeysLeft, "") << keys;
    for (int i = 0; i < 2; ++i) {
        const int marks = gMarks;
        PostMessageA(main, WM_APP, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return gMarks > marks; }, 5000)) << keys;
    }
}

TEST(MainWindowMenu, WizardModeGraysTheItemsThatStartAWizardForMouseAndKeys) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecordingMain;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "RecordingMain";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND main = CreateMainWindow("RecordingMain");
    ASSERT_NE(main, nullptr);
    SetForegroundWindow(main);

    // The mnemonics that reach each item from the File menu.
    struct Item {
        UINT Id;
        const char* Keys;
    };
    const Item items[] = {{IDM_RUN_CURRENT, "rc"}, {IDM_RUN_SELECT_NEW, "rn"}, {IDM_SYSTEM_SETUP, "m"},
                          {IDM_PROCESS_SETUP, "s"}};
    for (bool wizard : {false, true}) {
        SCOPED_TRACE(wizard ? "wizard mode" : "home screen");
        if (wizard) EnterWizardMode();
        else ShowHomeScreen();
        for (const Item& item : items) {
            SCOPED_TRACE(item.Keys);
            UINT state = GetMenuState(GetMenu(main), item.Id, MF_BYCOMMAND);
            ASSERT_NE(state, static_cast<UINT>(-1));
            EXPECT_EQ((state & MF_GRAYED) != 0, wizard);
            gCommands.clear();
            ASSERT_NO_FATAL_FAILURE(TypeIntoMenu(main, item.Keys));
            EXPECT_EQ(gCommands, wizard ? std::vector<WORD>{} : std::vector<WORD>{static_cast<WORD>(item.Id)});
        }
    }
    DestroyWindow(main);
    AppWindows.MainWindowHandle = nullptr;
}

}  // namespace
