// Motion benchmark: how soon the motion service stops the head once the Action button is let go
// or the camera slide leaves home, homing against the time its moves need, and a held move
// against the move's own time, all measured against the simulated drive's own clock.
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "tests/tools/win/box_watcher.h"
#include "link/devices.h"
#include "link/link.h"
#include "process/run_window.h"

namespace {

// Two ticks of the motion service.
constexpr double kReleaseGoalMs = 200.0;
// Far enough that no released move reaches its end. The interlocked move stays within the
// 2.25 in that camera pages allow, so that even a stop that never came could not drive the
// head into the slide.
constexpr u32 kFarMils = 3000;
constexpr u32 kInterlockedMils = 2000;
constexpr u32 kHeldMils = 1000;
// How far the head has to have gone before the button is let go: it is under way, not starting.
constexpr double kUnderWayInches = 0.02;

BOOL CALLBACK NoteBox(HWND hwnd, LPARAM) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char name[16] = "";
    GetClassNameA(hwnd, name, sizeof name);
    if (pid == GetCurrentProcessId() && !strcmp(name, "#32770") && IsWindowVisible(hwnd)) {
        char text[512] = "";
        GetDlgItemTextA(hwnd, 0xFFFF, text, sizeof text);
        fprintf(stderr, "motion_bench: a box is showing: %s\n", text);
    }
    return TRUE;
}

// A failed step ends the run: a benchmark that went wrong has nothing to print. A report box
// left showing is the likeliest reason a wait ran out, so it is named.
[[noreturn]] void Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    fprintf(stderr, "motion_bench: ");
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    EnumWindows(NoteBox, 0);
    fflush(stderr);
    ExitProcess(1);
}

// ---- The simulator's control socket ------------------------------------------------------

SOCKET gControl = INVALID_SOCKET;
std::string gControlPending;

void ConnectControl() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) Fail("Winsock does not start");
    const char* where = getenv("TORVIK_SIM_CONTROL");
    if (!where) Fail("TORVIK_SIM_CONTROL is not set: run beside the simulator (bench/run-motion-bench)");
    std::string s(where);
    size_t colon = s.rfind(':');
    if (colon == std::string::npos) Fail("TORVIK_SIM_CONTROL is not host:port: %s", where);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(atoi(s.c_str() + colon + 1)));
    if (inet_pton(AF_INET, s.substr(0, colon).c_str(), &addr.sin_addr) != 1) Fail("no address in %s", where);
    gControl = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (gControl == INVALID_SOCKET) Fail("no socket (%d)", WSAGetLastError());
    DWORD timeout = 5000;
    setsockopt(gControl, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    // Small command lines go out at once, not held back for company.
    BOOL noDelay = TRUE;
    setsockopt(gControl, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    if (connect(gControl, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        Fail("the simulator's control socket %s does not answer (%d)", where, WSAGetLastError());
}

// One command, its reply line; a reply that is not "ok" fails the run.
std::string Sim(const std::string& line) {
    std::string out = line + "\n";
    if (send(gControl, out.data(), static_cast<int>(out.size()), 0) != static_cast<int>(out.size()))
        Fail("'%s' did not go to the simulator", line.c_str());
    for (;;) {
        size_t nl = gControlPending.find('\n');
        if (nl != std::string::npos) {
            std::string reply = gControlPending.substr(0, nl);
            gControlPending.erase(0, nl + 1);
            if (!reply.empty() && reply.back() == '\r') reply.pop_back();
            if (reply.rfind("ok", 0) != 0) Fail("the simulator answered '%s' with '%s'", line.c_str(), reply.c_str());
            return reply;
        }
        char buf[512];
        int n = recv(gControl, buf, sizeof buf, 0);
        if (n <= 0) Fail("no reply from the simulator to '%s'", line.c_str());
        gControlPending.append(buf, n);
    }
}

struct Head {
    double Height, Counter, Vm;
    bool Moving;
};

double HeadField(const std::string& reply, const char* name) {
    std::string key = std::string(" ") + name + "=";
    size_t at = reply.find(key);
    if (at == std::string::npos) Fail("no %s in '%s'", name, reply.c_str());
    return atof(reply.c_str() + at + key.size());
}

Head SimHead() {
    std::string reply = Sim("get head");
    return {HeadField(reply, "height"), HeadField(reply, "counter"), HeadField(reply, "vm"),
            HeadField(reply, "moving") != 0.0};
}

// ---- The simulator's transcript, read as it grows ----------------------------------------

struct Entry {
    double T = 0;
    int Op = -1;
    std::string Dir, Meaning, Event, What, Text;
};

std::string Field(const std::string& json, const char* key) {
    std::string pattern = std::string("\"") + key + "\":";
    size_t at = json.find(pattern);
    if (at == std::string::npos) return "";
    at += pattern.size();
    std::string value;
    if (at < json.size() && json[at] == '"') {
        for (++at; at < json.size() && json[at] != '"'; ++at) {
            if (json[at] == '\\' && at + 1 < json.size()) ++at;
            value += json[at];
        }
    } else {
        while (at < json.size() && json[at] != ',' && json[at] != '}') value += json[at++];
    }
    return value;
}

std::string gTranscriptPath;
long gTranscriptRead = 0;
std::string gTranscriptPartial;
std::vector<Entry> gTranscript;

// Takes in the lines written since the last look; a line still being written waits.
void RefreshTranscript() {
    FILE* f = fopen(gTranscriptPath.c_str(), "rb");
    if (!f) Fail("the transcript %s cannot be read", gTranscriptPath.c_str());
    fseek(f, gTranscriptRead, SEEK_SET);
    char chunk[8192];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        gTranscriptRead += static_cast<long>(n);
        for (size_t i = 0; i < n; ++i) {
            if (chunk[i] != '\n') {
                gTranscriptPartial += chunk[i];
                continue;
            }
            Entry e;
            std::string v = Field(gTranscriptPartial, "t");
            e.T = atof(v.c_str());
            v = Field(gTranscriptPartial, "op");
            if (!v.empty()) e.Op = atoi(v.c_str());
            e.Dir = Field(gTranscriptPartial, "dir");
            e.Meaning = Field(gTranscriptPartial, "meaning");
            e.Event = Field(gTranscriptPartial, "event");
            e.What = Field(gTranscriptPartial, "what");
            e.Text = Field(gTranscriptPartial, "text");
            gTranscript.push_back(e);
            gTranscriptPartial.clear();
        }
    }
    fclose(f);
}

// The index of the mark with this text; -1 while it has not been written.
int MarkAt(const std::string& text) {
    for (size_t i = gTranscript.size(); i-- > 0;)
        if (gTranscript[i].Event == "mark" && gTranscript[i].Text == text) return static_cast<int>(i);
    return -1;
}

// The first entry after the mark that is of this kind; -1 when there is none yet.
int FirstAfter(int mark, bool (*is)(const Entry&)) {
    if (mark < 0) return -1;
    for (size_t i = static_cast<size_t>(mark) + 1; i < gTranscript.size(); ++i)
        if (is(gTranscript[i])) return static_cast<int>(i);
    return -1;
}

bool IsStopRequest(const Entry& e) { return e.Dir == "in" && e.Op == 11 && e.Meaning == "stepper: SSTP"; }
bool IsMoveStart(const Entry& e) { return e.Event == "move" && e.What == "start"; }
bool IsMoveEnd(const Entry& e) { return e.Event == "move" && e.What == "end"; }

void Mark(const std::string& text) { Sim("mark " + text); }

// ---- Windows and waits --------------------------------------------------------------------

struct DoneRecord {
    WPARAM Result;
    LPARAM Finished;
    double AtMs;
};
std::vector<DoneRecord> gDone;

LRESULT CALLBACK RequesterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MsgMotionDone) {
        gDone.push_back({wParam, lParam, NowMs()});
        return 0;
    }
    if (msg == MsgGetJogDistance) return 25;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The main window only owns the report boxes; a fatal close has nothing to close here.
LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) return 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeWindow(const char* className, WNDPROC proc) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = className;
    if (!RegisterClassA(&wc)) Fail("class %s not registered (%lu)", className, GetLastError());
    HWND hwnd = CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (!hwnd) Fail("window %s not created (%lu)", className, GetLastError());
    return hwnd;
}

HWND gRequester;

// Serves this thread's messages (the service sends MsgMotionDone and reports here) until the
// condition holds; a wait that runs out fails the run.
template <typename Condition>
void PumpUntil(Condition done, DWORD boundMs, const char* what) {
    if (!::PumpUntil(done, boundMs)) Fail("%s: not within %lu ms", what, boundMs);
}

void Pump(DWORD ms) {
    DWORD start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000, "pause");
}

void Request(u32 code, u32 mils) {
    SendMessageA(AppWindows.RunWindowHandle, MsgMotionRequest, MAKEWPARAM(code, mils),
                 reinterpret_cast<LPARAM>(gRequester));
}

void ClearRequest() { SendMessageA(AppWindows.RunWindowHandle, MsgCancelMotion, 0, 0); }

// The head standing at the top of its travel with the drive's counter at 0, as after homing,
// and no request: every case starts from here. The service must have finished with its last
// stop (the read-back of the position, the normal speed again) before the counter is set.
void PlaceHeadAtHome() {
    PumpUntil(
        [] {
            Head h = SimHead();
            return !h.Moving && h.Vm == 1.5 && std::fabs(LinkState.HeadPosition - h.Counter) < 1e-4;
        },
        10000, "the head standing with its position read back");
    ClearRequest();
    Sim("release up");
    Sim("release down");
    Sim("slide home");
    // A pass that began before the clear ends with nothing more to do.
    Pump(250);
    Sim("set head 0.0");
    if (SendStepperCommand("POS=0.000000") != 1) Fail("POS=0.000000 was not taken");
    LinkState.HeadPosition = 0.0f;
}

// ---- The cases ----------------------------------------------------------------------------

int gRound, gRounds;

// The service acts on its 100 ms tick, and a move starts on one, so a button let go a fixed time
// after the head got under way would always meet the tick at the same point. Each round lets go
// (or presses) that much later, spreading the rounds over one tick.
void SpreadOverTick() { Pump(static_cast<DWORD>(100 * (gRound - 1) / gRounds)); }

std::string MarkText(const char* what) {
    char text[96];
    snprintf(text, sizeof text, "motion_bench round %d %s", gRound, what);
    return text;
}

struct ReleaseCase {
    const char* Name;
    u32 Code;
    u32 Mils;
    const char* Trigger;  // what stops the move: the button let go, or the slide leaving home
    std::vector<double> Ms;
};

// Press Down, and once the head is under way let go (or move the slide): the time from the
// mark, written just before, to the SSTP request, both in the simulator's clock.
double ReleaseToStopMs(const ReleaseCase& c) {
    PlaceHeadAtHome();
    Request(c.Code, c.Mils);
    Sim("press down");
    PumpUntil(
        [] {
            Head h = SimHead();
            return h.Moving && h.Height >= kUnderWayInches;
        },
        5000, c.Name);
    SpreadOverTick();
    std::string mark = MarkText(c.Name);
    Mark(mark);
    Sim(c.Trigger);
    int markAt = -1, stopAt = -1;
    PumpUntil(
        [&] {
            RefreshTranscript();
            markAt = MarkAt(mark);
            stopAt = FirstAfter(markAt, IsStopRequest);
            return stopAt >= 0;
        },
        5000, "SSTP after the release");
    return (gTranscript[stopAt].T - gTranscript[markAt].T) * 1000.0;
}

struct HoldResult {
    double PressToDoneMs, MoveMs, PressToStartMs, LetGoMs;
};

// Process Run's hold to move: the button held until the move has ended, then let go; the
// requester hears MsgMotionDone when the service has stopped and found the head there. The
// press and the let-go are spread over a tick; how late the let-go came after the move's end
// is measured, so that the service's own share can be told apart.
HoldResult HoldToEnd() {
    PlaceHeadAtHome();
    gDone.clear();
    Request(1, kHeldMils);
    std::string pressMark = MarkText("hold"), releaseMark = MarkText("hold released");
    SpreadOverTick();
    Mark(pressMark);
    double pressed = NowMs();
    Sim("press down");
    const double target = kHeldMils / 1000.0;
    PumpUntil(
        [&] {
            Head h = SimHead();
            return !h.Moving && std::fabs(h.Height - target) < 0.002;
        },
        10000, "the held move's end");
    SpreadOverTick();
    Mark(releaseMark);
    Sim("release down");
    PumpUntil([] { return !gDone.empty(); }, 5000, "MsgMotionDone after the release");
    if (gDone[0].Result != 0 || gDone[0].Finished != 1)
        Fail("the held move ended with result %u, finished %ld", static_cast<unsigned>(gDone[0].Result),
             static_cast<long>(gDone[0].Finished));
    int pressAt = -1, startAt = -1, endAt = -1, releaseAt = -1;
    PumpUntil(
        [&] {
            RefreshTranscript();
            pressAt = MarkAt(pressMark);
            startAt = FirstAfter(pressAt, IsMoveStart);
            endAt = FirstAfter(startAt, IsMoveEnd);
            releaseAt = MarkAt(releaseMark);
            return endAt >= 0 && releaseAt >= 0;
        },
        5000, "the held move's start and end in the transcript");
    return {gDone[0].AtMs - pressed, (gTranscript[endAt].T - gTranscript[startAt].T) * 1000.0,
            (gTranscript[startAt].T - gTranscript[pressAt].T) * 1000.0,
            (gTranscript[releaseAt].T - gTranscript[endAt].T) * 1000.0};
}

struct HomingJob {
    u32 Result;
    double Ms;
};

DWORD WINAPI RunHoming(LPVOID p) {
    HomingJob* job = static_cast<HomingJob*>(p);
    double start = NowMs();
    job->Result = HomeReflowHead();
    job->Ms = NowMs() - start;
    return 0;
}

struct HomingResult {
    double WallMs, MotionMs;
    int Moves;
};

// HomeReflowHead from where the head stands. It runs on a thread of its own so that this one
// keeps serving the windows and can give up on a homing that hangs on a report.
HomingResult Homing(const char* what) {
    std::string mark = MarkText(what);
    Mark(mark);
    HomingJob job = {0, 0};
    HANDLE thread = CreateThread(NULL, 0, RunHoming, &job, 0, NULL);
    if (!thread) Fail("no homing thread (%lu)", GetLastError());
    PumpUntil([&] { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }, 120000, what);
    CloseHandle(thread);
    if (job.Result != 1) Fail("homing %s failed", what);
    // The moves the drive made: each from its start to its end, or to where it stood after a stop.
    RefreshTranscript();
    int markAt = MarkAt(mark);
    if (markAt < 0) Fail("no mark '%s' in the transcript", mark.c_str());
    HomingResult r = {job.Ms, 0, 0};
    double startedAt = -1;
    for (size_t i = static_cast<size_t>(markAt) + 1; i < gTranscript.size(); ++i) {
        const Entry& e = gTranscript[i];
        if (e.Event != "move") continue;
        if (e.What == "start") {
            if (startedAt >= 0) Fail("a move of homing %s started before the one before it ended", what);
            startedAt = e.T;
        } else if ((e.What == "end" || e.What == "stop") && startedAt >= 0) {
            r.MotionMs += (e.T - startedAt) * 1000.0;
            ++r.Moves;
            startedAt = -1;
        }
    }
    if (startedAt >= 0) Fail("a move of homing %s has no end in the transcript", what);
    return r;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    if (argc > 1) {
        rounds = atoi(argv[1]);
        if (rounds < 1) {
            fprintf(stderr, "usage: motion_bench [ROUNDS]  (ROUNDS at least 1)\n");
            return 2;
        }
    }
    const char* transcript = getenv("TORVIK_SIM_TRANSCRIPT");
    if (!transcript || !*transcript) Fail("TORVIK_SIM_TRANSCRIPT is not set: run beside the simulator");
    gTranscriptPath = std::string("Z:") + transcript;
    std::replace(gTranscriptPath.begin(), gTranscriptPath.end(), '/', '\\');
    ConnectControl();

    // As the program stands once started: its resources, a main window for the reports, the
    // link on COM1 and the Run window with the motion service's threads.
    AppWindows.ResourceModule = GetModuleHandleA(NULL);
    AppWindows.MainWindowHandle = MakeWindow("MotionBenchMain", MainProc);
    gRequester = MakeWindow("MotionBenchRequester", RequesterProc);
    LinkState.LinkMutex = CreateMutexA(NULL, FALSE, NULL);
    LinkState.InputWaitEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
    if (!LinkState.LinkMutex || !LinkState.InputWaitEvent)
        Fail("no link mutex or input wait event (%lu)", GetLastError());
    AppSettings.ActivePort = 1;
    if (!OpenCommPort(1)) Fail("COM1 does not open");
    if (RegisterRunWindowClass(GetModuleHandleA(NULL)) != 1) Fail("RunWindowClass not registered");
    AppWindows.RunWindowHandle = CreateWindowExA(0, "RunWindowClass", "", WS_POPUP, 0, 0, 100, 100, NULL, NULL,
                                                 GetModuleHandleA(NULL), NULL);
    if (!AppWindows.RunWindowHandle) Fail("the Run window was not created (%lu)", GetLastError());
    AppState.RunControl.store(1);

    // The drive set up and the head homed as at the program's start; not counted.
    gRound = 0;
    Homing("warm-up");

    ReleaseCase releases[] = {
        {"code 1, let go", 1, kFarMils, "release down", {}},
        {"code 14 (slow), let go", 14, 0, "release down", {}},
        {"code 12, slide leaves home", 12, kInterlockedMils, "slide moving", {}},
    };
    gRounds = rounds;
    std::vector<double> holdDone, holdMove, holdRatio, holdOwnRatio, holdStart, holdLate;
    const char* homingNames[] = {"from 3.0 in", "from home"};
    std::vector<double> homeWall[2], homeMotion[2], homeRatio[2], homeMoves[2];

    // Interleaved, so that every case sees the same conditions.
    for (gRound = 1; gRound <= rounds; ++gRound) {
        // The Action buttons move the head while a wizard is open; the homing runs at start-up,
        // with none open, so its lines keep the tick's pace.
        AppState.ActiveWizard.store(1);
        for (ReleaseCase& c : releases) c.Ms.push_back(ReleaseToStopMs(c));

        HoldResult h = HoldToEnd();
        holdDone.push_back(h.PressToDoneMs);
        holdMove.push_back(h.MoveMs);
        holdRatio.push_back(h.PressToDoneMs / h.MoveMs);
        holdOwnRatio.push_back((h.PressToDoneMs - h.LetGoMs) / h.MoveMs);
        holdStart.push_back(h.PressToStartMs);
        holdLate.push_back(h.LetGoMs);

        AppState.ActiveWizard.store(0);
        for (int i = 0; i < 2; ++i) {
            if (i == 0) {
                PumpUntil([] { return !SimHead().Moving; }, 5000, "the head standing");
                Sim("set head 3.0");
            }
            HomingResult r = Homing(homingNames[i]);
            homeWall[i].push_back(r.WallMs);
            homeMotion[i].push_back(r.MotionMs);
            homeRatio[i].push_back(r.WallMs / r.MotionMs);
            homeMoves[i].push_back(r.Moves);
        }
    }
    ClearRequest();
    CloseCommPort(1);

    printf("motion service against the simulated drive, %d round%s, simulator pacing 19200 baud\n\n", rounds,
           rounds == 1 ? "" : "s");
    printf("1. release to SSTP: the SSTP request's time minus the mark's, in the simulator's clock; let go\n"
           "   (or the slide moved) once the head is under way, the rounds spread over one tick\n");
    printf("%-30s %10s %10s %12s %10s\n", "case", "median ms", "max ms", "median/goal", "max/goal");
    for (const ReleaseCase& c : releases)
        printf("%-30s %10.1f %10.1f %12.3f %10.3f\n", c.Name, Median(c.Ms), Max(c.Ms), Median(c.Ms) / kReleaseGoalMs,
               Max(c.Ms) / kReleaseGoalMs);
    printf("goal: at most %.0f ms (two 100 ms ticks): both ratios <= 1.000\n\n", kReleaseGoalMs);

    printf("2. HomeReflowHead: wall time against the motion its moves need (each move's start to its end\n"
           "   or stop, in the simulator's clock)\n");
    printf("%-14s %8s %13s %15s %13s %10s\n", "from", "moves", "median wall s", "median motion s", "median ratio",
           "max ratio");
    for (int i = 0; i < 2; ++i)
        printf("%-14s %8.0f %13.3f %15.3f %13.2f %10.2f\n", homingNames[i], Median(homeMoves[i]),
               Median(homeWall[i]) / 1000.0, Median(homeMotion[i]) / 1000.0, Median(homeRatio[i]), Max(homeRatio[i]));
    printf("\n");

    printf("3. hold to move: code 1 to %.1f in, held to the move's end and let go; press to MsgMotionDone\n"
           "   against the move's own time (its start to its end, in the simulator's clock); press and let-go\n"
           "   spread over one tick. Without let-go: less the time from the move's end to the let-go\n",
           kHeldMils / 1000.0);
    printf("%-8s %13s %9s %8s %21s %15s %14s\n", "", "press-done ms", "move ms", "ratio", "ratio without let-go",
           "press-start ms", "end-let-go ms");
    printf("%-8s %13.1f %9.1f %8.3f %21.3f %15.1f %14.1f\n", "median", Median(holdDone), Median(holdMove),
           Median(holdRatio), Median(holdOwnRatio), Median(holdStart), Median(holdLate));
    printf("%-8s %13.1f %9.1f %8.3f %21.3f %15.1f %14.1f\n", "max", Max(holdDone), Max(holdMove), Max(holdRatio),
           Max(holdOwnRatio), Max(holdStart), Max(holdLate));
    fflush(stdout);
    return 0;
}
