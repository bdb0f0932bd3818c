// The main window seen from outside: the language library it takes its texts from, the
// readings it refuses while starting, the File menu in wizard mode, and Process Run's choice
// of process in each of its modes.
#include <gtest/gtest.h>

#include <cstring>

#include "base/types.h"
#include "tests/e2e/e2e_program.h"

#include <psapi.h>
#include "tests/tools/win/program_folder.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

const char kTitle[] = "Quenmark Torvane-N 2.03.25";
const char kFileError1[] = "File Error (1) - Please see the Troubleshooting Section of the Operator's Manual.";
const char kSystemError4[] = "System Error (4) - Please contact Technical Support.";
const UINT MsgReadTemperatures = 1046, MsgGetVacuum = 1047;
const int CmdProcessRun = 1000, CmdShowHomeScreen = 1100, IdmRunCurrent = 40011, IdmRunSelectNew = 40012;

bool WriteU32Setting(const char* name, u32 value) { return WriteSetting(name, &value, sizeof value); }

// A 260-byte text value, as the program keeps its process paths.
bool WritePathSetting(const char* name, const std::string& path) {
    char value[260] = {};
    strncpy(value, path.c_str(), sizeof value - 1);
    return WriteSetting(name, value, sizeof value);
}

std::string PathSetting(const char* name) {
    RawValue value = RawRead(name);
    if (!value.Present) {
        ADD_FAILURE() << "no setting " << name;
        return "<missing>";
    }
    EXPECT_EQ(value.Bytes.size(), 260u) << name;
    value.Bytes.push_back(0);
    return reinterpret_cast<const char*>(value.Bytes.data());
}

// Waits for the home screen again after Process Run gave up.
bool BackHome(TorvikProgram& program) {
    return WaitUntil([&] { return IsShown(FindControl(program.MainWindow(), CmdProcessRun, "Button")); }, 10000);
}

class MainWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ForgetSettings();
        primed_ = RunOnceToHomeScreen("mainwindow_prime");
    }
    void SetUp() override {
        ASSERT_TRUE(primed_) << "the first run did not reach the home screen";
        u32 noLogin = 0;
        ASSERT_TRUE(WriteSetting("Operator", &noLogin, sizeof noLogin));
        ASSERT_TRUE(WriteSetting("Language", "\0\0", 2));
        ASSERT_TRUE(WriteU32Setting("ProcessAction", 2));
        ASSERT_TRUE(WritePathSetting("ProcessLastUsed", ""));
        ASSERT_TRUE(WriteU32Setting("PuffTime", 500));
    }

    void StartToHomeScreen(TorvikProgram& program) {
        ASSERT_TRUE(program.Start());
        UiBox box;
        ASSERT_TRUE(program.WaitForStartupEnd(60000, &box)) << "no home screen within 60 s";
        ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;
    }

    static bool primed_;
};
bool MainWindow::primed_ = false;

// What the program has loaded besides itself: its language library among them.
bool ModuleLoaded(TorvikProgram& program, const char* name) {
    return WaitUntil(
        [&] {
            HMODULE modules[512];
            DWORD bytes = 0;
            if (!EnumProcessModules(program.Process(), modules, sizeof modules, &bytes)) return false;
            for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
                char path[MAX_PATH];
                if (!GetModuleFileNameExA(program.Process(), modules[i], path, sizeof path)) continue;
                const char* base = strrchr(path, '\\');
                if (lstrcmpiA(base ? base + 1 : path, name) == 0) return true;
            }
            return false;
        },
        2000);
}

// The library is taken for its resources alone: built with a DllMain that leaves a mark beside
// it when run, it serves the texts and leaves none, and the loader never lists it as a module.
TEST_F(MainWindow, TheLanguageLibraryNamedByTheSettingServesTheTextsAndRunsNoCode) {
    TorvikProgram program("language_40c");
    ASSERT_TRUE(WriteMarkedLibrary(ProgramFolder() + "\\TvkResEntry.dll", program.FilePath("TvkRes40c.dll")));
    ASSERT_TRUE(WriteSetting("Language", "\x0c\x04", 2));
    ASSERT_NO_FATAL_FAILURE(StartToHomeScreen(program));
    EXPECT_EQ(WindowText(program.MainWindow()), "Quenmark Torvane-F 2.03.25");
    EXPECT_FALSE(FileExists(program.FilePath("TvkRes40c.dll.ran"))) << "the language library's DllMain ran";
    EXPECT_FALSE(ModuleLoaded(program, "TvkRes40c.dll"));
    EXPECT_FALSE(ModuleLoaded(program, "TvkRes409.dll"));
    ASSERT_TRUE(ExitFromMenu(program, 15000));
}

// The library's texts are filled, never used as formats: specifiers in a translation show as
// they stand, and the dialogs and menu it holds still serve.
TEST_F(MainWindow, SpecifiersInTheLibrarysTextsShowAsTheyStand) {
    TorvikProgram program("language_specifiers");
    ASSERT_TRUE(WriteMarkedLibrary(program.FilePath("TvkRes409.dll"), program.FilePath("TvkRes409.dll"),
                                   {{"Please finish or cancel %s before closing the program.",
                                     "Please finish or %n%x%p %s before closing the %s%s%s%s"},
                                    {"Product Version:  %s", "Product %n%x%p%:  %s"}}));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(WaitUntil([&] { return program.MainWindow() != nullptr; }, 30000)) << "no main window";
    // Closing is refused while the start-up runs, with the library's text filled.
    PostMessageA(program.MainWindow(), WM_CLOSE, 0, 0);
    UiBox refused;
    ASSERT_TRUE(program.WaitForBox("Homing Reflow Head...",
                                   "Please finish or %n%x%p Homing Reflow Head... before closing the %s%s%s%s", 20000,
                                   &refused))
        << DescribeBoxes(program.Pid());
    Click(refused.Handle, IDOK);
    UiBox box;
    ASSERT_TRUE(program.WaitForStartupEnd(60000, &box)) << "no home screen within 60 s";
    ASSERT_EQ(box.Handle, nullptr) << "box: " << box.Caption << ": " << box.Text;

    PostMessageA(program.MainWindow(), WM_COMMAND, 40024, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (about = FindTop(program.Pid(), "#32770", "About Quenmark Torvik")) != nullptr; },
                          10000))
        << "no About dialog";
    EXPECT_EQ(WindowText(FindControl(about, 1068)), "Product %n%x%p%:  2.03.25");
    Click(about, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(about); }, 5000));
    ASSERT_TRUE(ExitFromMenu(program, 15000));
}

TEST_F(MainWindow, TheUsersLanguageAndThenTheProgramsOwnResources) {
    {
        // No setting: the user's language, 0x409 here.
        TorvikProgram program("language_user");
        ASSERT_TRUE(WriteMarkedLibrary(program.FilePath("TvkRes409.dll"), program.FilePath("TvkRes409.dll")));
        ASSERT_NO_FATAL_FAILURE(StartToHomeScreen(program));
        EXPECT_EQ(WindowText(program.MainWindow()), "Quenmark Torvane-F 2.03.25");
        ASSERT_TRUE(ExitFromMenu(program, 15000));
    }
    // A library that is not there: the program's own resources, menu and all, without a word.
    ASSERT_TRUE(WriteSetting("Language", "\x07\x04", 2));
    TorvikProgram program("language_none");
    ASSERT_TRUE(DeleteFileA(program.FilePath("TvkRes409.dll").c_str()));
    ASSERT_NO_FATAL_FAILURE(StartToHomeScreen(program));
    EXPECT_FALSE(ModuleLoaded(program, "TvkRes407.dll"));
    HWND main = program.MainWindow();
    EXPECT_EQ(WindowText(main), kTitle);
    EXPECT_EQ(WindowText(FindControl(main, CmdProcessRun, "Button")), "Process Run");
    EXPECT_NE(GetMenu(main), nullptr);
    ASSERT_TRUE(ExitFromMenu(program, 15000));
}

// Fills a block in the program's own memory with a mark, sends the message with its address
// and reads the block back.
struct RemoteReadings {
    LRESULT Result = -1;
    float Values[15];
};
RemoteReadings SendForReadings(TorvikProgram& program, UINT msg) {
    RemoteReadings r;
    void* remote = VirtualAllocEx(program.Process(), nullptr, sizeof r.Values, MEM_COMMIT, PAGE_READWRITE);
    if (!remote) {
        ADD_FAILURE() << "no memory in the program's process";
        return r;
    }
    for (float& v : r.Values) v = -1234.0f;
    WriteProcessMemory(program.Process(), remote, r.Values, sizeof r.Values, nullptr);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(program.MainWindow(), msg, reinterpret_cast<WPARAM>(remote), 0, SMTO_NORMAL, 15000,
                             &result))
        ADD_FAILURE() << "message " << msg << " not answered";
    r.Result = static_cast<LRESULT>(result);
    if (!ReadProcessMemory(program.Process(), remote, r.Values, sizeof r.Values, nullptr))
        ADD_FAILURE() << "cannot read the program's memory";
    VirtualFreeEx(program.Process(), remote, 0, MEM_RELEASE);
    return r;
}

TEST_F(MainWindow, ReadingsAreRefusedWhileStartingAndServedAfterwards) {
    // A login holds the start-up still: the window is up, the start-up flag set.
    TorvikProgram program("readings");
    ASSERT_TRUE(WriteWholeFile(program.FilePath("Tvk.dat"), UserFileWithEngineer("anna", "tulip7")));
    u32 login = 1;
    ASSERT_TRUE(WriteSetting("Operator", &login, sizeof login));
    ASSERT_TRUE(SimOk(SimCommand("temp 7 210")));
    ASSERT_TRUE(SimOk(SimCommand("vacuum 321")));
    ASSERT_TRUE(program.Start());
    UiBox dialog;
    ASSERT_TRUE(program.WaitForBox("Login", nullptr, 30000, &dialog)) << DescribeBoxes(program.Pid());
    ASSERT_TRUE(SimOk(SimCommand("mark starting")));
    for (UINT msg : {MsgReadTemperatures, MsgGetVacuum}) {
        RemoteReadings r = SendForReadings(program, msg);
        EXPECT_EQ(r.Result, 0) << msg;
        for (float v : r.Values) EXPECT_EQ(v, -1234.0f) << msg;
    }
    EXPECT_TRUE(FramesOf(TranscriptSince("starting"), "in").empty());
    program.Kill();
    ASSERT_TRUE(WriteSetting("Operator", "\0\0\0\0", 4));

    TorvikProgram served("readings_served");
    ASSERT_NO_FATAL_FAILURE(StartToHomeScreen(served));
    ASSERT_TRUE(SimOk(SimCommand("mark served")));
    RemoteReadings r = SendForReadings(served, MsgReadTemperatures);
    EXPECT_EQ(r.Result, 1);
    EXPECT_FLOAT_EQ(r.Values[6], 210.0f);   // the reflow head
    EXPECT_FLOAT_EQ(r.Values[8], 321.0f);   // the vacuum sensor
    std::vector<TranscriptLine> frames = FramesOf(TranscriptSince("served"), "in");
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].Hex, "05 00 FB");
    // The vacuum of that snapshot, without a new read.
    ASSERT_TRUE(SimOk(SimCommand("vacuum 40")));
    ASSERT_TRUE(SimOk(SimCommand("mark vacuum")));
    RemoteReadings v = SendForReadings(served, MsgGetVacuum);
    EXPECT_EQ(v.Result, 1);
    EXPECT_FLOAT_EQ(v.Values[0], 321.0f);
    EXPECT_TRUE(FramesOf(TranscriptSince("vacuum"), "in").empty());
    ASSERT_TRUE(ExitFromMenu(served, 15000));
    SimCommand("temp 7 auto");
    SimCommand("vacuum auto");
}

// The look of the main window while Process Run chooses its process: the mode notice up and
// the home buttons hidden; and back. (The File menu's graying is checked in-process: Wine does
// not let another process read a window's menu.)
void ExpectWizardLook(HWND main, bool wizard) {
    HWND notice = FindChildByText(main, "Static", "Process Run");
    EXPECT_EQ(IsShown(notice), wizard);
    EXPECT_EQ(IsShown(FindControl(main, CmdProcessRun, "Button")), !wizard);
}

// A process loaded: its file name in the title, the Run window shown, the path kept.
void ExpectLoaded(TorvikProgram& program, const std::string& path) {
    HWND main = program.MainWindow();
    ASSERT_TRUE(WaitUntil([&] { return WindowText(main) == std::string(kTitle) + " - [Bga.torvik]"; }, 10000))
        << WindowText(main) << "; " << DescribeBoxes(program.Pid());
    EXPECT_TRUE(IsShown(FindControl(main, -1, "RunWindowClass")));
    ExpectWizardLook(main, true);
    EXPECT_EQ(PathSetting("ProcessLastUsed"), path);
}

// Closing is refused while a wizard is open: the home screen first, as the Run window asks for
// when a run ends, then Exit. A program killed here could leave a reply on its way to the port.
bool EndRunAndExit(TorvikProgram& program) {
    PostMessageA(program.MainWindow(), WM_COMMAND, CmdShowHomeScreen, 0);
    return BackHome(program) && ExitFromMenu(program, 15000);
}

TEST_F(MainWindow, ProcessRunFromTheMenuAndTheButtonWhenNothingLoads) {
    TorvikProgram program("run_nothing");
    ASSERT_NO_FATAL_FAILURE(StartToHomeScreen(program));
    HWND main = program.MainWindow();
    ExpectWizardLook(main, false);

    // Current with no last process: the read fails, and the home screen comes back.
    PostMessageA(main, WM_COMMAND, IdmRunCurrent, 0);
    UiBox box;
    ASSERT_TRUE(program.WaitForBox("Error", kFileError1, 10000, &box)) << DescribeBoxes(program.Pid());
    ExpectWizardLook(main, true);
    Click(box.Handle, IDOK);
    ASSERT_TRUE(BackHome(program));
    ExpectWizardLook(main, false);
    EXPECT_EQ(PathSetting("ProcessLastUsed"), "");

    // The button with the first-run action: the operator picks, and cancels.
    ASSERT_TRUE(WritePathSetting("ProcessLastUsed", "C:\\gone.torvik"));
    PostMessageA(main, WM_COMMAND, CmdProcessRun, 0);
    UiBox open;
    ASSERT_TRUE(program.WaitForBox("Open", nullptr, 10000, &open)) << DescribeBoxes(program.Pid());
    EXPECT_EQ(WindowText(FileNameField(open.Handle)), "gone.torvik");   // the last one offered
    Click(open.Handle, IDCANCEL);
    ASSERT_TRUE(BackHome(program));
    EXPECT_EQ(PathSetting("ProcessLastUsed"), "");
    EXPECT_EQ(WindowText(main), kTitle);
    EXPECT_TRUE(OpenBoxes(program.Pid()).empty()) << DescribeBoxes(program.Pid());
    ASSERT_TRUE(ExitFromMenu(program, 15000));
}

TEST_F(MainWindow, SelectNewLoadsTheChosenProcess) {
    TorvikProgram program("run_select_new");
    const std::string path = program.FilePath("Bga.torvik");
    ASSERT_TRUE(WriteWholeFile(path, ReadWholeFile(FixturePath("process_v2.torvik"))));
    ASSERT_NO_FATAL_FAILURE(StartToHomeScreen(program));
    PostMessageA(program.MainWindow(), WM_COMMAND, IdmRunSelectNew, 0);
    UiBox open;
    ASSERT_TRUE(program.WaitForBox("Open", nullptr, 10000, &open)) << DescribeBoxes(program.Pid());
    AcceptFileDialog(open.Handle, path);
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(program, path));
    ASSERT_TRUE(EndRunAndExit(program));
}

TEST_F(MainWindow, TheButtonLoadsTheLastOrTheDefaultProcessWithoutAsking) {
    struct Case {
        const char* scenario;
        u32 action;
        bool pickDefault;
    };
    const Case cases[] = {{"run_last_used", 1, false}, {"run_default", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        TorvikProgram program(c.scenario);
        const std::string path = program.FilePath("Bga.torvik");
        ASSERT_TRUE(WriteWholeFile(path, ReadWholeFile(FixturePath("process_v2.torvik"))));
        ASSERT_TRUE(WriteU32Setting("ProcessAction", c.action));
        ASSERT_TRUE(WritePathSetting("ProcessDefault", c.pickDefault ? path : ""));
        ASSERT_TRUE(WritePathSetting("ProcessLastUsed", c.pickDefault ? "C:\\other.torvik" : path));
        ASSERT_NO_FATAL_FAILURE(StartToHomeScreen(program));
        if (c.pickDefault) DeleteSetting("PuffTime");
        PostMessageA(program.MainWindow(), WM_COMMAND, CmdProcessRun, 0);
        if (c.pickDefault) {
            // A lost puff time is reported and 500 ms taken; the run goes on.
            UiBox box;
            ASSERT_TRUE(program.WaitForBox("Error", kSystemError4, 10000, &box)) << DescribeBoxes(program.Pid());
            Click(box.Handle, IDOK);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectLoaded(program, path));
        EXPECT_TRUE(OpenBoxes(program.Pid()).empty()) << DescribeBoxes(program.Pid());
        ASSERT_TRUE(EndRunAndExit(program));
    }
}

}  // namespace
