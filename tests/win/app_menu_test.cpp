// The main window's File menu in its two looks: Process Run grays "Syste&m Setup" (and the
// separator before it) while it chooses a process, and the home screen enables them again. Read
// in-process, since Wine does not let another process read a window's menu.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings_store.h"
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

TEST(MainWindowMenu, ProcessRunGraysFileItemsUntilTheHomeScreenReturns) {
    HMODULE self = GetModuleHandleA(nullptr);
    AppWindows.ProgramModule = self;
    AppWindows.ResourceModule = self;
    HWND main = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                LoadMenuA(self, MAKEINTRESOURCEA(IDM_MAIN)), self, nullptr);
    ASSERT_NE(main, nullptr);
    AppWindows.MainWindowHandle = main;
    CreateHomeScreen(main);
    ShowWindow(main, SW_SHOW);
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

}  // namespace
