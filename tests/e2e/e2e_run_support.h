// Process Run from outside: stored processes built for a scenario, the program started on one,
// and the Run window's prompt, buttons and the station's Action buttons driven and read.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/process_model.h"
#include "tests/e2e/e2e_program.h"
#include "tests/tools/win/transcript.h"

// One record of a scenario's process; every record shows its prompt.
struct RunStep {
    u32 Kind;
    u32 Use;
    const char* Prompt;
    f32 Height = 0.0f;
    const char* BackPrompt = "";
};

// A process of these records (the rest of the 30 unused), as the file reader would leave it.
ProcessRecord MakeProcess(std::initializer_list<RunStep> steps);
// A removal whose step 2 runs the zones of `profile` (prompt "R2 profile", "R2 running" while
// it runs), after step 1 ("R1 height") has taken the head to 1.0 in; "R3 replace" follows.
ProcessRecord ProfileStepProcess(const ProcessStep& profile);
bool WriteProcess(const std::string& path, const ProcessRecord& process);
// A station that asks for a login, whose Process Run takes the process written at path (the
// last one used), and the program folder's user list of the one user given.
bool PrepareLoginWithLastProcess(TorvikProgram& program, const std::string& path, const ProcessRecord& process,
                                 const char* login, const char* password, i32 level);

// The six zones of a profile step: setpoints, air flow and preheater, durations.
struct ProfileZones {
    f32 Preheat[6];
    f32 Head[6];
    u32 Mode[6];
    u32 Ms[6];
};
// A removal that heats with a profile: initialise, the camera step's height (1 inch), the
// profile step (record 2) with these zones, replace, finish, end; the prompts are tag and the
// record's number before "init", "height", "profile" (back prompt "running"), "replace",
// "finish", "end".
ProcessRecord RemovalWithProfile(char tag, const ProfileZones& zones);
// Reads a process file back; false when it is not a whole version-2 file.
bool ReadProcess(const std::string& path, ProcessRecord* process);

class RunScenario {
public:
    explicit RunScenario(const std::string& name);
    ~RunScenario();

    TorvikProgram& Program() { return program_; }
    // Writes the process beside the program, makes it the one Process Run opens, starts the
    // program to its home screen and presses Process Run. False when any of that fails.
    bool Start(const ProcessRecord& process, unsigned promptDelaySeconds = 60);
    // A first run writes a fresh station's settings; prepare (when given) then changes them or
    // writes files, and the program is started to its home screen and the scenario's mark set.
    bool StartToHomeScreen(const std::function<bool()>& prepare = {});
    // The station's hardware record (hex, as "set hw" takes it) from the next start on: the
    // simulator's own has no delays, so that real-time runs stay short.
    void SetStationRecord(const std::string& hex) { record_ = hex; }
    // Makes the file the process Process Run opens, and presses Process Run.
    bool OpenRun(const std::string& path, unsigned promptDelaySeconds = 60);
    // The station's tuning record for the start that follows, in the settings and in the
    // controller (whose copy the program takes); without it the simulator's default.
    void UseHardwareRecord(const u8 (&record)[32]) { hardware_.assign(record, record + 32); }

    HWND Main();
    HWND Run();
    HWND Control(int id);
    std::string Prompt();
    std::string SecondLine();
    // The text of the nth static control of the Run window (0 the prompt line).
    std::string StaticText(int nth);

    bool WaitPrompt(const std::string& text, DWORD timeoutMs = 20000);
    bool WaitEnabled(int id, DWORD timeoutMs = 10000);
    bool WaitShown(int id, DWORD timeoutMs = 10000);
    // Waits for the prompt, then for the button, and presses it.
    bool Press(const std::string& prompt, int id, DWORD timeoutMs = 20000);
    // At the prompt: holds an Action button (up or down) until the drive stands at inches, then
    // lets go.
    bool HoldTo(const std::string& prompt, const char* button, double inches, DWORD timeoutMs = 20000);
    // The drive's position counter and whether the head moves (the simulator's "get head").
    double Counter();
    bool Moving();
    // Waits for the home screen (the Process Run button shown, the Run window hidden).
    bool WaitHomeScreen(DWORD timeoutMs = 30000);
    // The message box open now, if any.
    bool WaitBox(const char* caption, UiBox* box, DWORD timeoutMs = 20000);

    // The stepper lines since the scenario's mark.
    std::vector<std::string> StepperLines();
    // The moves among them of at least minInches (leaves out the homing steps).
    std::vector<std::string> Moves(double minInches = 0.1);
    const std::string& Mark() const { return mark_; }

private:
    std::string name_;
    std::string mark_;
    std::vector<u8> hardware_;
    std::string record_;
    TorvikProgram program_;
};

// One value of "get head" ("height", "counter", "moving"); -999 when missing.
double HeadValueOf(const std::string& name);

// The head's motion over a stretch of transcript: for each "MOVR" line, the time from its
// request to the reply that carries its echo, against the time the move needs at the speed
// last commanded (the drive's own acceleration profile).
struct MotionTime {
    int Moves = 0;
    double WireSeconds = 0;    // request to echo, summed
    double NeededSeconds = 0;  // at the commanded speeds, summed
};
MotionTime MeasureMotion(const std::vector<TranscriptLine>& lines);
