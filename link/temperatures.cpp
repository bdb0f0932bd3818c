// Temperature readings: the op 5 analog reply into RawAnalog, type K conversion of the five
// thermocouples with cold-junction compensation and the calibration shifts.
#include "link/io_codec.h"
#include "link/link.h"
#include "link/type_k.h"

std::atomic<f32> RawAnalog[16];

u32 ReadAnalogInputs() {
    u8 reply[kReplyBufferSize];
    if (ExchangeOnce(5, nullptr, 0, reply, 1 + 4 * kRawAnalogCount) != 0) return 0;
    f32 values[kRawAnalogCount];
    if (!ParseAnalogData(reply + 2, reply[1], values)) return 0;
    for (int i = 0; i < kRawAnalogCount; ++i) RawAnalog[i] = values[i];
    return 1;
}

namespace {

// With shifts, the calibrated readings; without, the plain conversion.
u32 ReadConverted(u32 channel, f32* out, bool shifted, u32 failCode, u32 count) {
    if (!LinkBegin()) return LinkLostController;
    bool ok = false;
    for (int t = 0; t < 3 && !ok; ++t) {
        if (t > 0) Sleep(1000);
        ok = ReadAnalogInputs() != 0;
    }
    if (!ok) {
        LinkEnd();
        ReportError(2, failCode);
        return LinkLostController;
    }
    for (int i = 1; i <= 5; ++i) {
        f32 cj = RawAnalog[0];
        if (shifted) cj = RawAnalog[0] + TemperatureState.TcShifts[i - 1] + TemperatureState.CjOffset;
        RawAnalog[i] = static_cast<f32>(typek::ThermocoupleKToCelsius(cj, RawAnalog[i]));
    }
    if (channel == 0) {
        // Readings start at raw channel 1; the raw view starts at channel 0.
        const u32 first = count == 15 ? 1 : 0;
        for (u32 i = 0; i < count; ++i) out[i] = RawAnalog[first + i];
    } else if (channel < 16) {
        *out = RawAnalog[channel];
    }
    LinkEnd();
    return LinkOk;
}

}  // namespace

u32 ReadTemperatures(u32 channel, f32* out) { return ReadConverted(channel, out, true, 44, 15); }

u32 ReadRawTemperatures(u32 channel, f32* out) { return ReadConverted(channel, out, false, 45, 16); }
