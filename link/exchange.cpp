// Controller exchanges: the link mutex with its held-back reports, the reply reader with its
// 2500 ms time-out, one try of a request and reply, and the retried exchange pattern.
#include <atomic>
#include <cstdio>

#include "base/app_state.h"
#include "base/error_report.h"
#include "link/frame_codec.h"
#include "link/link.h"
#include "link/serial_port.h"

namespace {

// Once the program is closing, the link belongs to the one thread that leaves the station safe.
std::atomic<u32> gLinkClosing{0};
thread_local bool tMakesStationSafe = false;

bool LinkClosedToThisThread() {
    return (AppState.FatalError.load() || gLinkClosing.load()) && !tMakesStationSafe;
}

}  // namespace

SafeOffLink::SafeOffLink() {
    gLinkClosing.store(1);
    tMakesStationSafe = true;
}

SafeOffLink::~SafeOffLink() { tMakesStationSafe = false; }

int LinkBegin() {
    DWORD waited = WaitForSingleObject(LinkState.LinkMutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return 0;
    HoldReports();
    if (LinkClosedToThisThread()) {
        LinkEnd();
        return 0;
    }
    return 1;
}

void LinkEnd() {
    ReleaseMutex(LinkState.LinkMutex);
    ReleaseHeldReports();
}

namespace {

// The reply reader's view of a port's ring.
struct PortInput {
    u32 Slot;
    u32 Available() const { return CommBytesAvailable(Slot); }
    u8 Take() { return CommReadByte(Slot); }
};

u32 WaitForReply(u32 port, u8* buffer, u32 capacity) {
    u32 start = TickNow();
    ReplyScan scan;
    // A port that is not open has no ring: nothing arrives and the read times out like a
    // silent one.
    bool open = CommIsOpen(port) != 0;
    PortInput input{port - 1};
    for (;;) {
        u32 elapsed = TickDiff(TickNow(), start);
        if (elapsed > kReplyTimeoutMs) return ReplyTimedOut;
        if (open) {
            int result = ReplyStep(input, scan, buffer, capacity);
            if (result >= 0) return static_cast<u32>(result);
        }
        // Woken as soon as the reader stores bytes; the bound keeps the clock checked.
        DWORD wait = kReplyTimeoutMs + 1 - elapsed;
        if (wait > 10) wait = 10;
        CommWaitForInput(port, wait, ReplyBytesWanted(scan));
    }
}

}  // namespace

u32 ReadReply(u32 port, u8* buffer, u32 capacity) { return WaitForReply(port, buffer, capacity); }

bool ReplyVerifies(const u8* reply) { return frame::SumsToZero(reply, reply[1] + 3u); }

u32 ExchangeOnce(u8 op, const u8* payload, u8 length, u8* reply, u32 minData) {
    u8 request[3 + 255];
    u32 count = static_cast<u32>(frame::Build(op, payload, length, request));
    u32 port = AppSettings.ActivePort;
    // A reply carries nothing that names its request. Whatever is still unread belongs to an
    // earlier request that timed out or failed (a reply that came late, during a pause, or the
    // tail of a spoilt one) and would be taken as this request's reply.
    CommDiscardInput(port);
    // An acknowledgement likely carries the data asked for and no more: the port then takes
    // the whole of it in one read.
    CommExpectInput(port, kReplyFrameBytes + minData, kReplyAck);
    // A failed write is reported by WriteFrame; the reply then simply does not come.
    WriteFrame(port, request, count);
    u32 outcome = ReadReply(port, reply, kReplyBufferSize);
    CommExpectInput(port, 0, 0);
    if (outcome == ReplyComplete && !ReplyVerifies(reply)) outcome = ExchangeBadCheck;
    else if (outcome == ReplyComplete && reply[1] < minData) outcome = ExchangeShort;
    // A failed try leaves nothing behind for whoever reads next.
    if (outcome != 0) CommDiscardInput(port);
    return outcome;
}

bool TryExchange(u8 op, const u8* payload, u8 length, u8* reply, u32 minData, u32 tries,
                 u32 pauseMs) {
    for (u32 t = 0; t < tries; ++t) {
        if (t > 0) Sleep(pauseMs);
        if (ExchangeOnce(op, payload, length, reply, minData) == 0) return true;
    }
    return false;
}

u32 RunExchange(u8 op, const u8* payload, u8 length, u8* reply, u32 minData, u32 tries,
                u32 pauseMs, u32 failCode) {
    if (!LinkBegin()) return LinkLostController;
    bool ok = TryExchange(op, payload, length, reply, minData, tries, pauseMs);
    LinkEnd();
    if (ok) return LinkOk;
    ReportError(2, failCode);
    return LinkLostController;
}

u32 InnerExchange(u8 op, const u8* payload, u8 length, u8* reply, u32 minData, u32 failCode) {
    if (!LinkBegin()) return LinkLostController;
    bool ok = ExchangeOnce(op, payload, length, reply, minData) == 0;
    LinkEnd();
    if (ok) return 1;
    ReportError(2, failCode);
    return 0;
}

char* LinkErrorText(u32 result, char* text, size_t size) {
    const char* t = "";
    switch (result) {
        case LinkLostController: t = "Lost Controller"; break;
        case LinkLoopNotInAuto: t = "Loop Not In Auto"; break;
        case LinkStepperCantMove: t = "Stepper Can't Move"; break;
        case LinkDownloadFailed: t = "Download Failed"; break;
        case LinkDigitalTimeOut: t = "Digital Time Out"; break;
        case LinkCameraCommFailed: t = "Camera Communication Failed"; break;
        case LinkExecuteFailed: t = "Execute Command Failed"; break;
        case LinkStepperMoveFailed:
        case LinkInputWaitCancelled:
        case LinkCameraError:
        case LinkSafetyOpen:
        case LinkStepperSpeedRefused: t = "Error"; break;
    }
    if (size > 0) snprintf(text, size, "%s", t);
    return text;
}
