// Process Run from outside: processes for scenarios and the driving of the Run window.
#include "tests/e2e/e2e_run_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "link/device_codec.h"
#include "process/process_file_format.h"
#include "tests/tools/win/sim_control.h"
#include "tests/tools/win/transcript.h"

namespace {

// N is deduced from the array, so the copy is bounded by the field's own size: longer text is cut
// to N - 1 characters and still terminated. A plain pointer does not compile here.
template <size_t N>
void Put(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

HWND NthChild(HWND parent, const char* cls, int nth) { return FindDescendant(parent, cls, nth); }

}  // namespace

ProcessRecord MakeProcess(std::initializer_list<RunStep> steps) {
    ProcessRecord p = {};
    p.Header.Type = ProcessRemoval;
    p.Header.Version = 2;
    p.Header.VersionMinor = 1;
    Put(p.Header.CupPartNumber, "CUP-1");
    Put(p.Header.NozzlePartNumber, "NOZ-2");
    // Every record starts as a blank placeholder, so those past the end of the list stay unused.
    for (ProcessStep& s : p.StepTable) s.Kind = BlankPlaceholder;
    u32 i = 0;
    for (const RunStep& r : steps) {
        ProcessStep& s = p.StepTable[i++];
        s.Kind = r.Kind;
        s.Use = r.Use;
        s.ShowPrompt = 1;
        Put(s.Prompt, r.Prompt);
        Put(s.BackPrompt, r.BackPrompt);
        s.TaughtHeight = r.Height;
        Put(s.CupPartNumber, "CUP-1");
        Put(s.NozzlePartNumber, "NOZ-2");
        s.VacuumThreshold = 100.0f;
        // With the lamps' range of 0 to 255, 0.5 gives 127.5 and 0.25 gives 63.75; the run test
        // expects them cut to whole numbers, 7F and 3F. Changing either level means changing that
        // test.
        s.TopLampLevel = 0.5f;
        s.BottomLampLevel = 0.25f;
        s.HasTab = 1;
    }
    return p;
}

ProcessRecord RemovalWithProfile(char tag, const ProfileZones& zones) {
    const char* words[7] = {"init", "height", "profile", "replace", "finish", "end", "running"};
    char prompts[7][16];
    // Index 6 is not a seventh record but the back prompt of record 2, so it takes that number:
    // tag 'R' gives "R0 init" to "R5 end" and then "R2 running".
    for (int i = 0; i < 7; ++i) std::snprintf(prompts[i], sizeof prompts[i], "%c%d %s", tag, i == 6 ? 2 : i, words[i]);
    ProcessRecord p = MakeProcess({
        {InitializeSystem, 1, prompts[0]},
        {InitializeCamera, 1, prompts[1], 1.0f},
        {RemovalProfile, 1, prompts[2], 0.0f, prompts[6]},
        {ReplaceComponent, 1, prompts[3]},
        {Finish, 1, prompts[4]},
        {EndProcess, 1, prompts[5]},
    });
    // MakeProcess fills the table in list order, so index 2 is the RemovalProfile record. It knows
    // nothing of zones, which are therefore set afterwards.
    ProcessStep& step = p.StepTable[2];
    for (int z = 0; z < 6; ++z) {
        step.ZoneSetpoint[z] = {zones.Preheat[z], zones.Head[z]};
        step.ZoneMode[z] = zones.Mode[z];
        step.ZoneDurationMs[z] = zones.Ms[z];
    }
    return p;
}

// Only the four zone arrays are taken from the given step; its prompts, part numbers, height and
// lamp levels are replaced by those RemovalWithProfile sets.
ProcessRecord ProfileStepProcess(const ProcessStep& profile) {
    ProfileZones zones;
    for (int z = 0; z < 6; ++z) {
        zones.Preheat[z] = profile.ZoneSetpoint[z].PreheatSetpoint;
        zones.Head[z] = profile.ZoneSetpoint[z].HeadSetpoint;
        zones.Mode[z] = profile.ZoneMode[z];
        zones.Ms[z] = profile.ZoneDurationMs[z];
    }
    return RemovalWithProfile('R', zones);
}

// The file's own name goes into the header of a copy, so the caller's record stays as it was. The
// buffer has the largest file size, but just the n bytes built are written.
bool WriteProcess(const std::string& path, const ProcessRecord& process) {
    ProcessRecord copy = process;
    Put(copy.Header.FileName, FileNamePart(path.c_str()));
    std::vector<u8> bytes(ProcessFileMaxSize);
    size_t n = BuildProcessFile(copy, DefaultPuffTime, DefaultPrehSurrSetPoint, bytes.data());
    return WriteWholeFile(path, std::string(reinterpret_cast<const char*>(bytes.data()), n));
}

bool ReadProcess(const std::string& path, ProcessRecord* process) {
    std::string bytes = ReadWholeFile(path);
    // A file of another length, such as one still being saved, gives false, so a caller can poll
    // until the save is complete.
    if (bytes.size() != ProcessFileMaxSize) return false;
    ProcessFileTail tail = {};
    return ParseProcessFile(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), process, &tail) ==
           ProcessFileResult::Ok;
}

double HeadValueOf(const std::string& name) {
    std::string reply = SimCommand("get head");
    // The space before and the "=" after make the whole name match, not the end of a longer one.
    // The + 2 below skips these two characters to reach the number.
    size_t at = reply.find(" " + name + "=");
    if (at == std::string::npos) return -999.0;
    return std::atof(reply.c_str() + at + name.size() + 2);
}

RunScenario::RunScenario(const std::string& name) : name_(name), mark_("run " + name), program_(name) {}

// A test that stops early may leave an Action button held in the simulator, so both are let go
// whatever the scenario did.
RunScenario::~RunScenario() {
    SimCommand("release up");
    SimCommand("release down");
    // Kill waits for the end: the next scenario opens the same port.
    program_.Kill();
}

bool PrepareLoginWithLastProcess(TorvikProgram& program, const std::string& path, const ProcessRecord& process,
                                 const char* login, const char* password, i32 level) {
    const u32 one = 1;
    char last[260] = {};
    std::snprintf(last, sizeof last, "%s", path.c_str());
    return WriteProcess(path, process) && WriteSetting("Operator", &one, sizeof one) &&
           WriteSetting("ProcessAction", &one, sizeof one) && WriteSetting("ProcessLastUsed", last, sizeof last) &&
           WriteWholeFile(program.FilePath("Tvk.dat"), UserFileWithUser(login, password, level));
}

// The process is written by the prepare step, between the first run and the real start. OpenRun is
// reached only when the home screen is up.
bool RunScenario::Start(const ProcessRecord& process, unsigned promptDelaySeconds) {
    const std::string path = program_.FilePath((name_ + ".torvik").c_str());
    return StartToHomeScreen([&] { return WriteProcess(path, process); }) && OpenRun(path, promptDelaySeconds);
}

bool RunScenario::StartToHomeScreen(const std::function<bool()>& prepare) {
    ForgetSettings();
    if (!SimOk(SimCommand("restart"))) return false;
    {
        // A first run writes the settings of a fresh station, which the scenario then changes.
        TorvikProgram first(name_ + "-first");
        UiBox box;
        if (!first.Start() || !first.WaitForStartupEnd(60000, &box) || box.Handle || !ExitFromMenu(first, 15000)) {
            ADD_FAILURE() << "the first run to the home screen failed: " << box.Caption << ": " << box.Text;
            return false;
        }
    }
    // Prepare runs after the first program has exited and before the next one starts, so that the
    // first run cannot write over its changes and the second finds them.
    if (prepare && !prepare()) return false;
    if (!SimOk(SimCommand("restart"))) return false;
    // Each byte becomes two hex digits, so 0A FF is sent as "0AFF" and the 32 bytes as 64 digits.
    // UseHardwareRecord takes exactly 32 bytes, which is what the fixed length below relies on.
    if (!hardware_.empty()) {
        std::string hex;
        char b[3];
        for (u8 v : hardware_) {
            std::snprintf(b, sizeof b, "%02X", v);
            hex += b;
        }
        if (!WriteSetting("Hardware", hardware_.data(), 32) || !SimOk(SimCommand("set hw " + hex))) return false;
    }
    // This goes to the controller only, not to the settings. When both records are set, it is sent
    // last.
    if (!record_.empty() && !SimOk(SimCommand("set hw " + record_))) return false;
    UiBox box;
    // A box open at the end of start-up counts as a failure, even if the wait itself succeeded.
    if (!program_.Start() || !program_.WaitForStartupEnd(180000, &box) || box.Handle) {
        ADD_FAILURE() << "start-up: " << box.Caption << ": " << box.Text;
        return false;
    }
    // The mark comes last, so StepperLines and Moves leave out the homing done during start-up.
    return SimOk(SimCommand("mark " + mark_));
}

bool RunScenario::OpenRun(const std::string& path, unsigned promptDelaySeconds) {
    u32 action = 1;
    char last[260] = {};
    std::snprintf(last, sizeof last, "%s", path.c_str());
    u32 delay = promptDelaySeconds;
    // The program is already running here, so the settings must be in place before the click that
    // opens the process.
    if (!WriteSetting("ProcessAction", &action, sizeof action) || !WriteSetting("ProcessLastUsed", last, sizeof last) ||
        !WriteSetting("ActionPromptDelay", &delay, sizeof delay))
        return false;
    Click(Main(), 1000);
    bool shown = WaitUntil([this] { return Run() && IsShown(Run()); }, 10000);
    if (!shown) ADD_FAILURE() << "no Run window; " << DescribeBoxes(program_.Pid());
    return shown;
}

HWND RunScenario::Main() { return program_.MainWindow(); }
// The window is looked up again on each call, so the waits can begin before it exists.
HWND RunScenario::Run() { return NthChild(Main(), "RunWindowClass", 0); }
HWND RunScenario::Control(int id) { return FindControl(Run(), id); }
std::string RunScenario::StaticText(int nth) { return WindowText(NthChild(Run(), "Static", nth)); }
std::string RunScenario::Prompt() { return StaticText(0); }
std::string RunScenario::SecondLine() { return StaticText(1); }

bool RunScenario::WaitPrompt(const std::string& text, DWORD timeoutMs) {
    bool ok = WaitUntil([&] { return Prompt() == text; }, timeoutMs);
    if (!ok) ADD_FAILURE() << "prompt \"" << Prompt() << "\", not \"" << text << "\"; " << DescribeBoxes(program_.Pid());
    return ok;
}

bool RunScenario::WaitEnabled(int id, DWORD timeoutMs) {
    return WaitUntil([&] { HWND c = Control(id); return c && IsShown(c) && IsWindowEnabled(c); }, timeoutMs);
}

bool RunScenario::WaitShown(int id, DWORD timeoutMs) {
    return WaitUntil([&] { HWND c = Control(id); return c && IsShown(c); }, timeoutMs);
}

// The prompt is awaited first because the same button may still be enabled on the page before, and
// an early click would land there.
bool RunScenario::Press(const std::string& prompt, int id, DWORD timeoutMs) {
    if (!WaitPrompt(prompt, timeoutMs)) return false;
    if (!WaitEnabled(id)) {
        ADD_FAILURE() << "button " << id << " not enabled at \"" << prompt << "\"";
        return false;
    }
    Click(Run(), id);
    return true;
}

double RunScenario::Counter() { return HeadValueOf("counter"); }
bool RunScenario::Moving() { return HeadValueOf("moving") != 0.0; }

bool RunScenario::HoldTo(const std::string& prompt, const char* button, double inches, DWORD timeoutMs) {
    if (!WaitPrompt(prompt, timeoutMs)) return false;
    if (!SimOk(SimCommand(std::string("press ") + button))) return false;
    // Both conditions are needed: a moving head can pass through the height, and a resting one can
    // stand elsewhere. For 0.5 in, a resting 0.4990 is accepted and 0.4980 is not. A missing
    // "moving" value reads as -999, which counts as moving.
    bool there = WaitUntil([&] { return std::fabs(Counter() - inches) < 0.0015 && !Moving(); }, timeoutMs);
    // The button is released on a timeout too, before the failure is reported.
    SimCommand(std::string("release ") + button);
    if (!there) ADD_FAILURE() << "head at " << Counter() << ", not " << inches << " at \"" << prompt << "\"";
    return there;
}

// The Run window must exist and be hidden; a missing one does not count as the home screen.
bool RunScenario::WaitHomeScreen(DWORD timeoutMs) {
    return WaitUntil(
        [&] {
            HWND main = Main();
            HWND run = Run();
            HWND button = main ? GetDlgItem(main, 1000) : NULL;
            return button && IsWindowVisible(button) && run && !IsWindowVisible(run);
        },
        timeoutMs);
}

bool RunScenario::WaitBox(const char* caption, UiBox* box, DWORD timeoutMs) {
    return program_.WaitForBox(caption, nullptr, timeoutMs, box);
}

// The leading :: picks the free function, which the member of the same name would otherwise hide.
std::vector<std::string> RunScenario::StepperLines() { return ::StepperLines(FramesOf(TranscriptSince(mark_), "in")); }

std::vector<std::string> RunScenario::Moves(double minInches) {
    std::vector<std::string> out;
    // The sign gives the direction, so the size alone is compared: at 0.1, "MOVR -0.300000" stays
    // and "MOVR +0.050000" is dropped.
    for (const std::string& line : StepperLines())
        if (line.rfind("MOVR ", 0) == 0 && std::fabs(std::atof(line.c_str() + 5)) >= minInches) out.push_back(line);
    return out;
}

MotionTime MeasureMotion(const std::vector<TranscriptLine>& lines) {
    MotionTime m;
    // This speed holds until a "VM=" line is met, so a stretch that begins after the speed was
    // commanded is reckoned at 1.5.
    float vm = 1.5f;
    for (size_t i = 0; i < lines.size(); ++i) {
        const TranscriptLine& l = lines[i];
        if (l.Dir != "in" || l.Op != 11) continue;
        std::string line = l.Meaning.substr(l.Meaning.find(": ") + 2);
        if (line.rfind("VM=", 0) == 0) vm = static_cast<float>(std::atof(line.c_str() + 3));
        if (line.rfind("MOVR ", 0) != 0) continue;
        // The first later reply with the same text ends the move. A move without an echo adds
        // nothing to the count or to either sum, so the two times cover the same moves.
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const TranscriptLine& r = lines[j];
            if (r.Dir == "out" && r.Op == 16 && r.Meaning == "stepper reply: " + line) {
                ++m.Moves;
                m.WireSeconds += r.T - l.T;
                m.NeededSeconds += EstimateMoveTimeMs(std::fabs(static_cast<float>(std::atof(line.c_str() + 5))), vm) / 1000.0;
                break;
            }
        }
    }
    return m;
}
