// The reflow-head stepper: its text lines through the controller and the reply hand-off to
// the tick thread, drive set-up, speed, moves, position read-back and homing.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "link/devices.h"
#include "link/io_codec.h"
#include "link/link.h"

u8 StepperReplyBuffer[100];

namespace {

constexpr f32 kSlewHomeSpeed = 1.2f;
constexpr u32 kSlewHomeLimitMs = 90000;
constexpr f32 kCoarseStep = 0.005f;
constexpr f32 kFineStep = 1.0f / 2048.0f;
constexpr f32 kSlowestSpeed = 0.15f;
// Time beyond what a move needs before it counts as not arriving: a slow or busy link, a
// drive that ramps differently.
constexpr u32 kArrivalMarginMs = 2000;
// A little beyond a stop's run-out or a short move, so the first look usually finds it ended.
constexpr u32 kRunOutMarginMs = 10;
// How often a move down that is waited for looks at the end-of-travel switch.
constexpr u32 kEndOfTravelLookMs = 100;

// A line waits for its reply: the tick thread takes one look soon after it is sent, besides
// its own 100 ms, since the drive answers as soon as it takes a line. Lines look early only
// while a wizard is open (the start-up keeps the tick's pace); the position reads that wait for
// a move's end always do, since every step of a homing waits on one.
enum : u32 { LookAtTick = 0, LookInWizard = 1, LookAtOnce = 2 };
std::atomic<u32> gReplyLook;

// Set when a line asks for that early look: the tick thread sleeps on it between its ticks
// instead of looking at the clock every few milliseconds.
HANDLE ReplyLookEvent() {
    static HANDLE event = CreateEventA(NULL, FALSE, FALSE, NULL);
    return event;
}

// Waits for the tick thread to store the drive's next reply; 0 when boundMs pass first. The
// waiting thread may own the main window (the start-up homing runs on it), and a report the
// tick thread raises meanwhile sends to that window: serve those sends while waiting. The
// bound is a guard against a lost drive, timed by the system clock, not the program's.
u32 WaitStepperReply(u32 boundMs) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= boundMs) return 0;
        DWORD r = MsgWaitForMultipleObjects(1, &LinkState.StepperReplyEvent, FALSE, boundMs - elapsed,
                                            QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0) return 1;
        if (r == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        if (r == WAIT_FAILED) Sleep(10);
    }
}

// Hands the wait for the next reply to the tick thread. 1 with a reply in StepperReplyBuffer;
// 101 when the link failed meanwhile or the window that runs the tick thread went away (a
// wake without a reply); 0 after reporting a drive that did not answer within boundMs.
u32 AwaitStepperReply(u32 boundMs, u32 look) {
    // One line is outstanding at a time: a wake left from before belongs to no reply of this one.
    ResetEvent(LinkState.StepperReplyEvent);
    gReplyLook.store(look);
    LinkState.StepperReplyPending.store(1);
    if (look != LookAtTick) SetEvent(ReplyLookEvent());
    u32 woken = WaitStepperReply(boundMs);
    if (AppState.FatalError.load()) return LinkLostController;
    if (!woken) {
        LinkState.StepperReplyPending.store(0);
        ReportError(2, 16);
        return 0;
    }
    if (LinkState.StepperReplyPending.load()) return LinkLostController;
    return 1;
}

// One stepper line is outstanding at a time: the reply hand-off has a single pending flag and
// buffer, so a second line waits until the first has its reply. Held across both replies of
// a position read. The wait serves sent messages, as the reply wait does, because the holder
// may be waiting on a report that sends to this thread's window.
HANDLE StepperLineLock() {
    static HANDLE lock = CreateMutexA(NULL, FALSE, NULL);
    return lock;
}

class StepperLine {
public:
    StepperLine() : held_(false) {
        HANDLE lock = StepperLineLock();
        if (!lock) return;
        for (;;) {
            DWORD r = MsgWaitForMultipleObjects(1, &lock, FALSE, INFINITE, QS_SENDMESSAGE);
            if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) {
                held_ = true;
                return;
            }
            if (r == WAIT_OBJECT_0 + 1) {
                MSG msg;
                PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
                continue;
            }
            return;
        }
    }
    ~StepperLine() {
        if (held_) ReleaseMutex(StepperLineLock());
    }
    StepperLine(const StepperLine&) = delete;
    StepperLine& operator=(const StepperLine&) = delete;

private:
    bool held_;
};

u32 AckFailureCode(u32 result) {
    switch (result) {
        case ReplyRefusedEB: return 42;
        case ReplyRefused: return 43;
        case ReplyTimedOut: return 41;
        case ReplyUnrecognised: return 40;
        default: return 17;  // the acknowledgement's check byte
    }
}

// Reads the home switch (input 1) and the end-of-travel switch (input 2) in one exchange.
u32 ReadHeadSwitches(u32* home, u32* endOfTravel) {
    u32 inputs[kDigitalInputCount];
    u32 r = ReadDigitalInput(0, inputs);
    if (r != LinkOk) return r;
    *home = inputs[0];
    *endOfTravel = inputs[1];
    return LinkOk;
}

// Waits ms, serving sent messages meanwhile, as the reply wait does.
void PauseServingSends(u32 ms) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        DWORD r = MsgWaitForMultipleObjects(0, NULL, FALSE, ms - elapsed, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0) {
            MSG msg;
            PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        } else if (r == WAIT_FAILED) {
            Sleep(ms - elapsed);
            return;
        }
    }
}

// A relative move of `step` (negative up) from `*counter`, waited for until the drive's counter
// stands at its end. The counter moves on by the step. 1, or 0 after a report.
u32 StepAndWait(f32 step, f32* counter) {
    char line[48];
    snprintf(line, sizeof line, "MOVR %c%f", step > 0.0f ? '+' : '-', step > 0.0f ? step : -step);
    if (!InnerExchangeOk(SendStepperCommand(line))) return 0;
    *counter += step;
    u32 r = WaitForHeadAt(*counter, step);
    if (r == LinkStepperMoveFailed) ReportError(5, 1);
    return r == LinkOk ? 1 : 0;
}

// Steps the head (direction 0 up, else down) while input 1 reads `whileHome`, each step waited
// for before the switch is read again. Neither a switch stuck open or closed nor a lost drive
// may drive the head on without end: no more steps than the head's travel holds, and never
// down past the end-of-travel switch. 1 when the switch changed, 0 after a failure.
u32 StepWhileHomeReads(u32 direction, f32 step, u32 whileHome, f32* counter) {
    const u32 maxSteps = static_cast<u32>(kHeadTravel / step) + 1;
    u32 home = 0, eot = 1;
    if (ReadHeadSwitches(&home, &eot) != LinkOk) return 0;
    for (u32 steps = 0; home == whileHome; ++steps) {
        if (steps >= maxSteps || (direction && eot == 0)) {
            ReportError(5, 1);
            return 0;
        }
        if (!StepAndWait(direction ? step : -step, counter)) return 0;
        if (ReadHeadSwitches(&home, &eot) != LinkOk) return 0;
    }
    return 1;
}

// The end of both homings: down off the switch, up in fine steps to just where it closes,
// back up 0.05 in (after pauseMs) and call that 0.0, then read the drive's own position. The
// steps are counted from the drive's counter as it stands.
u32 FinishHoming(u32 pauseMs) {
    f32 counter = 0.0f;
    if (ReadStepperPosition(&counter) != LinkOk) return 0;
    if (!StepWhileHomeReads(1, kCoarseStep, 0, &counter)) return 0;
    if (!StepWhileHomeReads(0, kFineStep, 1, &counter)) return 0;
    if (pauseMs) PauseServingSends(pauseMs);
    // The new zero is declared only once the head stands there.
    if (!StepAndWait(-0.05f, &counter)) return 0;
    if (!InnerExchangeOk(SendStepperCommand("POS=0.0"))) return 0;
    LinkState.DriveCountsFromHome.store(1);
    return MoveReflowHead(4, 0.0f) == 0 ? 1 : 0;
}

u32 SendSpeedLine(const char* name, f32 value) {
    char line[48];
    snprintf(line, sizeof line, "%s%f", name, value);
    return SendStepperCommand(line);
}

}  // namespace

u32 ReadMessageStatus(u8* flags) {
    u8 reply[kReplyBufferSize];
    u32 r = InnerExchange(14, nullptr, 0, reply, 1, 18);
    if (InnerExchangeOk(r)) *flags = reply[2];
    return r;
}

u32 ReadStepperReply() { return InnerExchange(16, nullptr, 0, StepperReplyBuffer, 0, 19); }

u32 StepperReplyDue(u32 wizardOpen) {
    u32 look = gReplyLook.load();
    if (look == LookAtTick || (look == LookInWizard && !wizardOpen)) return 0;
    return gReplyLook.exchange(LookAtTick) != LookAtTick ? 1 : 0;
}

u32 WaitForTickOrReplyLook(u32 ms) {
    HANDLE event = ReplyLookEvent();
    if (event) return WaitForSingleObject(event, ms) == WAIT_OBJECT_0 ? 1 : 0;
    // Without the event the thread looks at the clock as often as an early look needs.
    Sleep(ms < 2 ? ms : 2);
    return 1;
}

u32 PollStepperReply() {
    u8 flags = 0;
    if (!InnerExchangeOk(ReadMessageStatus(&flags))) {
        // The waiting thread would otherwise wait out its bound on a link already closed.
        if (AppState.FatalError.load()) {
            LinkState.StepperReplyPending.store(0);
            SetEvent(LinkState.StepperReplyEvent);
        }
        return 1;
    }
    if (!(flags & 0x01)) return 0;
    LinkState.StepperReplyPending.store(0);
    u32 r = ReadStepperReply();
    if (InnerExchangeOk(r) || AppState.FatalError.load()) SetEvent(LinkState.StepperReplyEvent);
    return 0;
}

namespace {

u32 SendLine(const char* line, u32 look) {
    u8 payload[255];
    size_t length = strlen(line);
    if (length > sizeof payload - 1) length = sizeof payload - 1;
    memcpy(payload, line, length);
    payload[length] = 13;

    StepperLine turn;
    if (!LinkBegin()) return LinkLostController;
    u8 ack[kReplyBufferSize];
    u32 result = ExchangeOnce(11, payload, static_cast<u8>(length + 1), ack);
    LinkEnd();
    if (result != 0) {
        ReportError(2, AckFailureCode(result));
        return 0;
    }

    u32 r = AwaitStepperReply(kStepperReplyBoundMs, look);
    if (r != 1) return r;
    if (StepperEchoMatches(line, StepperReplyBuffer + 2, StepperReplyBuffer[1])) return 1;
    ReportError(2, 16);
    return 0;
}

u32 ReadPosition(f32* position, u32 look) {
    StepperLine turn;
    if (!InnerExchangeOk(SendLine("PRINT POS;", look))) return LinkLostController;
    // The drive's second reply carries the position.
    u32 r = AwaitStepperReply(kStepperReplyBoundMs, look);
    if (r != 1) return LinkLostController;
    // A reply without a number, or one that puts the head off its travel, is not where the
    // head stands: every move after it would be computed from it. The drive's reply is not
    // what the line asked for, as with an echo that does not match.
    f32 read = 0.0f;
    if (!ParseStepperPosition(StepperReplyBuffer + 2, StepperReplyBuffer[1], &read) ||
        (LinkState.DriveCountsFromHome.load() && !PositionWithinTravel(read))) {
        ReportError(2, 16);
        return LinkLostController;
    }
    *position = read;
    return LinkOk;
}

}  // namespace

u32 SendStepperCommand(const char* line) { return SendLine(line, LookInWizard); }

u32 InitStepper() {
    static const char* const kSetup[] = {"MUNIT = 51200/.5", "EUNIT= 2000/.25", "MRC = 60",
                                         "MAC = 60", "MHC = 20"};
    for (const char* line : kSetup)
        if (!InnerExchangeOk(SendStepperCommand(line))) return 0;
    if (!InnerExchangeOk(SendSpeedLine("VM=", 1.5f))) return 0;
    LinkState.StepperSpeed = 1.5f;
    if (!InnerExchangeOk(SendSpeedLine("ACCL=", 20.0f))) return 0;
    if (!InnerExchangeOk(SendSpeedLine("DECL=", 20.0f))) return 0;
    return 1;
}

u32 SetStepperSpeed(f32 speed) {
    if (!InnerExchangeOk(SendSpeedLine("VM=", speed))) return LinkStepperSpeedRefused;
    LinkState.StepperSpeed = speed;
    return LinkOk;
}

u32 EstimateMoveTime(f32 distance) { return EstimateMoveTimeMs(distance, LinkState.StepperSpeed); }

u32 MoveStepperRelative(u32 direction, f32 distance) {
    LinkState.MoveTimeEstimate = EstimateMoveTime(distance);
    char line[48];
    snprintf(line, sizeof line, "MOVR %c%f", direction ? '+' : '-', distance);
    return SendStepperCommand(line);
}

u32 MoveReflowHead(u32 mode, f32 value) {
    f32 position = LinkState.HeadPosition;
    char line[48];
    switch (mode) {
        case 0: {
            f32 d = value <= position ? value : position;
            if (!InnerExchangeOk(MoveStepperRelative(0, d))) return LinkStepperMoveFailed;
            LinkState.HeadPosition = position - d;
            return LinkOk;
        }
        case 1: {
            f32 d = position + value <= kHeadTravel ? value : kHeadTravel - position;
            if (!InnerExchangeOk(MoveStepperRelative(1, d))) return LinkStepperMoveFailed;
            LinkState.HeadPosition = position + d;
            return LinkOk;
        }
        case 2: {
            if (!InnerExchangeOk(MoveStepperRelative(0, position))) return LinkStepperMoveFailed;
            LinkState.HeadPosition = 0.0f;
            // The switch is read where the move ends, not where the drive took the line.
            u32 r = WaitForHeadAt(0.0f, -position);
            if (r == LinkStepperMoveFailed) {
                ReportError(5, 1);
                return r;
            }
            if (r != LinkOk) return r;
            u32 home = 1;
            r = ReadDigitalInput(1, &home);
            if (r != LinkOk) return r;
            if (home != 0) {
                ReportError(5, 1);
                return LinkStepperMoveFailed;
            }
            return LinkOk;
        }
        case 3: {
            f32 diff = position - value;
            u32 r = diff < 0.0f ? MoveStepperRelative(1, -diff) : MoveStepperRelative(0, diff);
            if (!InnerExchangeOk(r)) return LinkStepperMoveFailed;
            LinkState.HeadPosition = value;
            return LinkOk;
        }
        case 4: {
            if (!InnerExchangeOk(SendStepperCommand("SSTP"))) return LinkLostController;
            // The drive ramps down from at most its speed; the position is read once it stands.
            PauseServingSends(StepperRunOutMs(LinkState.StepperSpeed) + kRunOutMarginMs);
            f32 read = 0.0f;
            if (ReadStepperPosition(&read) != LinkOk) return LinkLostController;
            LinkState.HeadPosition = read;
            return LinkOk;
        }
        case 5:
        case 6:
            snprintf(line, sizeof line, "SLEW %c%f", mode == 5 ? '-' : '+', value);
            return InnerExchangeOk(SendStepperCommand(line)) ? LinkOk : LinkLostController;
        default:
            return LinkOk;
    }
}

u32 ReadStepperPosition(f32* position) { return ReadPosition(position, LookInWizard); }

u32 IsReflowHeadAt(f32 height) {
    return CountAtHeight(LinkState.HeadPosition, height) ? 1 : 0;
}

u32 HomeReflowHead() {
    // Until this homing declares a new zero the drive counts from wherever it stood.
    LinkState.DriveCountsFromHome.store(0);
    if (!InitStepper()) return 0;
    u32 home = 1;
    if (ReadDigitalInput(1, &home) != LinkOk) return 0;
    if (home != 0) {
        u32 start = TickNow();
        if (MoveReflowHead(5, kSlewHomeSpeed) != LinkOk) return 0;
        while (home != 0) {
            if (ReadDigitalInput(1, &home) != LinkOk) {
                MoveReflowHead(4, 0.0f);
                return 0;
            }
            if (home != 0 && TickDiff(TickNow(), start) > kSlewHomeLimitMs) {
                MoveReflowHead(4, 0.0f);
                ReportError(5, 1);
                return 0;
            }
        }
        if (MoveReflowHead(4, 0.0f) != LinkOk) return 0;
    }
    return FinishHoming(0);
}

u32 RehomeReflowHead() {
    f32 counter = 0.0f;
    if (ReadStepperPosition(&counter) != LinkOk) return 0;
    if (!StepAndWait(0.05f, &counter)) return 0;
    return FinishHoming(300);
}

void WatchMove(MoveWatch* watch, f32 target, f32 distance) {
    // Before the drive's set-up its speed is not known: the slowest the program sets.
    const f32 current = LinkState.StepperSpeed;
    const f32 speed = current > kSlowestSpeed ? current : kSlowestSpeed;
    watch->Target = target;
    watch->Start = GetTickCount();
    // No move of the head's travel takes longer than a minute, whatever a position read said.
    watch->NeedMs = std::min<u32>(StepperMoveMs(distance, speed), 60000);
}

namespace {

u32 LookAt(const MoveWatch& watch, u32 look, f32* position) {
    const u32 elapsed = GetTickCount() - watch.Start;
    if (elapsed < watch.NeedMs) return MoveRunning;
    f32 at = 0.0f;
    if (ReadPosition(&at, look) != LinkOk) return MoveLinkLost;
    if (position) *position = at;
    if (CountAtHeight(at, watch.Target)) return MoveArrived;
    return elapsed > 2 * watch.NeedMs + kArrivalMarginMs ? MoveLate : MoveRunning;
}

}  // namespace

u32 LookAtMove(const MoveWatch& watch, f32* position) { return LookAt(watch, LookInWizard, position); }

u32 WaitForHeadAt(f32 target, f32 distance) {
    MoveWatch watch;
    WatchMove(&watch, target, distance);
    if (distance > 0.0f) {
        // A move down stops where the end-of-travel switch closes, wherever the count put its
        // end: one look at the switch every tick while the move runs.
        for (;;) {
            const u32 elapsed = GetTickCount() - watch.Start;
            if (elapsed + kEndOfTravelLookMs >= watch.NeedMs) break;
            PauseServingSends(kEndOfTravelLookMs);
            u32 home = 1, eot = 1;
            if (ReadHeadSwitches(&home, &eot) != LinkOk) return LinkLostController;
            if (eot == 0) {
                MoveReflowHead(4, 0.0f);
                return LinkStepperMoveFailed;
            }
        }
    }
    const u32 elapsed = GetTickCount() - watch.Start;
    PauseServingSends((elapsed < watch.NeedMs ? watch.NeedMs - elapsed : 0) + kRunOutMarginMs);
    for (;;) {
        switch (LookAt(watch, LookAtOnce, nullptr)) {
        case MoveArrived: return LinkOk;
        case MoveLate: return LinkStepperMoveFailed;
        case MoveLinkLost: return LinkLostController;
        default: break;
        }
        PauseServingSends(kRunOutMarginMs);
    }
}
