// The block camera over VISCA: packets through the controller, its messages back through the
// message status, the power switch with its guard time, start-up, zoom, focus and the lamps.
#include "base/settings_store.h"
#include "link/devices.h"
#include "link/link.h"

u8 CameraReplyBuffer[100];
u8 CameraCompletionBuffer[100];
u8* CameraReplyTarget = CameraReplyBuffer;
u32 LastCameraPowerOn = 0;

namespace {

constexpr u32 kPowerGuardMs = 6500;
constexpr u32 kStartMessageWaitMs = 1500;
// The camera answers a packet within a few milliseconds; one that has not answered after this
// long is not waited for (the GUI thread waits with it).
constexpr u32 kAnswerWaitMs = 200;
// More messages than a few packets can owe: a camera that keeps sending is not read for ever.
constexpr u32 kMostLeftovers = 16;

// Milliseconds until the power-on guard ends; 0 when it has ended or there was no power-on.
u32 GuardLeft() {
    if (LastCameraPowerOn == 0) return 0;
    u32 since = TickDiff(TickNow(), LastCameraPowerOn);
    return since < kPowerGuardMs ? kPowerGuardMs - since : 0;
}

// One look for a camera message into buffer; *read tells whether one came.
u32 PollCamera(u8* buffer, bool* read) {
    *read = false;
    u8 flags = 0;
    if (!InnerExchangeOk(ReadMessageStatus(&flags))) return 1;
    if (!(flags & 0x02)) return 0;
    if (!InnerExchangeOk(ReadCameraReply(buffer))) return LinkLostController;
    *read = true;
    return 0;
}

// Reads what the camera still sends for packets before the next one: their completions, and
// errors that came too late for the packet they answer, which are shown here. 0, or 101 when
// the link failed.
u32 TakeLeftoverMessages() {
    u8 leftover[kReplyBufferSize];
    for (u32 i = 0; i < kMostLeftovers; ++i) {
        bool read;
        if (PollCamera(leftover, &read) != 0) return LinkLostController;
        if (!read) return LinkOk;
        if (IsCameraErrorMessage(leftover))
            ReportCameraError(CameraMessageByte(leftover, 0), CameraMessageByte(leftover, 1),
                              CameraMessageByte(leftover, 2));
    }
    return LinkOk;
}

// Waits a short while for the camera's answer to the packet just sent, into CameraReplyTarget;
// a completion of an earlier command that comes first is passed over. *read tells whether the
// answer came.
u32 WaitForAnswer(bool* read) {
    u32 start = TickNow();
    for (;;) {
        u32 r = PollCamera(CameraReplyTarget, read);
        if (r != 0) return r;
        if (*read && AnswersCameraPacket(CameraReplyTarget)) return 0;
        *read = false;
        if (TickDiff(TickNow(), start) > kAnswerWaitMs) return 0;
    }
}

// A camera that was already running when it was switched on sends no network change, but it
// answers the zoom position inquiry. 1 when it answered, 0 when it did not, 2 when the
// controller did not take the packet.
u32 AskWhetherCameraRuns() {
    static const u8 inquiry[5] = {0x81, 0x09, 0x04, 0x47, 0xFF};
    if (!LinkBegin()) return 2;
    u32 result = ExchangeOnce(13, inquiry, sizeof inquiry, CameraReplyBuffer);
    LinkEnd();
    if (result != 0) return 2;
    u32 start = TickNow();
    for (;;) {
        bool read;
        if (PollCamera(CameraReplyBuffer, &read) != 0) return 2;
        if (read && ClassifyCameraMessage(CameraReplyBuffer) != CameraMessageForeign) return 1;
        if (TickDiff(TickNow(), start) > kAnswerWaitMs) return 0;
    }
}

// Waits for the camera's network-change message, at least 1500 ms and until the camera has
// had its 6.5 s from power-on to start. 1 when it came, when a camera already running
// answered, or, in the second phase, when an unexpected message has been reported; 2 to go on
// to the second phase; 0 on failure.
u32 WaitForCameraStart(u32 timeoutCode, u32 foreignCode) {
    u32 start = TickNow();
    for (;;) {
        u8 flags = 0;
        if (!InnerExchangeOk(ReadMessageStatus(&flags))) return 0;
        if (!(flags & 0x02)) {
            if (TickDiff(TickNow(), start) > kStartMessageWaitMs && GuardLeft() == 0) {
                u32 runs = AskWhetherCameraRuns();
                if (runs == 1) return 1;
                if (runs == 0) ReportError(6, timeoutCode);
                return 0;
            }
            continue;
        }
        if (!InnerExchangeOk(ReadCameraReply(CameraReplyBuffer))) return 0;
        switch (ClassifyCameraMessage(CameraReplyBuffer)) {
            case CameraNetworkChange: return 1;
            case CameraMessageOther: break;
            case CameraMessageForeign:
                if (foreignCode == 0) return 2;
                ReportError(6, foreignCode);
                return 1;
        }
    }
}

u32 SendPositionPacket(u8 kind, f32 position, u32 failCode) {
    u8 packet[9] = {0x81, 0x01, 0x04, kind, 0x00, 0x00, 0x00, 0x00, 0xFF};
    SplitViscaPosition(static_cast<i32>(position), packet);
    if (SendCameraCommand(packet, 9, 0, CameraReplyBuffer, CameraCompletionBuffer) != 0) {
        ReportError(6, failCode);
        return 0;
    }
    return 1;
}

}  // namespace

u32 ReadCameraReply(u8* buffer) { return InnerExchange(15, nullptr, 0, buffer, 0, 20); }

u32 PollCameraReply() {
    bool read;
    return PollCamera(CameraReplyTarget, &read);
}

u32 SendCameraCommand(const u8* packet, u8 length, u32 noCompletion, u8* reply, u8* completion) {
    // What waits now belongs to earlier packets and must not be read as this one's answer.
    if (TakeLeftoverMessages() != LinkOk) return LinkLostController;
    if (!LinkBegin()) return LinkLostController;
    u32 result = ExchangeOnce(13, packet, length, reply);
    LinkEnd();
    if (result != 0) return LinkLostController;

    CameraReplyTarget = reply;
    bool read;
    if (WaitForAnswer(&read) != 0) return LinkCameraError;
    if (read && IsCameraErrorMessage(reply)) {
        ReportCameraError(CameraMessageByte(reply, 0), CameraMessageByte(reply, 1),
                          CameraMessageByte(reply, 2));
        return LinkCameraError;
    }
    if (noCompletion) return LinkOk;
    CameraReplyTarget = completion;
    return PollCamera(CameraReplyTarget, &read) == 0 ? LinkOk : LinkCameraError;
}

u32 SetCameraFocus(f32 position) { return SendPositionPacket(0x48, position, 5); }

u32 SetCameraZoom(f32 position) { return SendPositionPacket(0x47, position, 6); }

u32 SetLampLevel(f32 level, u32 which) {
    if (SetAnalogOutput(which != 0 ? 0 : 1, level) == LinkOk) return 1;
    ReportError(6, which != 0 ? 3 : 4);
    return 0;
}

u32 SetCameraPower(u32 on) {
    // The camera's supply must not be switched again while it starts.
    if (GuardLeft() > 0) return 1;
    if (SetDigitalOutput(8, on) != LinkOk) return 0;
    // 0 means "no power-on"; a power-on at tick 0 counts from tick 1.
    u32 now = TickNow();
    LastCameraPowerOn = on ? (now ? now : 1) : 0;
    return 1;
}

u32 CameraPowerOn() { return SetCameraPower(1); }

u32 InitCamera() {
    u32 started = WaitForCameraStart(2, 0);
    if (started == 0) return 0;
    if (started == 2 && WaitForCameraStart(11, 10) == 0) return 0;

    u32 left = GuardLeft();
    if (left > 0) Sleep(left);

    u8 whiteBalance = 0, aperture = 0;
    u32 size = 1;
    if (!ReadRegistryValue("WhiteBalance", &whiteBalance, &size)) return 0;
    size = 1;
    if (!ReadRegistryValue("Aperature", &aperture, &size)) return 0;

    const u8 setup[8][9] = {
        {0x88, 0x01, 0x00, 0x01, 0xFF},
        {0x88, 0x30, 0x01, 0xFF},
        {0x81, 0x01, 0x04, 0x61, 0x02, 0xFF},
        {0x81, 0x01, 0x04, 0x39, 0x0B, 0xFF},
        {0x81, 0x01, 0x04, 0x38, 0x03, 0xFF},
        {0x81, 0x01, 0x04, 0x35, whiteBalance, 0xFF},
        {0x81, 0x01, 0x04, 0x4B, 0x00, 0x00, 0x00, IrisFromAperture(aperture), 0xFF},
        {0x81, 0x01, 0x04, 0x28, 0x0C, 0x00, 0x00, 0x00, 0xFF},
    };
    for (const u8* packet : setup) {
        u8 length = static_cast<u8>(ViscaPacketLength(packet, 9));
        if (SendCameraCommand(packet, length, packet[0] == 0x88, CameraReplyBuffer,
                              CameraCompletionBuffer) != LinkOk)
            return 0;
    }
    // A failed zoom has made its own report and does not fail the start-up.
    SetCameraZoom(5120.0f);
    return 1;
}
