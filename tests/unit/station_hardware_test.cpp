// Hardware settings record: the stored defaults, and each accessor's scale and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "link/hardware_record.h"

namespace {

// Checks how the hardware record turns physical values into stored bytes and back. The 32-byte
// record is viewed in place, so a test can pin both the layout and the stored value by offset,
// without a getter's help. The two directions are tested apart: a table of cases goes through the
// setters, which limit a value before storing it, while a later test writes fields directly, to
// show what the getters make of bytes outside the range.
const u8* Bytes(const HardwareSettingsObject& hw) { return reinterpret_cast<const u8*>(&hw.Record); }

TEST(HardwareRecord, DefaultsAreTheStoredBytesAndReadBack) {
    HardwareSettingsObject hw;
    hw.ApplyHardwareDefaults();
    // The delays are kept in whole seconds, so 10 and 5 read as 10000 and 5000 ms. Air flows are
    // percentages, 100 giving 1.0. 0xE2 is -30 as a signed byte, in tenths, which reads as -3.0.
    const u8 expected[32] = {0, 0, 10, 5, 0, 0, 100, 100, 100, 100, 100, 100, 0, 0, 0, 0,
                             0, 0, 100, 0, 0, 0, 0, 0xE2, 0xE2, 0xE2, 0xE2, 0xE2, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, Bytes(hw), 32));
    EXPECT_EQ(32u, hw.ControllerCopySize);
    EXPECT_EQ(10000u, hw.GetBlowerDelay());
    EXPECT_EQ(5000u, hw.GetBypassDelay());
    EXPECT_FLOAT_EQ(1.0f, hw.GetTopAirflowLow());
    EXPECT_FLOAT_EQ(1.0f, hw.GetLargeBottomAirflow());
    EXPECT_FLOAT_EQ(0.0f, hw.GetTopGain());
    EXPECT_FLOAT_EQ(-3.0f, hw.GetTcShift1());
    EXPECT_FLOAT_EQ(0.0f, hw.GetCjShift());
    // Byte 1 is 0, yet 20 is read; storing 7 there in the cases below gives 20 as well.
    EXPECT_EQ(20u, hw.GetSamples());
    EXPECT_FLOAT_EQ(0.1f, hw.GetLimitFactor());
}

// One setter call, the byte it must leave at its offset, and what the getter then reads.
struct SetterCase {
    const char* what;
    std::function<void(HardwareSettingsObject&)> set;
    int offset;
    // Held unsigned, so a negative field appears as its two's complement byte: -125 is 0x83.
    u8 stored;
    std::function<double(const HardwareSettingsObject&)> get;
    double reads;
};

TEST(HardwareRecord, SettersLimitToTheFieldAndGettersScale) {
    // Gains and shifts are stored in tenths, integration in hundredths. A shift's fraction is cut
    // off toward zero: 12.56 gives 125.6 and is stored as 125, and -0.05 gives -0.5 and is stored
    // as 0. Delays lose the part below a second, so 999 ms becomes 0. The top zone setter takes an
    // unsigned value, so -5 arrives as 4294967291 and ends at the upper limit 200.
    const SetterCase cases[] = {
        {"gain 2.5", [](auto& h) { h.SetTopGain(2.5f); }, 4, 25, [](auto& h) { return h.GetTopGain(); }, 2.5},
        // Past the top of a field the setter stores the field's maximum, not the low 8 bits.
        {"gain 25.6", [](auto& h) { h.SetTopGain(25.6f); }, 4, 100, [](auto& h) { return h.GetTopGain(); }, 10.0},
        {"gain 12", [](auto& h) { h.SetBottomGain(12.0f); }, 16, 100, [](auto& h) { return h.GetBottomGain(); }, 10.0},
        {"gain negative", [](auto& h) { h.SetBottomGain(-0.5f); }, 16, 0, [](auto& h) { return h.GetBottomGain(); }, 0},
        {"integration 0.35", [](auto& h) { h.SetTopIntegration(0.35f); }, 5, 35,
         [](auto& h) { return h.GetTopIntegration(); }, 0.35},
        {"integration 3", [](auto& h) { h.SetBottomIntegration(3.0f); }, 17, 250,
         [](auto& h) { return h.GetBottomIntegration(); }, 2.5},
        {"air flow 1.5", [](auto& h) { h.SetTopAirflowLow(1.5f); }, 9, 100,
         [](auto& h) { return h.GetTopAirflowLow(); }, 1.0},
        {"air flow 0.4", [](auto& h) { h.SetTopAirflowHigh(0.4f); }, 11, 40,
         [](auto& h) { return h.GetTopAirflowHigh(); }, 0.4},
        {"blower delay 70 s", [](auto& h) { h.SetBlowerDelay(70000); }, 2, 60,
         [](auto& h) { return h.GetBlowerDelay(); }, 60000},
        {"blower delay 300 s", [](auto& h) { h.SetBlowerDelay(300000); }, 2, 60,
         [](auto& h) { return h.GetBlowerDelay(); }, 60000},
        {"blower delay 0", [](auto& h) { h.SetBlowerDelay(999); }, 2, 0, [](auto& h) { return h.GetBlowerDelay(); }, 0},
        {"bypass delay 25 s", [](auto& h) { h.SetBypassDelay(25000); }, 3, 20,
         [](auto& h) { return h.GetBypassDelay(); }, 20000},
        {"top zone 250", [](auto& h) { h.SetTopZoneAdjustSoak(250); }, 13, 200,
         [](auto& h) { return h.GetTopZoneAdjustSoak(); }, 200},
        {"top zone negative", [](auto& h) { h.SetTopZoneAdjustReflow(static_cast<u32>(-5)); }, 15, 200,
         [](auto& h) { return h.GetTopZoneAdjustReflow(); }, 200},
        {"large zone -130", [](auto& h) { h.SetLargeBottomZoneAdjustRamp(-130); }, 21, static_cast<u8>(-125),
         [](auto& h) { return h.GetLargeBottomZoneAdjustRamp(); }, -125},
        {"small zone 40", [](auto& h) { h.SetSmallBottomZoneAdjustPreheat(40); }, 28, 40,
         [](auto& h) { return h.GetSmallBottomZoneAdjustPreheat(); }, 40},
        {"tc shift 12.56", [](auto& h) { h.SetTcShift2(12.56f); }, 24, 125, [](auto& h) { return h.GetTcShift2(); }, 12.5},
        {"tc shift -0.05", [](auto& h) { h.SetTcShift2(-0.05f); }, 24, 0, [](auto& h) { return h.GetTcShift2(); }, 0},
        {"tc shift -3", [](auto& h) { h.SetTcShift5(-3.0f); }, 27, static_cast<u8>(-30),
         [](auto& h) { return h.GetTcShift5(); }, -3.0},
        {"cj shift nan", [](auto& h) { h.SetCjShift(NAN); }, 0, 0, [](auto& h) { return h.GetCjShift(); }, 0},
        {"cj shift -20", [](auto& h) { h.SetCjShift(-20.0f); }, 0, static_cast<u8>(-125),
         [](auto& h) { return h.GetCjShift(); }, -12.5},
        // Byte 6 is shared: the small preheater's blower and the alternative Low air flow.
        {"small blower 0.4", [](auto& h) { h.SetSmallBottomAirflow(0.4f); }, 6, 40,
         [](auto& h) { return h.GetTopAirflowLowAlt(); }, 0.4},
        {"samples 7", [](auto& h) { h.SetSamples(7); }, 1, 7, [](auto& h) { return h.GetSamples(); }, 20},
    };
    for (const auto& c : cases) {
        HardwareSettingsObject hw;
        c.set(hw);
        EXPECT_EQ(c.stored, Bytes(hw)[c.offset]) << c.what;
        EXPECT_NEAR(c.reads, c.get(hw), 1e-6) << c.what;
    }
}

TEST(HardwareRecord, OutOfRangeBytesReadAsTheFieldsFallback) {
    HardwareSettingsObject hw;
    // Direct writes get past the setters' limits. Delays, gains, integration and air flow above
    // their range fall back to the default, so 61 s reads as 10 s, while zone adjustments and
    // shifts go to the nearest limit: 255 to 200, -128 to -125, 127 to 12.5.
    hw.Record.BlowerDelay = 61;
    hw.Record.BypassDelay = 21;
    hw.Record.TopGain = 101;
    hw.Record.BottomIntegration = 251;
    hw.Record.TopAirflowMedium = 150;
    hw.Record.TopZoneAdjust[0] = 255;
    hw.Record.LargeBottomZoneAdjust[3] = -128;
    hw.Record.TcShift[0] = 127;
    EXPECT_EQ(10000u, hw.GetBlowerDelay());
    EXPECT_EQ(5000u, hw.GetBypassDelay());
    EXPECT_FLOAT_EQ(0.0f, hw.GetTopGain());
    EXPECT_FLOAT_EQ(0.0f, hw.GetBottomIntegration());
    EXPECT_FLOAT_EQ(1.0f, hw.GetTopAirflowMedium());
    EXPECT_EQ(200u, hw.GetTopZoneAdjustPreheat());
    EXPECT_EQ(-125, hw.GetLargeBottomZoneAdjustReflow());
    EXPECT_FLOAT_EQ(12.5f, hw.GetTcShift1());
}

TEST(HardwareRecord, LimitFactorStoresNothing) {
    HardwareSettingsObject hw;
    hw.ApplyHardwareDefaults();
    HardwareSettings before = hw.Record;
    hw.SetLimitFactor(0.5f);
    // All 32 bytes must stay as they were, and the getter goes on giving 0.1 whatever was set.
    EXPECT_EQ(0, std::memcmp(&before, &hw.Record, 32));
    EXPECT_FLOAT_EQ(0.1f, hw.GetLimitFactor());
}

}  // namespace
