// Process Setup from outside: the real program started to its home screen, the wizard opened
// from the home button, a new removal process begun on the station, then cancelled in the
// middle: nothing is saved and a stored process beside the program is left byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/settings_registry.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/ui_driver.h"

namespace {

// The nth descendant of parent of this class.
HWND Descendant(HWND parent, const char* cls, int nth = 0) { return FindDescendant(parent, cls, nth); }

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The *.torvik files in the folder.
std::vector<std::string> ProcessFiles(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*.torvik").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

}  // namespace

TEST(SetupScenario, CancelInTheMiddleSavesNothing) {
    ForgetSettings();
    ASSERT_TRUE(SimOk(SimCommand("restart")));
    ASSERT_TRUE(RunOnceToHomeScreen("setup-cancel-first"));
    ASSERT_TRUE(SimOk(SimCommand("restart")));
    TorvikProgram program("setup-cancel");
    // A process stored earlier, with bytes of its own.
    const std::string kept = program.FilePath("kept.torvik");
    {
        std::ofstream out(kept, std::ios::binary);
        for (int i = 0; i < 28804; ++i) out.put(static_cast<char>(i * 7));
    }
    const std::vector<char> before = Bytes(kept);
    UiBox box;
    ASSERT_TRUE(program.Start() && program.WaitForStartupEnd(180000, &box)) << DescribeBoxes(program.Pid());
    ASSERT_EQ(box.Handle, (HWND)NULL) << box.Caption << ": " << box.Text;
    HWND main = program.MainWindow();
    Click(main, 1001);   // Process Setup on the home screen
    HWND setup = NULL;
    ASSERT_TRUE(WaitUntil([&] { return (setup = Descendant(main, "SetupWindowClass")) && IsShown(setup); }, 10000));
    HWND prompt = Descendant(setup, "Static");
    ASSERT_TRUE(WaitUntil([&] { return WindowText(prompt) == "Choose the action you would like to perform."; }, 5000))
        << WindowText(prompt);

    // New Removal Process: the Initialize page runs on the station and opens Process Info.
    Click(setup, 3026);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(prompt) == "Please enter the following information for this process:"; },
                          60000))
        << WindowText(prompt) << "; " << DescribeBoxes(program.Pid());
    HWND chip = Descendant(setup, "Edit");
    ASSERT_TRUE(IsShown(chip));
    TypeInto(chip, "BGA-900");

    // Cancel, answered Yes: the wizard closes, the home screen comes back.
    Click(setup, 3027);
    ASSERT_TRUE(program.WaitForBox("Cancel", "Are you sure you want to Cancel?", 10000, &box));
    Click(box.Handle, IDYES);
    EXPECT_TRUE(WaitUntil([&] { return !IsShown(setup); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return IsShown(FindControl(main, 1000)); }, 30000)) << DescribeBoxes(program.Pid());

    EXPECT_EQ(ProcessFiles(program.Folder()), std::vector<std::string>{"kept.torvik"});
    EXPECT_EQ(Bytes(kept), before);
    EXPECT_TRUE(ExitFromMenu(program, 15000));
}
