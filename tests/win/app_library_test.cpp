// The language library mapped for its resources alone: every kind of resource the program
// takes from it still loads, its code never runs; and no library comes from the current folder.
#include <gtest/gtest.h>

#include <string>

#include "base/libraries.h"
#include "resources/app_ids.h"
#include "tests/tools/files.h"
#include "tests/tools/win/program_folder.h"

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A folder of the test's own under the temporary folder, holding a copy of the library with
// code (and no marker of an earlier run).
std::string FolderWithLibrary(const char* folder, const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string dir = std::string(temp) + folder;
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string dll = dir + "\\" + name;
    DeleteFileA((dll + ".ran").c_str());
    EXPECT_TRUE(CopyFileA((ProgramFolder() + "\\TvkResEntry.dll").c_str(), dll.c_str(), FALSE)) << dll;
    return dir;
}

INT_PTR CALLBACK QuietDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST(LanguageLibrary, StringsMenusIconsDialogsAndClassesLoadFromTheResourceMapping) {
    HMODULE library = LoadResourceLibrary("TvkRes409.dll");
    ASSERT_NE(library, nullptr);
    // Mapped, not loaded: the loader does not know it as a module.
    EXPECT_EQ(GetModuleHandleA("TvkRes409.dll"), nullptr);

    char text[64] = "";
    EXPECT_GT(LoadStringA(library, IDS_PRODUCT_NAME, text, sizeof text), 0);
    EXPECT_STREQ(text, "Quenmark Torvane-N");
    HMENU menu = LoadMenuA(library, MAKEINTRESOURCEA(IDM_MAIN));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    DestroyMenu(menu);
    EXPECT_NE(LoadIconA(library, MAKEINTRESOURCEA(IDI_TORVIK)), nullptr);

    HWND about = CreateDialogParamA(library, MAKEINTRESOURCEA(IDD_ABOUT), nullptr, QuietDialog, 0);
    ASSERT_NE(about, nullptr);
    GetDlgItemTextA(about, IDC_ABOUT_VERSION, text, sizeof text);
    EXPECT_STREQ(text, "Product Version:  %s");
    DestroyWindow(about);

    // The program registers its window classes under the language library.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = library;
    wc.lpszClassName = "LibraryMappedClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "LibraryMappedClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, library,
                                  nullptr);
    EXPECT_NE(window, nullptr);
    DestroyWindow(window);
}

TEST(LanguageLibrary, ItsCodeNeverRuns) {
    // The library leaves its mark when loaded as a module the ordinary way.
    std::string control = FolderWithLibrary("tvk_library_control", "control.dll") + "\\control.dll";
    HMODULE loaded = LoadLibraryA(control.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(Exists(control + ".ran")) << "the library's DllMain leaves no mark";
    FreeLibrary(loaded);

    const std::string mark = ProgramFolder() + "\\TvkResEntry.dll.ran";
    DeleteFileA(mark.c_str());
    HMODULE library = LoadResourceLibrary("TvkResEntry.dll");
    ASSERT_NE(library, nullptr);
    char text[64] = "";
    EXPECT_GT(LoadStringA(library, IDS_PRODUCT_NAME, text, sizeof text), 0);
    EXPECT_FALSE(Exists(mark)) << "the language library's DllMain ran";
}

// Last in this program: the limit holds for the rest of the process.
TEST(LibrarySearch, TheCurrentFolderIsNoPlaceForLibraries) {
    const std::string dir = FolderWithLibrary("tvk_library_cwd", "cwdprobe.dll");
    ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
    LimitLibrarySearch();
    EXPECT_EQ(LoadLibraryA("cwdprobe.dll"), nullptr);
    EXPECT_FALSE(Exists(dir + "\\cwdprobe.dll.ran"));
    // The program's own folder and the system's still serve.
    EXPECT_NE(LoadLibraryA("TvkRes409.dll"), nullptr);
    EXPECT_NE(LoadLibraryA("comdlg32.dll"), nullptr);
}

}  // namespace
