// The reflow-head stepper: text lines through the controller, their replies fetched by the
// motion service's tick thread, moves, stops, homing and the head position.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "link/devices.h"
#include "link/link.h"

u8 StepperReplyBuffer[100];

namespace {

constexpr f32 kTravel = 7.8f;

// The home switch must open again within this distance below the point where the slew stopped
// on it, and close again within the distance stepped off plus this margin; a switch that does
// neither is stuck, and the head must not be driven on looking for it.
constexpr f32 kSwitchOffLimit = 0.5f;
constexpr f32 kSwitchBackMargin = 0.05f;
constexpr f32 kStepOff = 0.005f;
constexpr f32 kStepBack = 1.0f / 2048.0f;

// Waits for the reply that the tick thread hands over. A fatal error ends the wait at once; a
// drive that never answers ends it after kStepperReplyWaitMs with the stepper reply failure.
u32 AwaitStepperReply() {
    DWORD start = TickNow();
    for (;;) {
        if (WaitForSingleObject(LinkState.StepperReplyEvent, 100) == WAIT_OBJECT_0) return 1;
        if (AppState.FatalError.load()) return LinkLostController;
        if (TickDiff(TickNow(), start) > kStepperReplyWaitMs) {
            LinkState.StepperReplyPending = 0;
            ReportError(2, 19);
            return 0;
        }
    }
}

// Sets the pending flag for the next reply; a hand-over that came too late for an earlier
// wait must not be taken for this one.
void ExpectStepperReply() {
    if (LinkState.StepperReplyEvent) ResetEvent(LinkState.StepperReplyEvent);
    LinkState.StepperReplyPending = 1;
}

u32 SendFormatted(const char* prefix, f32 value) {
    char line[64];
    snprintf(line, sizeof line, "%s%f", prefix, static_cast<double>(value));
    return SendStepperCommand(line);
}

// Reads input 1, the head home switch (0 at home). False when the read failed.
bool ReadHomeSwitch(u32* value) {
    return ReadDigitalInput(1, value) == 0;
}

bool LineOk(u32 result) { return result == 1; }

// Steps down off the closed switch, then back up in 1/2048-inch steps until it closes again.
// False on a failed command or a switch that does not change within its distance (after (5,1)).
bool FindSwitchEdge() {
    u32 home = 0;
    if (!ReadHomeSwitch(&home)) return false;
    f32 steppedOff = 0.0f;
    while (home == 0) {
        if (steppedOff >= kSwitchOffLimit) {
            ReportError(5, 1);
            return false;
        }
        if (!LineOk(SendStepperCommand("MOVR +0.005000"))) return false;
        steppedOff += kStepOff;
        if (!ReadHomeSwitch(&home)) return false;
    }
    if (!ReadHomeSwitch(&home)) return false;
    f32 steppedBack = 0.0f;
    while (home == 1) {
        if (steppedBack >= steppedOff + kSwitchBackMargin) {
            ReportError(5, 1);
            return false;
        }
        if (!LineOk(SendStepperCommand("MOVR -0.000488"))) return false;
        steppedBack += kStepBack;
        if (!ReadHomeSwitch(&home)) return false;
    }
    return true;
}

}  // namespace

u32 SendStepperCommand(const char* line) {
    size_t length = strlen(line);
    if (length > 250) length = 250;
    u8 payload[256];
    memcpy(payload, line, length);
    payload[length] = '\r';
    if (!LinkBegin()) return LinkLostController;
    u8 reply[kReplyBufferSize];
    u32 r = ExchangeOnce(11, payload, static_cast<u8>(length + 1), reply, 0);
    LinkEnd();
    switch (r) {
    case 0: break;
    case ReplyRefusedEB: ReportError(2, 42); return 0;
    case ReplyRefused: ReportError(2, 43); return 0;
    case ReplyTimedOut: ReportError(2, 41); return 0;
    case ReplyUnrecognised: ReportError(2, 40); return 0;
    default: ReportError(2, 17); return 0;  // a complete acknowledgement that fails its check
    }
    ExpectStepperReply();
    u32 waited = AwaitStepperReply();
    if (waited != 1) return waited;
    if (AppState.FatalError.load()) return LinkLostController;
    size_t n = StepperReplyBuffer[1];
    if (n > sizeof StepperReplyBuffer - 3) n = sizeof StepperReplyBuffer - 3;
    if (StepperEchoMatches(line, StepperReplyBuffer + 2, n)) return 1;
    ReportError(2, 16);
    return 0;
}

u32 ReadMessageStatus(u8* flags) {
    u8 reply[kReplyBufferSize];
    u32 r = InnerExchange(14, nullptr, 0, reply, 1, 18);
    if (InnerExchangeOk(r)) *flags = reply[2];
    return r;
}

u32 ReadStepperReply() {
    return InnerExchange(16, nullptr, 0, StepperReplyBuffer, 0, 19);
}

u32 PollStepperReply() {
    u8 flags = 0;
    if (!InnerExchangeOk(ReadMessageStatus(&flags))) return 1;
    if (!(flags & 0x01)) return 0;
    LinkState.StepperReplyPending = 0;
    if (InnerExchangeOk(ReadStepperReply())) SetEvent(LinkState.StepperReplyEvent);
    return 0;
}

u32 InitStepper() {
    static const char* const kSetup[] = {"MUNIT = 51200/.5", "EUNIT= 2000/.25", "MRC = 60", "MAC = 60",
                                         "MHC = 20"};
    for (const char* line : kSetup)
        if (!LineOk(SendStepperCommand(line))) return 0;
    if (!LineOk(SendStepperCommand("VM=1.500000"))) return 0;
    LinkState.StepperSpeed = 1.5f;
    if (!LineOk(SendStepperCommand("ACCL=20.000000"))) return 0;
    if (!LineOk(SendStepperCommand("DECL=20.000000"))) return 0;
    return 1;
}

u32 SetStepperSpeed(f32 speed) {
    if (!LineOk(SendFormatted("VM=", speed))) return LinkStepperSpeedRefused;
    LinkState.StepperSpeed = speed;
    return LinkOk;
}

u32 EstimateMoveTime(f32 distance) {
    return EstimateMoveTimeMs(distance, LinkState.StepperSpeed);
}

u32 MoveStepperRelative(u32 direction, f32 distance) {
    LinkState.MoveTimeEstimate = EstimateMoveTime(distance);
    return SendFormatted(direction ? "MOVR +" : "MOVR -", distance);
}

u32 MoveReflowHead(u32 mode, f32 value) {
    f32& position = LinkState.HeadPosition;
    switch (mode) {
    case 0: {
        f32 d = value <= position ? value : position;
        if (!LineOk(MoveStepperRelative(0, d))) return LinkStepperMoveFailed;
        position = position - d;
        return LinkOk;
    }
    case 1: {
        f32 d = position + value <= kTravel ? value : kTravel - position;
        if (!LineOk(MoveStepperRelative(1, d))) return LinkStepperMoveFailed;
        position = position + d;
        return LinkOk;
    }
    case 2: {
        if (!LineOk(MoveStepperRelative(0, position))) return LinkStepperMoveFailed;
        position = 0.0f;
        u32 home = 1;
        u32 r = ReadDigitalInput(1, &home);
        if (r != 0) return r;
        if (home != 0) {
            ReportError(5, 1);
            return LinkStepperMoveFailed;
        }
        return LinkOk;
    }
    case 3: {
        f32 diff = position - value;
        u32 r = diff < 0 ? MoveStepperRelative(1, -diff) : MoveStepperRelative(0, diff);
        if (!LineOk(r)) return LinkStepperMoveFailed;
        position = value;
        return LinkOk;
    }
    case 4:
        if (!LineOk(SendStepperCommand("SSTP"))) return LinkLostController;
        return ReadStepperPosition(&position) == 0 ? LinkOk : LinkLostController;
    case 5:
        return LineOk(SendFormatted("SLEW -", value)) ? LinkOk : LinkLostController;
    case 6:
        return LineOk(SendFormatted("SLEW +", value)) ? LinkOk : LinkLostController;
    default:
        return LinkOk;
    }
}

u32 ReadStepperPosition(f32* position) {
    if (!LineOk(SendStepperCommand("PRINT POS;"))) return LinkLostController;
    // The drive's second reply carries the position.
    ExpectStepperReply();
    if (AwaitStepperReply() != 1) return LinkLostController;
    if (AppState.FatalError.load()) return LinkLostController;
    size_t n = StepperReplyBuffer[1];
    if (n > sizeof StepperReplyBuffer - 3) n = sizeof StepperReplyBuffer - 3;
    f32 value = 0.0f;
    // A reply without a number leaves the position where the program last had it.
    if (ParseStepperPosition(StepperReplyBuffer + 2, n, &value)) *position = value;
    return LinkOk;
}

u32 IsReflowHeadAt(f32 height) {
    f32 low = height - 0.002f;
    f32 high = height + 0.002f;
    return low <= LinkState.HeadPosition && LinkState.HeadPosition <= high ? 1 : 0;
}

u32 HomeReflowHead() {
    if (!InitStepper()) return 0;
    u32 home = 0;
    if (!ReadHomeSwitch(&home)) return 0;
    if (home == 1) {
        DWORD start = TickNow();
        if (MoveReflowHead(5, 1.2f) != LinkOk) return 0;
        for (;;) {
            if (!ReadHomeSwitch(&home)) {
                MoveReflowHead(4, 0.0f);
                return 0;
            }
            if (home == 0) break;
            if (TickDiff(TickNow(), start) > 90000) {
                MoveReflowHead(4, 0.0f);
                ReportError(5, 1);
                return 0;
            }
        }
        MoveReflowHead(4, 0.0f);
    }
    if (!FindSwitchEdge()) return 0;
    if (!LineOk(SendStepperCommand("MOVR -0.050000"))) return 0;
    if (!LineOk(SendStepperCommand("POS=0.0"))) return 0;
    MoveReflowHead(4, 0.0f);
    return 1;
}

u32 RehomeReflowHead() {
    if (!LineOk(SendStepperCommand("MOVR +0.050000"))) return 0;
    if (!FindSwitchEdge()) return 0;
    Sleep(300);
    if (!LineOk(SendStepperCommand("MOVR -0.050000"))) return 0;
    if (!LineOk(SendStepperCommand("POS=0.0"))) return 0;
    MoveReflowHead(4, 0.0f);
    return 1;
}
