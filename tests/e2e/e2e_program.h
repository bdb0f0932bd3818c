// Running the real Torvik.exe from an end-to-end scenario: a fresh program folder per scenario
// (the program, its language library and Main.251), started and watched from outside.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "base/types.h"
#include "tests/tools/files.h"
#include "tests/tools/win/settings_registry.h"
#include "tests/tools/win/transcript.h"
#include "tests/tools/win/ui_driver.h"

// The scenario's profile time scale: TORVIK_TIME_SCALE (with-station --time-scale), 1 when
// unset. A program made while it is above 1 is the accelerated build, copied as Torvik.exe,
// which finds the factor in the environment it inherits.
unsigned ScenarioTimeScale();
// Switches the scenario, the programs it makes from now on and the simulator to factor k.
bool SetScenarioTimeScale(unsigned k);

class TorvikProgram {
public:
    // Copies the program (the accelerated build under a time scale) into a new folder named
    // after the scenario.
    explicit TorvikProgram(const std::string& scenario);
    ~TorvikProgram();

    const std::string& Folder() const { return folder_; }
    std::string FilePath(const char* name) const { return folder_ + "\\" + name; }

    // Starts the program in workingFolder (not its own folder: it must find its files by its own
    // path), with the start-up information given, or a plain one.
    bool Start(const char* workingFolder = "C:\\", const STARTUPINFOA* startup = nullptr);
    DWORD Pid() const { return pid_; }
    // The process, with the rights its creator has (memory, modules, exit code).
    HANDLE Process() const { return process_.hProcess; }
    // True when the process has ended within timeoutMs; its exit code then in *code.
    bool WaitForExit(DWORD timeoutMs, DWORD* code = nullptr);
    void Kill();

    HWND MainWindow() const { return FindTop(pid_, "TorvikWindowClass"); }
    // Waits for the home screen or a box; false after timeoutMs.
    bool WaitForStartupEnd(DWORD timeoutMs, UiBox* box);
    // Waits for a box whose caption (and text, when given) matches; false after timeoutMs.
    bool WaitForBox(const char* caption, const char* text, DWORD timeoutMs, UiBox* box = nullptr);

private:
    std::string folder_;
    PROCESS_INFORMATION process_ = {};
    DWORD pid_ = 0;
};

// The window's thread has done everything it was handed before this message (a sent message
// waits until the thread takes messages again); false when that takes longer than timeoutMs.
bool Settled(HWND window, DWORD timeoutMs = 10000);

// The boxes the process shows, as "caption: text" lines, for failure messages.
std::string DescribeBoxes(DWORD pid);

bool FileExists(const std::string& path);
// How often needle stands in text.
size_t CountOf(const std::string& text, const std::string& needle);

// The stepper lines among the requests of a transcript, as sent ("MOVR -0.050000").
std::vector<std::string> StepperLines(const std::vector<TranscriptLine>& frames);

// After an Action button is let go: waits until the simulated head stands and the program has
// done with it (stopped it and read its position back), that is, no stepper line has gone out
// for 300 ms since the mark. False after timeoutMs.
bool WaitHeadSettled(const std::string& mark, DWORD timeoutMs = 5000);
// Lets an Action button go ("up", "down") and waits as WaitHeadSettled does.
bool ReleaseAndSettle(const std::string& button, DWORD timeoutMs = 5000);

// The drive answers a move as it takes it: the start-up homing must read its switches and
// declare the new zero (POS=0.0) only where a move has ended, as the drive's motion events in
// the transcript tell. Checks the transcript up to the first POS=0.0, which must be there.
void ExpectHomingWaitedForEveryMove(const std::vector<TranscriptLine>& transcript);


// A user list with one engineer whose password is an old clear entry, as the program still
// accepts from earlier installations.
std::string UserFileWithEngineer(const char* login, const char* password);
// The same with one user of that level (0 operator, 1 engineer).
std::string UserFileWithUser(const char* login, const char* password, i32 level);

// Starts the program in a fresh folder, waits for the home screen (no box) and closes it from
// the menu, so that the settings of a first run exist. False when any of that fails.
bool RunOnceToHomeScreen(const std::string& scenario);
// Writes a copy of a language library with texts of its string table or dialogs replaced by
// texts of the same length; false when one is not found. The product name is always made
// "Quenmark Torvane-F", so the title shows which library the texts came from: the library is
// mapped for its resources only, and no module list shows it.
bool WriteMarkedLibrary(const std::string& from, const std::string& to,
                        std::vector<std::pair<std::string, std::string>> texts = {});

// Closes the program from its menu; true when it ended within timeoutMs.
bool ExitFromMenu(TorvikProgram& program, DWORD timeoutMs);
// A fatal report's close: waits up to boxTimeoutMs for the error box with this text, answers it
// and the closing notice after it, and waits for the program to end. Each step that does not
// come fails the running test.
void AnswerFatalClose(TorvikProgram& program, const char* text, DWORD boxTimeoutMs);
