// Controller exchanges: the link mutex with its held-back reports, the reply reader with its
// 2500 ms time-out, one try of a request and reply, and the retried exchange pattern.
#include <cstdio>

#include "app/app_state.h"
#include "link/frame_codec.h"
#include "link/link.h"
#include "app/error_report.h"
#include "link/serial_slots.h"

int LinkBegin() {
    DWORD waited = WaitForSingleObject(LinkState.LinkMutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return 0;
    HoldReports();
    if (AppState.FatalError.load()) {
        LinkEnd();
        return 0;
    }
    return 1;
}

void LinkEnd() {
    ReleaseMutex(LinkState.LinkMutex);
    ReleaseHeldReports();
}

u32 ReadReply(u32 port, u8* buffer, u32 capacity) {
    u32 start = TickNow();
    ReplyScan scan;
    // A port that is not open has no ring: nothing arrives and the read times out like a
    // silent one.
    SerialPortSlot* s = IsValidCommPort(port) ? &CommSlot(port - 1) : nullptr;
    bool open = s && s->Port != INVALID_HANDLE_VALUE;
    for (;;) {
        u32 elapsed = TickDiff(TickNow(), start);
        if (elapsed > kReplyTimeoutMs) return ReplyTimedOut;
        if (open) {
            int result = ReplyStep(s->Ring, scan, buffer, capacity);
            if (result >= 0) return static_cast<u32>(result);
        }
        // Woken as soon as the reader stores bytes; the bound keeps the clock checked.
        DWORD wait = kReplyTimeoutMs + 1 - elapsed;
        if (wait > 10) wait = 10;
        if (open) WaitForSingleObject(s->RingFilled, wait);
        else Sleep(wait);
    }
}

bool ReplyVerifies(const u8* reply) { return frame::SumsToZero(reply, reply[1] + 3u); }

u32 ExchangeOnce(u8 op, const u8* payload, u8 length, u8* reply, u32 minData) {
    u8 request[3 + 255];
    u32 count = static_cast<u32>(frame::Build(op, payload, length, request));
    // A failed write is reported by WriteFrame; the reply then simply does not come.
    WriteFrame(AppSettings.ActivePort, request, count);
    u32 result = ReadReply(AppSettings.ActivePort, reply, kReplyBufferSize);
    if (result != ReplyComplete) return result;
    if (!ReplyVerifies(reply)) return ExchangeBadCheck;
    if (reply[1] < minData) return ExchangeShort;
    return 0;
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
