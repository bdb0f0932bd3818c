// One wizard at a time, with the real program: while Process Run, Process Setup or the System
// Setup sheet is open, and while the station starts (the login, the homing), no command posted to the main window or to
// a wizard's own window starts another wizard or the System Setup sheet, for an engineer or an
// operator; at the home screen the same command does. (The menu's items themselves, by mouse
// and keys, are checked in-process: another process cannot read a menu.)
#include <gtest/gtest.h>

#include <windows.h>
#include <prsht.h>

#include <memory>
#include <string>

#include "tests/e2e/e2e_setup_support.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

constexpr int kRunButton = 1000, kSetupButton = 1001, kSystemSetupButton = 1002;
constexpr int kStartCalibration = 1005, kStartRun = 2503;
constexpr int kCurrent = 40011, kSelectNew = 40012, kSystemSetupItem = 40038, kSetupItem = 40053, kAbout = 40024;
constexpr int kRunNext = 3026, kRunCancel = 3027;
const int kWizardCommands[] = {kRunButton, kSetupButton, kSystemSetupButton, kStartCalibration,
                               kCurrent,   kSelectNew,   kSystemSetupItem,   kSetupItem};

bool Gone(HWND window) {
    return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, 10000);
}

// Every command that asks the main window for a wizard, posted from outside: its buttons' and its
// menu items'.
void AskMainWindowForEveryWizard(HWND main) {
    for (int id : kWizardCommands) PostMessageA(main, WM_COMMAND, id, 0);
}

// The same, and each wizard window's own start.
void AskForEveryWizard(HWND main) {
    AskMainWindowForEveryWizard(main);
    PostMessageA(FindDescendant(main, "SetupWindowClass"), WM_COMMAND, kSetupButton, 0);
    PostMessageA(FindDescendant(main, "CalWindowClass"), WM_COMMAND, kStartCalibration, 0);
    PostMessageA(FindDescendant(main, "RunWindowClass"), WM_COMMAND, kStartRun, 0);
}

// Once the About box, asked for after them, has shown, everything posted before it has been
// handled (a wizard window's messages come through the same thread). The box is closed again.
void HandledSoFar(TorvikProgram& program) {
    PostMessageA(program.MainWindow(), WM_COMMAND, kAbout, 0);
    UiBox about;
    ASSERT_TRUE(program.WaitForBox("About Quenmark Torvik", nullptr, 20000, &about)) << DescribeBoxes(program.Pid());
    Click(about.Handle, IDOK);
    ASSERT_TRUE(Gone(about.Handle));
}

// Nothing else started: no file dialog, sheet or box but the one open already, the other
// wizards' windows hidden and the title as it was (each process selection adds the process's
// name to it).
void ExpectOnly(TorvikProgram& program, const char* openWizard, const std::string& title, HWND openBox = nullptr) {
    HWND main = program.MainWindow();
    std::vector<UiBox> boxes = OpenBoxes(program.Pid());
    EXPECT_EQ(boxes.size(), openBox ? 1u : 0u) << DescribeBoxes(program.Pid());
    if (openBox && !boxes.empty()) {
        EXPECT_EQ(boxes[0].Handle, openBox);
    }
    for (const char* wizard : {"RunWindowClass", "SetupWindowClass", "CalWindowClass"})
        EXPECT_EQ(IsShown(FindDescendant(main, wizard)), openWizard && std::string(wizard) == openWizard) << wizard;
    EXPECT_EQ(WindowText(main), title);
}

TEST(OneWizard, AnEngineersOpenRunOrSetupStartsNoOtherWizard) {
    SetupScenario s("one_wizard");
    ASSERT_TRUE(s.Start(MakeProcess({{InitializeSystem, 1, "W0 init"},
                                     {ReplaceComponent, 1, "W1 replace"},
                                     {Finish, 1, "W2 finish"},
                                     {EndProcess, 1, "W3 end"}})));
    ASSERT_TRUE(s.WaitPrompt("W1 replace", 30000));
    const std::string runTitle = WindowText(s.Main());
    ASSERT_EQ(runTitle, "Quenmark Torvane-N 2.03.25 - [one_wizard.torvik]");
    AskForEveryWizard(s.Main());
    ASSERT_NO_FATAL_FAILURE(HandledSoFar(s.Program()));
    ExpectOnly(s.Program(), "RunWindowClass", runTitle);
    // The run goes on where it stood.
    EXPECT_EQ(s.Prompt(), "W1 replace");
    ASSERT_TRUE(s.Press("W1 replace", kRunNext));
    ASSERT_TRUE(s.Press("W2 finish", kRunCancel));
    ASSERT_TRUE(s.WaitHomeScreen());

    // At the home screen the same command does open Process Setup.
    PostMessageA(s.Main(), WM_COMMAND, kSetupItem, 0);
    ASSERT_TRUE(s.WaitPage("Choose the action you would like to perform."));
    const std::string homeTitle = WindowText(s.Main());
    AskForEveryWizard(s.Main());
    ASSERT_NO_FATAL_FAILURE(HandledSoFar(s.Program()));
    ExpectOnly(s.Program(), "SetupWindowClass", homeTitle);
    EXPECT_EQ(s.PagePrompt(), "Choose the action you would like to perform.");
    ASSERT_TRUE(s.Push(SetupCancel));
    UiBox confirm;
    ASSERT_TRUE(s.WaitBox("Cancel", &confirm));
    Click(confirm.Handle, IDYES);
    ASSERT_TRUE(s.WaitSetupClosed());
    ASSERT_TRUE(s.WaitHomeScreen());

    // Nor while the System Setup sheet is open over the home screen.
    PostMessageA(s.Main(), WM_COMMAND, kSystemSetupItem, 0);
    HWND sheet = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (sheet = FindTop(s.Program().Pid(), "#32770", "System Setup")) != nullptr; },
                          20000))
        << DescribeBoxes(s.Program().Pid());
    AskMainWindowForEveryWizard(s.Main());
    ASSERT_NO_FATAL_FAILURE(HandledSoFar(s.Program()));
    ExpectOnly(s.Program(), nullptr, homeTitle, sheet);
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(sheet); }, 30000));
    ASSERT_TRUE(ExitFromMenu(s.Program(), 30000));
}

// A program of a station that asks for a login, with the user given, started with the head low
// so that its homing takes a while; the process is the one Process Run takes.
class Login : public ::testing::Test {
protected:
    void StartWithLogin(const char* scenario, const char* user, const char* password, i32 level) {
        ASSERT_TRUE(RunOnceToHomeScreen(std::string(scenario) + "_first"));
        program_ = std::make_unique<TorvikProgram>(scenario);
        ASSERT_TRUE(PrepareLoginWithLastProcess(*program_, program_->FilePath("op.torvik"),
                                                MakeProcess({{InitializeSystem, 1, "O0 init"},
                                                             {ReplaceComponent, 1, "O1 replace"},
                                                             {Finish, 1, "O2 finish"},
                                                             {EndProcess, 1, "O3 end"}}),
                                                user, password, level));
        ASSERT_TRUE(SimOk(SimCommand("restart")));
        ASSERT_TRUE(SimOk(SimCommand("set head 4.0")));
        ASSERT_TRUE(SimOk(SimCommand("mark starting")));
        ASSERT_TRUE(program_->Start());
        login_ = {};
        ASSERT_TRUE(program_->WaitForBox("Login", nullptr, 30000, &login_)) << DescribeBoxes(program_->Pid());
    }
    void LogIn(const char* user, const char* password) {
        TypeInto(GetDlgItem(login_.Handle, 1277), user);
        TypeInto(GetDlgItem(login_.Handle, 1278), password);
        Click(login_.Handle, IDOK);
        ASSERT_TRUE(Gone(login_.Handle)) << DescribeBoxes(program_->Pid());
    }
    void TearDown() override {
        if (program_ && !program_->WaitForExit(0)) {
            EXPECT_TRUE(ExitFromMenu(*program_, 30000)) << DescribeBoxes(program_->Pid());
        }
        const u32 zero = 0;
        WriteSetting("Operator", &zero, sizeof zero);
    }
    std::unique_ptr<TorvikProgram> program_;
    UiBox login_;
};

TEST_F(Login, NothingAskedForWhileTheStationStartsStartsAWizard) {
    ASSERT_NO_FATAL_FAILURE(StartWithLogin("one_wizard_starting", "anna", "tulip7", 1));
    // Asked for while the login waits (its dialog's loop handles them at once) ...
    AskForEveryWizard(program_->MainWindow());
    ASSERT_NO_FATAL_FAILURE(LogIn("anna", "tulip7"));
    // ... and while the head homes (they wait in the queue until the start-up has ended).
    ASSERT_TRUE(WaitUntil([] { return !StepperLines(FramesOf(TranscriptSince("starting"), "in")).empty(); }, 60000));
    AskForEveryWizard(program_->MainWindow());
    ASSERT_FALSE(IsShown(GetDlgItem(program_->MainWindow(), kRunButton))) << "the start-up ended before they were posted";
    UiBox box;
    ASSERT_TRUE(program_->WaitForStartupEnd(90000, &box)) << DescribeBoxes(program_->Pid());
    EXPECT_EQ(box.Handle, nullptr) << box.Caption << ": " << box.Text;
    ASSERT_NO_FATAL_FAILURE(HandledSoFar(*program_));
    ExpectOnly(*program_, nullptr, "Quenmark Torvane-N 2.03.25");
}

TEST_F(Login, AnOperatorsRunStartsNoOtherWizard) {
    ASSERT_NO_FATAL_FAILURE(StartWithLogin("one_wizard_operator", "olaf", "anchor3", 0));
    ASSERT_NO_FATAL_FAILURE(LogIn("olaf", "anchor3"));
    // The start-up opens Process Run on the last process itself.
    HWND main = program_->MainWindow();
    HWND run = FindDescendant(main, "RunWindowClass");
    auto prompt = [&] { return WindowText(FindDescendant(run, "Static")); };
    ASSERT_TRUE(WaitUntil([&] { return prompt() == "O1 replace"; }, 90000)) << prompt() << "; " << DescribeBoxes(program_->Pid());
    const std::string title = "Quenmark Torvane-N 2.03.25 - [op.torvik]";
    AskForEveryWizard(main);
    ASSERT_NO_FATAL_FAILURE(HandledSoFar(*program_));
    ExpectOnly(*program_, "RunWindowClass", title);
    EXPECT_EQ(prompt(), "O1 replace");
    // The run goes on to its end and the home screen.
    Click(run, kRunNext);
    ASSERT_TRUE(WaitUntil([&] { return prompt() == "O2 finish" && IsWindowEnabled(GetDlgItem(run, kRunCancel)); }, 30000))
        << prompt();
    Click(run, kRunCancel);
    ASSERT_TRUE(WaitUntil([&] { return IsShown(GetDlgItem(main, kRunButton)); }, 30000));
}

}  // namespace
