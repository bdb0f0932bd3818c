// Running the real Torvik.exe from an end-to-end scenario.
#include "tests/e2e/e2e_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/user_file.h"
#include "tests/tools/win/program_folder.h"
#include "tests/tools/win/sim_control.h"

namespace {

// An existing target is overwritten, so a folder that already holds these files gets the present
// build.
bool CopyInto(const std::string& from, const std::string& to) {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

// Puts a zero byte after each byte, which is UTF-16LE for ASCII text only: "Hi" becomes 48 00 69
// 00. No terminator is added.
std::string Utf16(const std::string& s) {
    std::string w;
    for (char c : s) w += c, w += '\0';
    return w;
}

}  // namespace

unsigned ScenarioTimeScale() {
    char text[16] = "";
    DWORD n = GetEnvironmentVariableA("TORVIK_TIME_SCALE", text, sizeof text);
    // For a value that does not fit, the call returns the size it needs, so unset, empty and
    // overlong values all end here as 1.
    if (n == 0 || n >= sizeof text) return 1;
    unsigned long k = std::strtoul(text, nullptr, 10);
    // Text without leading digits parses as 0 and also gives 1.
    return k >= 1 ? static_cast<unsigned>(k) : 1;
}

// The environment is set first, and the simulator is told only if that worked. Programs already
// running keep the environment they were started with.
bool SetScenarioTimeScale(unsigned k) {
    std::string text = std::to_string(k);
    return SetEnvironmentVariableA("TORVIK_TIME_SCALE", text.c_str()) && SimOk(SimCommand("time-scale " + text));
}

TorvikProgram::TorvikProgram(const std::string& scenario) {
    CreateDirectoryA("C:\\torvik", nullptr);
    folder_ = "C:\\torvik\\" + scenario;
    CreateDirectoryA(folder_.c_str(), nullptr);
    // The program files are built beside the scenario executables.
    std::string build = ProgramFolder();
    // The build is chosen here, once, so a scenario must call SetScenarioTimeScale before it makes
    // its TorvikProgram.
    const char* program = ScenarioTimeScale() > 1 ? "\\TorvikAccelerated.exe" : "\\Torvik.exe";
    CopyInto(build + program, FilePath("Torvik.exe"));
    CopyInto(build + "\\TvkRes409.dll", FilePath("TvkRes409.dll"));
    CopyInto(build + "\\Main.251", FilePath("Main.251"));
    CopyInto(build + "\\hcwtvwnd.dll", FilePath("hcwtvwnd.dll"));
}

// A scenario that leaves early through a failed ASSERT still ends its process here.
TorvikProgram::~TorvikProgram() {
    Kill();
}

bool TorvikProgram::Start(const char* workingFolder, const STARTUPINFOA* startup) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // The caller's structure replaces the default whole, cb included, so the caller must fill in
    // cb itself.
    if (startup) si = *startup;
    std::string exe = FilePath("Torvik.exe");
    // CreateProcessA takes a writable command line, hence the local string. The null environment
    // argument lets the program inherit this process's variables, the time scale among them.
    std::string command = "\"" + exe + "\"";
    if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, workingFolder, &si,
                        &process_))
        return false;
    // Kept apart from process_, which Kill clears, so Pid() still answers afterwards.
    pid_ = process_.dwProcessId;
    return true;
}

// Also true when nothing was started or Kill has already run; *code is then left untouched.
bool TorvikProgram::WaitForExit(DWORD timeoutMs, DWORD* code) {
    if (!process_.hProcess) return true;
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    if (code) GetExitCodeProcess(process_.hProcess, code);
    return true;
}

void TorvikProgram::Kill() {
    if (!process_.hProcess) return;
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
        // Termination is asynchronous, so the wait after it gives the process up to 5 s to be
        // gone. Exit code 9 marks a killed program; one that had already ended keeps its own code.
        TerminateProcess(process_.hProcess, 9);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    // Clearing the handles makes a second Kill, such as the destructor's, do nothing.
    process_ = {};
}

bool TorvikProgram::WaitForStartupEnd(DWORD timeoutMs, UiBox* box) {
    UiBox found;
    bool ended = WaitUntil([&] { return StartupEnded(pid_, &found); }, timeoutMs);
    // Written on a timeout too, so the result must be checked as well as the box.
    if (box) *box = found;
    return ended;
}

// Caption and text must match exactly and in full; a null text accepts any. On a timeout *box
// stays as it was.
bool TorvikProgram::WaitForBox(const char* caption, const char* text, DWORD timeoutMs, UiBox* box) {
    return WaitUntil(
        [&] {
            for (const UiBox& b : OpenBoxes(pid_)) {
                if (b.Caption != caption) continue;
                if (text && b.Text != text) continue;
                if (box) *box = b;
                return true;
            }
            return false;
        },
        timeoutMs);
}

bool Settled(HWND window, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    // The return value tells whether the window answered in time; WM_NULL's own result carries
    // nothing.
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_BLOCK, timeoutMs, &result) != 0;
}

std::string DescribeBoxes(DWORD pid) {
    std::string text;
    for (const UiBox& b : OpenBoxes(pid)) text += "[" + b.Caption + ": " + b.Text + "]\n";
    return text.empty() ? "no box" : text;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

size_t CountOf(const std::string& text, const std::string& needle) {
    size_t n = 0;
    // Stepping by one counts overlapping matches: "aa" stands twice in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}


bool WaitHeadSettled(const std::string& mark, DWORD timeoutMs) {
    // No real count equals this, so the first poll always starts the quiet period.
    size_t lines = static_cast<size_t>(-1);
    DWORD quietSince = GetTickCount();
    return WaitUntil(
        [&] {
            size_t now = StepperLines(FramesOf(TranscriptSince(mark), "in")).size();
            if (now != lines) {
                lines = now;
                quietSince = GetTickCount();
            }
            // Both are needed: a long move sends no lines while the head still travels. The
            // unsigned difference stays right when the tick count wraps.
            return GetTickCount() - quietSince >= 300 && SimHeadValue("moving") == 0.0;
        },
        timeoutMs);
}

bool ReleaseAndSettle(const std::string& button, DWORD timeoutMs) {
    SimCommand("release " + button);
    SimCommand("mark released " + button);
    return WaitHeadSettled("released " + button, timeoutMs);
}

void ExpectHomingWaitedForEveryMove(const std::vector<TranscriptLine>& transcript) {
    std::vector<TranscriptLine> homing;
    bool moving = false, declared = false;
    size_t moves = 0;
    for (const TranscriptLine& l : transcript) {
        // Collected up to and including POS=0.0, so moves after the homing do not reach the switch
        // check below.
        homing.push_back(l);
        if (l.Event == "move") moving = l.What == "start";
        moves += l.Event == "move" && l.What == "start";
        if (l.Dir == "in" && l.Meaning == "stepper: POS=0.0") {
            EXPECT_FALSE(moving) << "zero declared at t=" << l.T << " with the head moving";
            declared = true;
            break;
        }
    }
    EXPECT_TRUE(declared) << "no POS=0.0 in the transcript";
    // Without motion events the checks on moving would pass with nothing tested.
    EXPECT_GE(moves, 1u) << "no motion events to check the homing against";
    EXPECT_EQ(SwitchReadsDuringMoves(homing), std::vector<double>{});
}

// Drops the prefix up to the first space: "stepper: MOVR -0.050000" gives "MOVR -0.050000".
std::vector<std::string> StepperLines(const std::vector<TranscriptLine>& frames) {
    std::vector<std::string> out;
    for (const TranscriptLine& l : frames)
        if (l.Dir == "in" && l.Op == 11) out.push_back(l.Meaning.substr(l.Meaning.find(' ') + 1));
    return out;
}

std::string UserFileWithEngineer(const char* login, const char* password) {
    return UserFileWithUser(login, password, 1);
}

std::string UserFileWithUser(const char* login, const char* password, i32 level) {
    static UserFileContents contents;
    // The static record outlives the call, so it is emptied before each use. Login and password
    // must fit their fields with the terminator, since strcpy checks nothing.
    contents = {};
    contents.Count = 1;
    strcpy(contents.Entries[0].Login, login);
    strcpy(contents.Entries[0].Password, password);
    contents.Entries[0].Level = level;
    u8 image[UserFileSize];
    FormatUserFile(contents, image);
    // The length is passed explicitly because the image may hold zero bytes.
    return std::string(reinterpret_cast<const char*>(image), sizeof image);
}

bool ExitFromMenu(TorvikProgram& program, DWORD timeoutMs) {
    HWND main = program.MainWindow();
    if (!main) return false;
    // Posted, not sent, so the time the program takes to close counts against timeoutMs alone.
    PostMessageA(main, WM_COMMAND, 40010, 0);
    return program.WaitForExit(timeoutMs);
}

bool WriteMarkedLibrary(const std::string& from, const std::string& to,
                        std::vector<std::pair<std::string, std::string>> texts) {
    std::string dll = ReadWholeFile(from);
    texts.insert(texts.begin(), {"Quenmark Torvane-N", "Quenmark Torvane-F"});
    for (const auto& [text, marked] : texts) {
        const std::string name = Utf16(text), replacement = Utf16(marked);
        // Equal lengths keep everything else in the library at its offset. The product name is 18
        // characters, 36 bytes, on both sides.
        if (name.size() != replacement.size()) return false;
        size_t n = 0;
        for (size_t at = dll.find(name); at != std::string::npos; at = dll.find(name, at + 1), ++n)
            dll.replace(at, replacement.size(), replacement);
        // Nothing is written until every text has been found at least once. Pairs apply in order,
        // so a later one searches text already replaced.
        if (n == 0) return false;
    }
    return WriteWholeFile(to, dll);
}

// A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
// failure.
void AnswerFatalClose(TorvikProgram& program, const char* text, DWORD boxTimeoutMs) {
    UiBox failure;
    ASSERT_TRUE(program.WaitForBox("Error", text, boxTimeoutMs, &failure)) << DescribeBoxes(program.Pid());
    Click(failure.Handle, IDOK);
    UiBox closing;
    ASSERT_TRUE(program.WaitForBox("Program Closing", "The program will now close.", 10000, &closing))
        << DescribeBoxes(program.Pid());
    Click(closing.Handle, IDOK);
    ASSERT_TRUE(program.WaitForExit(15000)) << DescribeBoxes(program.Pid());
}

bool RunOnceToHomeScreen(const std::string& scenario) {
    TorvikProgram program(scenario);
    if (!program.Start()) return false;
    UiBox box;
    // A box with a handle means the start-up stopped at a message instead of the home screen. The
    // early returns leave ending the process to the destructor.
    if (!program.WaitForStartupEnd(60000, &box) || box.Handle) return false;
    return ExitFromMenu(program, 15000);
}
