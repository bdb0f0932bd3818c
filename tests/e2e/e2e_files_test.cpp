// Process files opened from the menu of the running program: the dialog starts in the folder
// the program was started in, and the instruction viewer starts with the start-up information
// the program keeps from its own start.
#include <gtest/gtest.h>

#include "resources/app_ids.h"
#include "tests/e2e/e2e_program.h"

namespace {

// The file's whole text once it holds mark, or "" after timeoutMs.
std::string WaitForFileWith(const std::string& path, const char* mark, DWORD timeoutMs) {
    std::string text;
    WaitUntil([&] { return TryReadWholeFile(path, &text) && text.find(mark) != std::string::npos; }, timeoutMs);
    return text.find(mark) != std::string::npos ? text : "";
}

std::string SettingText(const char* name) {
    std::string bytes;
    if (!ReadSetting(name, &bytes)) return "(missing)";
    return bytes.substr(0, bytes.find('\0'));
}

std::string DescribeControls(HWND dialog) {
    std::string text;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        text += ClassOf(c) + "#" + std::to_string(GetDlgCtrlID(c)) + " ";
    return text;
}

}  // namespace

TEST(Files, OpenFromTheMenuStartsInTheStartFolderAndTheViewerGetsTheKeptStartup) {
    ForgetSettings();
    ASSERT_TRUE(RunOnceToHomeScreen("files-first"));
    const std::string viewer = WinePath(TORVIK_VIEWER_RECORDER);
    ASSERT_TRUE(WriteSetting("InstructionViewer", viewer.c_str(), static_cast<DWORD>(viewer.size() + 1)));

    // The start folder holds the job and its instructions; the name typed has no folder, so the
    // dialog finds it only when it starts there.
    CreateDirectoryA("C:\\torvik", nullptr);
    const std::string start = "C:\\torvik\\start folder";
    CreateDirectoryA(start.c_str(), nullptr);
    ASSERT_TRUE(WriteWholeFile(start + "\\Start Job.torvik",
                               ReadWholeFile(WinePath(TORVIK_FIXTURES_DIR) + "\\process_v2.torvik")));
    ASSERT_TRUE(WriteWholeFile(start + "\\Start Job.pdf", "%PDF-1.4"));
    const std::string argsLog = start + "\\viewer.log";
    const std::string startupLog = start + "\\viewer-startup.log";
    DeleteFileA(argsLog.c_str());
    DeleteFileA(startupLog.c_str());
    SetEnvironmentVariableA("TORVIK_VIEWER_LOG", argsLog.c_str());
    SetEnvironmentVariableA("TORVIK_VIEWER_STARTUP_LOG", startupLog.c_str());

    // Started as a shortcut might start it: a title, a position and a show state of its own,
    // none of which belongs to the viewer; the desktop does.
    char desktop[] = "WinSta0\\Default";
    char title[] = "Torvik from a shortcut";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.lpDesktop = desktop;
    si.lpTitle = title;
    si.dwFlags = STARTF_USEPOSITION | STARTF_USESHOWWINDOW;
    si.dwX = 17;
    si.dwY = 23;
    si.wShowWindow = SW_SHOWNORMAL;
    TorvikProgram program("files");
    ASSERT_TRUE(program.Start(start.c_str(), &si));
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(60000, &box));
    ASSERT_EQ(box.Handle, nullptr) << box.Caption << ": " << box.Text;

    PostMessageA(program.MainWindow(), WM_COMMAND, IDM_RUN_SELECT_NEW, 0);   // File > Process Run > Select New
    UiBox dialog;
    ASSERT_TRUE(program.WaitForBox("Open", nullptr, 30000, &dialog)) << DescribeBoxes(program.Pid());
    // The name field: the edit inside the name combo, or a plain edit; the dialog may show
    // before its controls are made.
    HWND name = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        HWND combo = FindControl(dialog.Handle, 0x47c);
        name = combo ? FindWindowExA(combo, nullptr, "Edit", nullptr) : nullptr;
        if (!name) name = combo ? combo : FindControl(dialog.Handle, 0x480);
        return name != nullptr;
    }, 10000)) << "no name field in the open dialog: " << DescribeControls(dialog.Handle);
    TypeInto(name, "Start Job.torvik");
    Click(dialog.Handle, IDOK);

    EXPECT_EQ(WaitForFileWith(argsLog, "cwd=", 30000),
              "argc=2\narg1=" + start + "\\Start Job.pdf\ncwd=C:\\\n") << DescribeBoxes(program.Pid());
    EXPECT_EQ(WaitForFileWith(startupLog, "y=", 5000),
              "desktop=WinSta0\\Default\ntitle=" + viewer + "\nflags=0\nshow=0\nx=0\ny=0\n");
    EXPECT_TRUE(WaitUntil([&] { return SettingText("ProcessLastUsed") == start + "\\Start Job.torvik"; }, 10000))
        << SettingText("ProcessLastUsed");
    EXPECT_TRUE(OpenBoxes(program.Pid()).empty()) << DescribeBoxes(program.Pid());
}
