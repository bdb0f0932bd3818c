// The motion service's worker threads: the action thread that moves the head while the
// station's Action buttons are held, the 100 ms tick that paces it and serves the link, and
// the poll of the station's Next button.
#include "process/motion_service.h"

#include <cstdio>

#include "link/devices.h"
#include "link/io_codec.h"
#include "link/link.h"
#include "process/run_window.h"

namespace {

constexpr u32 kTickMs = 100;
constexpr u32 kNextPollMs = 50;
constexpr u32 kReplyLookMs = 2;
constexpr u32 kStepPauseMs = 200;
constexpr f32 kSlowSpeed = 0.15f;
constexpr f32 kNormalSpeed = 1.5f;
constexpr f32 kFineTravel = 2.25f;

// Input numbers, as indexes into the 13 read at once.
enum : int {
    InHome = 0,
    InEndOfTravel = 1,
    InCameraHome = 3,
    InSafety = 4,
    InUp = 8,
    InDown = 9,
};

// The digital-input wait that WaitForDigitalInput hands over: one look per tick, the
// remaining time counted down in InputWaitResult.
void ServeInputWait() {
    u32 input = LinkState.InputWaitInput.load();
    if (input == 0) return;
    u32 value = 0;
    u32 r = ReadDigitalInput(static_cast<i32>(input), &value);
    u32 result;
    if (r != LinkOk) {
        result = r;
    } else if (value == LinkState.InputWaitExpected.load()) {
        result = LinkOk;
    } else if (LinkState.InputWaitResult.load() > kTickMs) {
        LinkState.InputWaitResult.store(LinkState.InputWaitResult.load() - kTickMs);
        return;
    } else {
        result = LinkDigitalTimeOut;
    }
    LinkState.InputWaitResult.store(result);
    LinkState.InputWaitInput.store(0);
    SetEvent(LinkState.InputWaitEvent);
}

void DebugTime(const char* format, u32* last) {
    u32 now = GetTickCount();
    char line[96];
    snprintf(line, sizeof line, format, now - AppState.StartupTick, now - *last);
    *last = now;
    OutputDebugStringA(line);
}

// The action thread's own state.
u32 MoveUnderWay;
u32 MoveDown;          // the move under way goes down, away from home, to MoveEnd
f32 MoveEnd;
u32 MoveStart;
u32 SlewDirection;
u32 MoveSerial;        // the request that started the move under way
u32 SlowMoveUnderWay;  // the move under way runs at the slow speed
std::atomic<u32> ServedSerial;

// A jog step (codes 5 to 8, 10, 11): the drive takes it at once and it runs on, so the next
// step, the normal speed and the pause after it wait for its end over the following ticks
// instead of holding the thread; the safety switch and a release are served meanwhile.
struct JogStep {
    u32 UnderWay;
    u32 Serial;       // the request that made it
    u32 MadeFor;      // the request whose one step (codes 5 to 8) has been made
    MoveWatch Move;
    u32 Down;         // a step down, away from home
    u32 Slow;         // made at the slow speed: the normal speed follows its end
    u32 PauseUntil;   // no new step before this tick count
};
JogStep Jog;

// After the safety switch opened: the head goes home only once the switch reads closed again,
// and no request moves it until it is there.
enum : u32 { ReturnNone = 0, ReturnAwaitSwitch = 1, ReturnUnderWay = 2 };
u32 SafetyReturn;
MoveWatch SafetyReturnMove;

// The head has been stopped: nothing is under way any more, and a move or step made at the
// slow speed (or a code that moves slowly, when asked) leaves the normal speed behind it.
void ForgetMotion(bool normalSpeed) {
    if (normalSpeed || SlowMoveUnderWay || Jog.Slow) SetStepperSpeed(kNormalSpeed);
    SlowMoveUnderWay = 0;
    Jog.UnderWay = 0;
    Jog.Slow = 0;
    MoveUnderWay = 0;
    SlewDirection = 0;
}

// One pass of a request: its code, target and requester as read at the start of the tick.
struct Pass {
    u32 Code;
    u32 Serial;
    f32 Target;
    HWND Requester;
    u32 In[kDigitalInputCount];
    bool Ended;   // the request was ended on this tick; nothing more is done for it
    bool Fresh;   // In holds this tick's inputs
};

void Done(const Pass& p, u32 result, u32 finished) {
    if (p.Requester) SendMessageA(p.Requester, MsgMotionDone, result, finished);
}

// The request is over: cleared only while it is still the current one, so that a request that
// replaced it meanwhile lives on.
void ClearRequest(Pass& p) {
    u32 code = p.Code;
    if (RunWizardState.MotionRequestSerial.load() == p.Serial)
        RunWizardState.MotionRequestCode.compare_exchange_strong(code, 0);
    p.Ended = true;
}

void ChangeCode(Pass& p, u32 to) {
    u32 code = p.Code;
    if (RunWizardState.MotionRequestSerial.load() == p.Serial &&
        RunWizardState.MotionRequestCode.compare_exchange_strong(code, to))
        p.Code = to;
}

u32 FinishedFlag(u32 code) {
    switch (code) {
    case 2: case 5: case 6: case 7: case 8: case 10: case 11: return 0;
    default: return 1;
    }
}

bool Read(Pass& p) {
    u32 r = ReadDigitalInput(0, p.In);
    p.Fresh = r == LinkOk;
    if (r == LinkOk) return true;
    Done(p, r, FinishedFlag(p.Code));
    p.Ended = true;
    return false;
}

bool Held(const Pass& p) { return p.In[InUp] == 1 || p.In[InDown] == 1; }

f32 WithinTravel(f32 h) {
    if (!(h > 0.0f)) return 0.0f;
    return h > kHeadTravel ? kHeadTravel : h;
}

// A move to height would go down while the end-of-travel switch says the head is at the end.
bool DownPastEndOfTravel(const Pass& p, f32 height) {
    return WithinTravel(height) > LinkState.HeadPosition && p.In[InEndOfTravel] == 0;
}

void Start(Pass& p, f32 height) {
    const f32 to = WithinTravel(height);
    const u32 down = to > LinkState.HeadPosition ? 1 : 0;
    u32 r = MoveReflowHead(3, to);
    if (r != LinkOk) Done(p, r, 1);
    MoveUnderWay = 1;
    MoveDown = down;
    MoveEnd = to;
    MoveSerial = p.Serial;
    MoveStart = GetTickCount();
}

void Stop(const Pass& p, u32 finished) {
    u32 r = MoveReflowHead(4, 0.0f);
    if (r != LinkOk) Done(p, r, finished);
}

bool Speed(Pass& p, f32 speed) {
    u32 r = SetStepperSpeed(speed);
    if (r == LinkOk) return true;
    Done(p, r, 0);
    p.Ended = true;
    return false;
}

// A request replaced while its move was stopped is not reported finished: its requester has
// moved on to the request that replaced it, and would take the news for that one's.
void Finish(Pass& p) {
    bool current = RunWizardState.MotionRequestSerial.load() == p.Serial;
    ClearRequest(p);
    if (current) Done(p, 0, 1);
}

// The head safety switch open: the head stops and the request ends. A switch that cuts the
// motor leaves the head where it stood, so the position is read back by the stop, and the
// way home waits for the switch to close (ServeSafetyReturn). Checked before anything moves on
// a tick, and again with the latest inputs after, also when the request ended on this tick.
bool SafetyTripped(Pass& p) {
    if (!p.Fresh || p.In[InSafety] != 0) return false;
    u32 lParam = p.Code == 2 ? 0 : 1;
    Stop(p, 0);
    ForgetMotion(p.Code == 3 || p.Code == 4 || p.Code == 14);
    SafetyReturn = ReturnAwaitSwitch;
    ClearRequest(p);
    Done(p, LinkSafetyOpen, lParam);
    return true;
}

// The way home after the safety switch opened, one look a tick. True while it is not over,
// so that no request moves the head meanwhile.
bool ServeSafetyReturn(Pass& p) {
    if (SafetyReturn == ReturnNone || !p.Fresh) return SafetyReturn != ReturnNone;
    if (p.In[InSafety] == 0) {
        if (SafetyReturn == ReturnUnderWay) Stop(p, 0);
        SafetyReturn = ReturnAwaitSwitch;
        return true;
    }
    if (SafetyReturn == ReturnAwaitSwitch) {
        const f32 from = LinkState.HeadPosition;
        u32 r = MoveReflowHead(3, 0.0f);
        if (r != LinkOk) {
            Done(p, r, 0);
            return true;
        }
        SafetyReturn = ReturnUnderWay;
        WatchMove(&SafetyReturnMove, 0.0f, from);
        return true;
    }
    f32 at = 0.0f;
    switch (LookAtMove(SafetyReturnMove, &at)) {
    case MoveArrived:
        SafetyReturn = ReturnNone;
        return false;
    case MoveLate:
        // Not home: the drive's own position stands, and the operator brings it home.
        LinkState.HeadPosition = at;
        SafetyReturn = ReturnNone;
        Done(p, LinkStepperMoveFailed, 0);
        return false;
    default:
        return true;
    }
}

void StopOnRelease(Pass& p, bool normalSpeed) {
    Stop(p, 1);
    MoveUnderWay = 0;
    if (normalSpeed) {
        SlowMoveUnderWay = 0;
        if (!Speed(p, kNormalSpeed)) return;
    }
    if (IsReflowHeadAt(p.Target)) Finish(p);
    Read(p);
}

// Codes 1, 9, 12, 13: hold to move to the target.
void HoldToTarget(Pass& p) {
    bool interlock = p.Code == 12 || p.Code == 13;
    bool byTime = p.Code == 9 || p.Code == 12;
    bool held = Held(p);
    bool slideAway = interlock && p.In[InCameraHome] == 1;
    if (held && !MoveUnderWay && !slideAway && !DownPastEndOfTravel(p, p.Target)) {
        Start(p, p.Target);
    } else if (MoveUnderWay && (!held || slideAway)) {
        StopOnRelease(p, false);
    } else if (byTime && held && MoveUnderWay && GetTickCount() - MoveStart > LinkState.MoveTimeEstimate) {
        MoveReflowHead(4, 0.0f);
        MoveUnderWay = 0;
        Finish(p);
    }
}

// Codes 3, 4, 14: coarse moves at the slow speed, up to home or down to the code's limit.
void Coarse(Pass& p, f32 downTarget) {
    bool held = Held(p);
    if (p.In[InUp] == 1 && !MoveUnderWay) {
        if (!Speed(p, kSlowSpeed)) return;
        SlowMoveUnderWay = 1;
        Start(p, 0.0f);
    } else if (p.In[InDown] == 1 && !MoveUnderWay && (p.Code != 4 || LinkState.HeadPosition < 7.06f) &&
               !DownPastEndOfTravel(p, downTarget)) {
        if (!Speed(p, kSlowSpeed)) return;
        SlowMoveUnderWay = 1;
        Start(p, downTarget);
    } else if (!held && MoveUnderWay) {
        StopOnRelease(p, true);
    }
}

void Manual(Pass& p) {
    bool slideHome = p.In[InCameraHome] == 0;
    if (p.In[InUp] == 1 && !MoveUnderWay && slideHome) {
        Start(p, 0.0f);
    } else if (p.In[InDown] == 1 && !MoveUnderWay && slideHome && !DownPastEndOfTravel(p, 6.5f)) {
        Start(p, 6.5f);
    } else if (MoveUnderWay && (!Held(p) || !slideHome)) {
        Stop(p, 1);
        MoveUnderWay = 0;
        Read(p);
    }
}

void Slew(Pass& p) {
    bool held = Held(p);
    u32 r = LinkOk;
    if (p.In[InUp] == 1 && SlewDirection == 0 && p.In[InHome] == 1) {
        SlewDirection = 1;
        MoveSerial = p.Serial;
        r = MoveReflowHead(5, kSlowSpeed);
    } else if (p.In[InDown] == 1 && SlewDirection == 0 && p.In[InEndOfTravel] == 1) {
        SlewDirection = 2;
        MoveSerial = p.Serial;
        r = MoveReflowHead(6, kSlowSpeed);
    } else if ((!held && SlewDirection != 0) || (SlewDirection == 1 && p.In[InHome] == 0) ||
               (SlewDirection == 2 && p.In[InEndOfTravel] == 0)) {
        SlewDirection = 0;
        Stop(p, 0);
    }
    if (r != LinkOk) Done(p, r, 0);
}

u32 JogDistanceMils(const Pass& p) {
    return p.Requester ? static_cast<u32>(SendMessageA(p.Requester, MsgGetJogDistance, 0, 0)) : 0;
}

// A jog step by d (mode 0 up, 1 down), at the slow speed when asked; its end is waited for by
// JogStepBusy on the following ticks.
void StartStep(Pass& p, u32 mode, f32 d, bool slow) {
    if (slow && !Speed(p, kSlowSpeed)) return;
    const f32 from = LinkState.HeadPosition;
    u32 r = MoveReflowHead(mode, d);
    Jog.MadeFor = p.Serial;
    if (r != LinkOk) {
        Done(p, r, 0);
        if (slow) Speed(p, kNormalSpeed);
        Jog.PauseUntil = GetTickCount() + kStepPauseMs;
        return;
    }
    Jog.UnderWay = 1;
    Jog.Serial = p.Serial;
    WatchMove(&Jog.Move, LinkState.HeadPosition, LinkState.HeadPosition - from);
    Jog.Down = mode == 1 ? 1 : 0;
    Jog.Slow = slow ? 1 : 0;
}

// True while the last step still runs or its pause lasts. Once the time it needs has passed,
// the drive's counter tells whether it has ended; then the normal speed comes back and the
// pause after the step begins.
bool JogStepBusy(Pass& p) {
    if (!Jog.UnderWay) return static_cast<i32>(GetTickCount() - Jog.PauseUntil) < 0;
    u32 look = LookAtMove(Jog.Move, nullptr);
    if (look == MoveRunning || look == MoveLinkLost) return true;
    if (look == MoveLate) Done(p, LinkStepperMoveFailed, 0);
    Jog.UnderWay = 0;
    if (Jog.Slow) {
        Jog.Slow = 0;
        Speed(p, kNormalSpeed);
    }
    Jog.PauseUntil = GetTickCount() + kStepPauseMs;
    return true;
}

// Codes 10 and 11: a jog step on every tick while a button is held, each after the one before
// has ended and paused.
void Fine(Pass& p, bool slow) {
    if (JogStepBusy(p)) return;
    if (p.In[InUp] == 1 && p.In[InHome] == 1) {
        StartStep(p, 0, JogDistanceMils(p) / 1000.0f, slow);
    } else if (p.In[InDown] == 1 && p.In[InEndOfTravel] == 1) {
        f32 d = JogDistanceMils(p) / 1000.0f;
        if (slow || LinkState.HeadPosition + d < kFineTravel) StartStep(p, 1, d, slow);
    }
}

// Codes 5 to 8: one step by the target, then, once it has ended and paused, the matching jog
// request.
void OneStep(Pass& p) {
    bool slow = p.Code == 5 || p.Code == 7;
    bool up = p.Code == 5 || p.Code == 6;
    f32 limit = slow ? kHeadTravel : kFineTravel;
    if (JogStepBusy(p)) return;
    if (Jog.MadeFor != p.Serial &&
        (up ? p.In[InHome] == 1 : (p.In[InEndOfTravel] == 1 && LinkState.HeadPosition + p.Target < limit))) {
        StartStep(p, up ? 0 : 1, p.Target, slow);
        if (p.Ended || JogStepBusy(p)) return;
    }
    if (p.Ended) return;
    ChangeCode(p, slow ? 10 : 11);
    if (slow) Read(p);
}

void RunHandler(Pass& p) {
    switch (p.Code) {
    case 1: case 9: case 12: case 13: HoldToTarget(p); break;
    case 2: Slew(p); break;
    case 3: Coarse(p, kFineTravel); break;
    case 4: Coarse(p, 7.06f); break;
    case 14: Coarse(p, kHeadTravel); break;
    case 15: Manual(p); break;
    case 10: Fine(p, true); break;
    case 11: Fine(p, false); break;
    case 5: case 6: case 7: case 8: OneStep(p); break;
    default: break;
    }
}

bool IsJogCode(u32 code) { return (code >= 5 && code <= 8) || code == 10 || code == 11; }

// A move or slew whose request was cleared or replaced is stopped: no move may go on without
// the request that owns it, and the position is read back from the drive. A jog step is made
// whole when the next jog request comes before it has ended (two quick presses of Down are two
// steps), and stopped only when the jogging itself is over.
void StopOrphanedMove(u32 code, u32 serial) {
    bool move = (MoveUnderWay || SlewDirection) && (code == 0 || serial != MoveSerial);
    bool step = Jog.UnderWay && (code == 0 || (serial != Jog.Serial && !IsJogCode(code)));
    if (!move && !step) return;
    MoveReflowHead(4, 0.0f);
    ForgetMotion(false);
}

// The end-of-travel switch closed under a move or step down: unless the drive's count stands at
// the move's end (a move to the end of the travel ends where the switch closes), the head stops
// where it is. The move was computed from the count of where the head stood, and the switch says
// it is at the end whatever that count said. The request goes on; no move down starts while the
// switch reads so. A slew down stops on the switch by itself.
bool StoppedAtEndOfTravel(Pass& p) {
    if (!p.Fresh || p.In[InEndOfTravel] != 0) return false;
    const bool move = MoveUnderWay && MoveDown, step = Jog.UnderWay && Jog.Down;
    if (!move && !step) return false;
    f32 at = 0.0f;
    if (ReadStepperPosition(&at) != LinkOk) return true;   // reported; the link is lost
    if (CountAtHeight(at, move ? MoveEnd : Jog.Move.Target)) {
        MoveDown = 0;
        Jog.Down = 0;
        return false;
    }
    Stop(p, FinishedFlag(p.Code));
    ForgetMotion(false);
    return true;
}

void ActionPass() {
    Pass p = {};
    p.Serial = RunWizardState.MotionRequestSerial.load();
    p.Code = RunWizardState.MotionRequestCode.load();
    p.Target = RunWizardState.MotionTarget.load();
    p.Requester = RunWizardState.MotionRequester.load();
    ServedSerial.store(p.Serial);
    StopOrphanedMove(p.Code, p.Serial);
    if (p.Code == 0 || p.Code > 15) {
        // The way home after a safety stop goes on without a request to report to.
        if (SafetyReturn != ReturnNone) {
            p.Requester = NULL;
            p.Fresh = ReadDigitalInput(0, p.In) == LinkOk;
            ServeSafetyReturn(p);
        }
        return;
    }
    if (AppState.RunControl.load() == 2) {
        u32 r = LinkOk;
        if (MoveUnderWay || SlewDirection || Jog.UnderWay) r = MoveReflowHead(4, 0.0f);
        ForgetMotion(false);
        if (p.Code == 1 || p.Code == 2 || p.Code == 9 || p.Code == 12 || p.Code == 13) Done(p, r, 1);
        ClearRequest(p);
        return;
    }
    if (!Read(p)) return;
    if (SafetyTripped(p)) return;
    if (ServeSafetyReturn(p)) return;
    if (StoppedAtEndOfTravel(p)) return;
    RunHandler(p);
    SafetyTripped(p);
}

}  // namespace

void ClearServedMotionRequest() {
    if (RunWizardState.MotionRequestSerial.load() == ServedSerial.load()) RunWizardState.MotionRequestCode.store(0);
}

DWORD WINAPI ActionThread(LPVOID) {
    u32 last = GetTickCount();
    while (RunWizardState.ThreadsRunning.load()) {
        DebugTime("Action1 - Time %u  Pause %u\n", &last);
        WaitForSingleObject(RunWizardState.TickEvent, INFINITE);
        if (!RunWizardState.ThreadsRunning.load()) break;
        ActionPass();
        DebugTime("Action2 - Time %u  Pause %u\n", &last);
    }
    return 0;
}

DWORD WINAPI TickThread(LPVOID) {
    u32 nextTick = GetTickCount();
    while (RunWizardState.ThreadsRunning.load()) {
        u32 now = GetTickCount();
        if (static_cast<i32>(now - nextTick) >= 0) {
            SetEvent(RunWizardState.TickEvent);
            ServeInputWait();
            if (LinkState.StepperReplyPending.load()) PollStepperReply();
            nextTick += kTickMs;
            // Behind by more than a tick (a long exchange): the pace restarts from now.
            if (static_cast<i32>(GetTickCount() - nextTick) >= static_cast<i32>(kTickMs)) nextTick = GetTickCount() + kTickMs;
        } else if (LinkState.StepperReplyPending.load() && StepperReplyDue(AppState.ActiveWizard.load() != 0)) {
            // The drive answers a line as it takes it: while a wizard moves the head, one look
            // right after a line is sent, so a stop or a position read does not wait most of a
            // tick for its reply. The start-up homing keeps the tick's pace for its lines (the
            // camera's start-up wait after it counts on the time the homing takes); only its
            // waits for a step's end look at once.
            PollStepperReply();
        }
        // Asleep until the next tick, unless a line asks for its early look: that look comes
        // a few milliseconds after the line, as the drive needs to take it.
        const i32 left = static_cast<i32>(nextTick - GetTickCount());
        if (left > 0 && WaitForTickOrReplyLook(static_cast<u32>(left))) Sleep(kReplyLookMs);
    }
    return 0;
}

DWORD WINAPI HWEnterThread(LPVOID) {
    u32 last = GetTickCount();
    u32 lastNextButton = 1;
    while (RunWizardState.ThreadsRunning.load()) {
        DebugTime("HWEnter1 - Time %u  Pause %u\n", &last);
        if (AppState.ActiveWizard > 0) {
            u32 value = 0;
            if (ReadDigitalInput(12, &value) == LinkOk) {
                if (value == 1 && lastNextButton == 0 && AppWindows.MainWindowHandle)
                    SendMessageA(AppWindows.MainWindowHandle, WM_KEYDOWN, VK_RETURN, 0);
                lastNextButton = value;
            }
        }
        DebugTime("HWEnter2 - Time %u  Pause %u\n", &last);
        Sleep(kNextPollMs);
    }
    return 0;
}
