// The block camera: VISCA packets passed through the controller, the camera's messages read
// back through the message status, power with its guard time, start-up, focus, zoom, lamps.
#include <cmath>
#include <cstring>

#include "app/settings_store.h"
#include "link/devices.h"
#include "link/link.h"

u8 CameraReplyBuffer[100];
u8 CameraCompletionBuffer[100];
u8* CameraReplyTarget = CameraReplyBuffer;
u32 LastCameraPowerOn;

namespace {

constexpr u32 kPowerGuardMs = 6500;
constexpr u32 kStartMessageWaitMs = 1500;

// The camera's supply must not be switched again within 6.5 s of switching it on.
bool InsidePowerGuard() {
    return LastCameraPowerOn != 0 && TickDiff(TickNow(), LastCameraPowerOn) < kPowerGuardMs;
}

// A camera message stored as 06, n, VISCA bytes, check: an error has 6 in the high nibble of
// its second VISCA byte.
bool IsCameraError(const u8* message) {
    return message[1] >= 2 && (message[3] & 0xF0) == 0x60;
}

// Where 0x90 stands among the first six VISCA bytes of a stored message, or -1.
int FindCameraAddress(const u8* message) {
    int n = message[1];
    if (n > 6) n = 6;
    for (int i = 0; i < n; ++i)
        if (message[2 + i] == 0x90) return i;
    return -1;
}

bool IsNetworkChange(const u8* message, int at) {
    int n = message[1];
    return at + 2 < n && message[2 + at + 1] == 0x38 && message[2 + at + 2] == 0xFF;
}

// Waits for the camera's network-change message that tells it has started. Phase 1 takes
// messages that carry the camera's address; a message without it moves to phase 2, where the
// next such message is reported as unexpected and the start-up goes on.
u32 AwaitCameraStart() {
    u32 missingCode = 2;
    DWORD start = TickNow();
    for (;;) {
        u8 flags = 0;
        if (!InnerExchangeOk(ReadMessageStatus(&flags))) return 0;
        if (!(flags & 0x02)) {
            if (TickDiff(TickNow(), start) > kStartMessageWaitMs) {
                ReportError(6, missingCode);
                return 0;
            }
            Sleep(20);
            continue;
        }
        if (!InnerExchangeOk(ReadCameraReply(CameraReplyBuffer))) return 0;
        int at = FindCameraAddress(CameraReplyBuffer);
        if (at >= 0) {
            if (IsNetworkChange(CameraReplyBuffer, at)) return 1;
            continue;
        }
        if (missingCode == 2) {
            missingCode = 11;
            start = TickNow();
            continue;
        }
        ReportError(6, 10);
        return 1;
    }
}

u32 PacketLength(const u8* packet, u32 size) {
    for (u32 i = 0; i < size; ++i)
        if (packet[i] == 0xFF) return i + 1;
    return size;
}

u32 SetPosition(u8 command, f32 position, u32 failCode) {
    // Positions come from stored processes; one that is not a number cannot be sent.
    if (!std::isfinite(position)) {
        ReportError(6, failCode);
        return 0;
    }
    if (position < 0.0f) position = 0.0f;
    if (position > 65535.0f) position = 65535.0f;
    u8 packet[9] = {0x81, 0x01, 0x04, command, 0, 0, 0, 0, 0xFF};
    SplitViscaPosition(static_cast<i32>(position), packet);
    if (SendCameraCommand(packet, 9, 0, CameraReplyBuffer, CameraCompletionBuffer) != 0) {
        ReportError(6, failCode);
        return 0;
    }
    return 1;
}

}  // namespace

u32 SendCameraCommand(const u8* packet, u8 length, u32 noCompletion, u8* reply, u8* completion) {
    if (!LinkBegin()) return LinkLostController;
    u32 r = ExchangeOnce(13, packet, length, reply, 0);
    LinkEnd();
    if (r != 0) return LinkLostController;
    CameraReplyTarget = reply;
    reply[1] = 0;  // the acknowledgement's bytes are not a camera message
    if (PollCameraReply() != 0) return LinkCameraError;
    if (IsCameraError(reply)) {
        ReportCameraError(reply[2], reply[3], reply[4]);
        return LinkCameraError;
    }
    if (noCompletion) return LinkOk;
    CameraReplyTarget = completion;
    return PollCameraReply() == 0 ? LinkOk : LinkCameraError;
}

u32 ReadCameraReply(u8* buffer) {
    return InnerExchange(15, nullptr, 0, buffer, 0, 20);
}

u32 PollCameraReply() {
    u8 flags = 0;
    if (!InnerExchangeOk(ReadMessageStatus(&flags))) return 1;
    if (!(flags & 0x02)) return 0;
    if (!InnerExchangeOk(ReadCameraReply(CameraReplyTarget))) return LinkLostController;
    return 0;
}

u32 SetCameraFocus(f32 position) { return SetPosition(0x48, position, 5); }

u32 SetCameraZoom(f32 position) { return SetPosition(0x47, position, 6); }

u32 SetLampLevel(f32 level, u32 which) {
    // A level that is not a number switches the lamp off rather than reaching the output.
    if (!(level >= 0.0f)) level = 0.0f;
    if (level > 1.0f) level = 1.0f;
    if (SetAnalogOutput(which != 0 ? 0 : 1, level) != 0) {
        ReportError(6, which != 0 ? 3 : 4);
        return 0;
    }
    return 1;
}

u32 SetCameraPower(u32 on) {
    if (InsidePowerGuard()) return 1;
    if (SetDigitalOutput(8, on) != 0) return 0;
    LastCameraPowerOn = on ? TickNow() : 0;
    return 1;
}

u32 CameraPowerOn() { return SetCameraPower(1); }

u32 InitCamera() {
    if (!AwaitCameraStart()) return 0;
    if (InsidePowerGuard()) Sleep(kPowerGuardMs - TickDiff(TickNow(), LastCameraPowerOn));

    u8 whiteBalance = 0;
    u8 aperture = 0;
    u32 size = 1;
    if (!ReadRegistryValue("WhiteBalance", &whiteBalance, &size)) return 0;
    size = 1;
    if (!ReadRegistryValue("Aperature", &aperture, &size)) return 0;
    u8 ap = static_cast<u8>(aperture - 1);
    if (ap > 15) ap = 15;

    const u8 packets[8][10] = {
        {0x88, 0x01, 0x00, 0x01, 0xFF},
        {0x88, 0x30, 0x01, 0xFF},
        {0x81, 0x01, 0x04, 0x61, 0x02, 0xFF},
        {0x81, 0x01, 0x04, 0x39, 0x0B, 0xFF},
        {0x81, 0x01, 0x04, 0x38, 0x03, 0xFF},
        {0x81, 0x01, 0x04, 0x35, whiteBalance, 0xFF},
        {0x81, 0x01, 0x04, 0x4B, 0x00, 0x00, 0x00, ap, 0xFF},
        {0x81, 0x01, 0x04, 0x28, 0x0C, 0x00, 0x00, 0x00, 0xFF},
    };
    for (const auto& packet : packets) {
        u32 length = PacketLength(packet, sizeof packet);
        if (SendCameraCommand(packet, static_cast<u8>(length), packet[0] == 0x88, CameraReplyBuffer,
                              CameraCompletionBuffer) != 0)
            return 0;
    }
    SetCameraZoom(5120.0f);
    return 1;
}
