// Controller input and output commands: digital inputs and outputs, analog outputs, loop set
// points and tuning, status, reset, the digital-input wait, the vacuum check and the hardware
// settings record.
#include <cstdio>

#include "link/io_codec.h"
#include "link/link.h"

namespace {

constexpr u32 kHardwareRecordSize = 32;

// What was last put into ops 7 and 8; every frame carries the whole group. Changed only while
// the link is held.
u8 gOutputShadow[3];
u8 gAnalogShadow[kAnalogOutputCount];

u32 SendOutputShadows(u32 failCode) {
    u8 reply[kReplyBufferSize];
    bool ok = TryExchange(7, gOutputShadow, sizeof gOutputShadow, reply, 0, 2, 1000);
    LinkEnd();
    if (ok) return LinkOk;
    ReportError(2, failCode);
    return LinkLostController;
}

u8 LoopPayload(u8 loop, u8 mode, f32 gain, f32 integration, u8* payload) {
    return static_cast<u8>(LoopTuningPayload(loop, mode, gain, integration, payload));
}

}  // namespace

u32 ReadDigitalInput(i32 input, u32* out) {
    u8 reply[kReplyBufferSize];
    u32 r = RunExchange(6, nullptr, 0, reply, 4, 2, 1000, 1);
    if (r != LinkOk) return r;
    const u8* data = reply + 2;
    BitPlace place;
    if (input == 0) {
        for (int i = 1; i <= kDigitalInputCount; ++i) {
            DigitalInputPlace(i, &place);
            out[i - 1] = (data[place.Byte] & place.Mask) ? 1 : 0;
        }
    } else if (DigitalInputPlace(input, &place)) {
        *out = (data[place.Byte] & place.Mask) ? 1 : 0;
    }
    return LinkOk;
}

u32 SetDigitalOutput(i32 output, u32 on) {
    if (!LinkBegin()) return LinkLostController;
    BitPlace place;
    if (DigitalOutputPlace(output, &place)) {
        if (on) gOutputShadow[place.Byte] |= place.Mask;
        else gOutputShadow[place.Byte] &= static_cast<u8>(~place.Mask);
    }
    return SendOutputShadows(2);
}

u32 ResetDigitalOutputs() {
    if (!LinkBegin()) return LinkLostController;
    // Everything off but the camera's supply.
    gOutputShadow[0] = 0x00;
    gOutputShadow[1] = 0x04;
    gOutputShadow[2] = 0x00;
    return SendOutputShadows(3);
}

u32 SetAnalogOutput(i32 channel, f32 level) {
    if (!LinkBegin()) return LinkLostController;
    if (channel >= 0 && channel < kAnalogOutputCount) gAnalogShadow[channel] = AnalogLevelByte(level);
    u8 reply[kReplyBufferSize];
    bool ok = TryExchange(8, gAnalogShadow, sizeof gAnalogShadow, reply, 0, 1, 0);
    LinkEnd();
    if (ok) return LinkOk;
    ReportError(2, 4);
    return LinkLostController;
}

u32 SetLoopSetPoint(u8 loop, f32 setPoint) {
    u8 payload[5], reply[kReplyBufferSize];
    LoopSetPointPayload(loop, setPoint, payload);
    return RunExchange(10, payload, sizeof payload, reply, 0, 1, 0, 5);
}

u32 SetLoopTuning(u8 loop, f32 gain, f32 integration) {
    return SetLoopTuningMode(loop, gain, integration, 1);
}

u32 SetLoopTuningMode(u8 loop, f32 gain, f32 integration, u8 mode) {
    u8 payload[10], reply[kReplyBufferSize];
    u8 length = LoopPayload(loop, mode, gain, integration, payload);
    return RunExchange(9, payload, length, reply, 0, 1, 0, 6);
}

u32 ReadControllerStatus(i32 index, u32* out) {
    u8 reply[kReplyBufferSize];
    u32 r = RunExchange(1, nullptr, 0, reply, 1, 1, 0, 7);
    if (r != LinkOk) return r;
    u8 status = reply[2];
    if (index == 0) {
        for (int i = 1; i <= kStatusIndexCount; ++i) out[i - 1] = (status & ControllerStatusMask(i)) ? 1 : 0;
    } else if (ControllerStatusMask(index)) {
        *out = (status & ControllerStatusMask(index)) ? 1 : 0;
    }
    return LinkOk;
}

u32 ResetController() {
    if (!LinkBegin()) return LinkLostController;
    // The controller needs the line quiet around a reset.
    Sleep(600);
    u8 reply[kReplyBufferSize];
    bool ok = ExchangeOnce(12, nullptr, 0, reply) == 0;
    if (ok) Sleep(600);
    LinkEnd();
    if (ok) return LinkOk;
    ReportError(2, 8);
    return LinkLostController;
}

u32 WaitForDigitalInput(u32 input, u32 expected, u32 timeoutMs) {
    u32 value = 0;
    u32 r = ReadDigitalInput(static_cast<i32>(input), &value);
    if (r != LinkOk) return r;
    if (value == expected) return LinkOk;
    if (timeoutMs == 0) return LinkDigitalTimeOut;
    // The tick thread takes the wait over; the input number, stored last, posts it.
    LinkState.InputWaitExpected.store(expected);
    LinkState.InputWaitResult.store(timeoutMs);
    LinkState.InputWaitInput.store(input);
    // No time-out of our own: the tick thread counts it down. While waiting, messages sent to
    // this thread are handled, because the tick thread's own failure report sends to the main
    // window, which may be this thread's. A wait that cannot be waited for (no event, or one
    // closed meanwhile) is withdrawn and ends as cancelled rather than spinning for ever.
    for (;;) {
        HANDLE event = LinkState.InputWaitEvent;
        DWORD w = event ? MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_SENDMESSAGE) : WAIT_FAILED;
        if (w == WAIT_OBJECT_0) break;
        if (w == WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        DWORD code = event ? GetLastError() : ERROR_INVALID_HANDLE;
        LinkState.InputWaitInput.store(0);
        char line[96];
        snprintf(line, sizeof line, "WaitForDigitalInput: wait failed, system error %lu\n", code);
        OutputDebugStringA(line);
        return LinkInputWaitCancelled;
    }
    if (AppState.FatalError.load()) return LinkLostController;
    return LinkState.InputWaitResult.load();
}

u32 CheckVacuumLevel(f32 /*threshold: the sensor limit is fixed*/, u32* ok) {
    if (!LinkBegin()) return LinkLostController;
    u32 read = ReadAnalogInputs();
    if (read) *ok = RawAnalog[9] < 100.0f ? 1 : 0;
    LinkEnd();
    return read ? LinkOk : LinkLostController;
}

u32 WriteHardwareToController(const u8* record) {
    u8 reply[kReplyBufferSize];
    return InnerExchange(19, record, kHardwareRecordSize, reply, 0, 38);
}

u32 ReadHardwareFromController(u8* record) {
    u8 reply[kReplyBufferSize];
    u32 r = InnerExchange(18, nullptr, 0, reply, kHardwareRecordSize, 39);
    if (InnerExchangeOk(r))
        for (u32 i = 0; i < kHardwareRecordSize; ++i) record[i] = reply[2 + i];
    return r;
}

u32 HardwareRecordSize() { return kHardwareRecordSize; }

void ResetOutputShadowsForTest() {
    for (u8& b : gOutputShadow) b = 0;
    for (u8& b : gAnalogShadow) b = 0;
}
