// Payload layouts of the input, output, loop and analog commands, and type K conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "link/frame_codec.h"
#include "link/io_codec.h"
#include "link/type_k.h"

namespace {

// Inputs count from 1. Bit 0 of byte 0 is unused, so inputs 1 to 7 take bits 1 to 7 there; 8 to 10
// restart at bit 0 of byte 1, and 11 to 13 sit in byte 3. Input 8, for example, is byte 1, mask
// 0x01.
TEST(IoCodec, InputPlacesSkipByteTwoAndBitZero) {
    const BitPlace expected[13] = {{0, 0x02}, {0, 0x04}, {0, 0x08}, {0, 0x10}, {0, 0x20}, {0, 0x40},
                                   {0, 0x80}, {1, 0x01}, {1, 0x02}, {1, 0x04}, {3, 0x01}, {3, 0x02},
                                   {3, 0x04}};
    for (int input = 1; input <= 13; ++input) {
        BitPlace p;
        ASSERT_TRUE(DigitalInputPlace(input, &p));
        EXPECT_EQ(p.Byte, expected[input - 1].Byte) << input;
        EXPECT_EQ(p.Mask, expected[input - 1].Mask) << input;
    }
    BitPlace p;
    EXPECT_FALSE(DigitalInputPlace(0, &p));
    EXPECT_FALSE(DigitalInputPlace(14, &p));
}

// Outputs count from 0, unlike the inputs, and bit 0 is passed over in both of the first two
// bytes: output 6 ends byte 0 at 0x80, output 7 starts byte 1 at 0x02. Byte 2 does use its bit 0,
// for output 14, the last one accepted.
TEST(IoCodec, OutputPlaces) {
    struct { int output; BitPlace place; } cases[] = {
        {0, {0, 0x02}}, {6, {0, 0x80}}, {7, {1, 0x02}}, {8, {1, 0x04}},
        {9, {1, 0x08}}, {13, {1, 0x80}}, {14, {2, 0x01}},
    };
    for (auto& c : cases) {
        BitPlace p;
        ASSERT_TRUE(DigitalOutputPlace(c.output, &p));
        EXPECT_EQ(p.Byte, c.place.Byte) << c.output;
        EXPECT_EQ(p.Mask, c.place.Mask) << c.output;
    }
    BitPlace p;
    EXPECT_FALSE(DigitalOutputPlace(-1, &p));
    EXPECT_FALSE(DigitalOutputPlace(15, &p));
}

// The order is not monotonic: 1 and 2 take the top two bits downwards, 3 to 6 the low four
// upwards. An index out of range gives 0, a mask that matches no bit.
TEST(IoCodec, StatusMasks) {
    const uint8_t masks[] = {0x80, 0x40, 0x01, 0x02, 0x04, 0x08};
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(ControllerStatusMask(i), masks[i - 1]);
    EXPECT_EQ(ControllerStatusMask(0), 0);
    EXPECT_EQ(ControllerStatusMask(7), 0);
}

// The level is scaled by 255 and truncated, not rounded: 0.5 gives 127.5 and so 127. Nothing
// clamps a level above 1. NaN needs its own result because converting it to an integer is
// undefined in C++.
TEST(IoCodec, AnalogLevelBytes) {
    EXPECT_EQ(AnalogLevelByte(1.0f), 255);
    EXPECT_EQ(AnalogLevelByte(0.5f), 127);
    EXPECT_EQ(AnalogLevelByte(0.0f), 0);
    EXPECT_EQ(AnalogLevelByte(0.999f), 254);
    EXPECT_EQ(AnalogLevelByte(2.0f), 254);  // 510, low 8 bits
    EXPECT_EQ(AnalogLevelByte(NAN), 0);
}

TEST(IoCodec, LoopFramesOnTheWire) {
    uint8_t payload[10], out[16];
    // The payload is filled while the arguments are evaluated, before Build reads it. The frame is
    // command, payload length, payload, checksum; -300.0 travels as 00 00 96 C3, low byte first.
    // The bytes before the checksum sum to 0x16B, and 0x100 - 0x6B = 0x95 brings the total to 0
    // modulo 256.
    size_t n = frame::Build(10, payload, static_cast<uint8_t>(LoopSetPointPayload(3, -300.0f, payload)), out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n),
              (std::vector<uint8_t>{0x0A, 0x05, 0x03, 0x00, 0x00, 0x96, 0xC3, 0x95}));
    n = frame::Build(9, payload, static_cast<uint8_t>(LoopTuningPayload(2, 1, 1.0f, 0.5f, payload)), out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n),
              (std::vector<uint8_t>{0x09, 0x0A, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F,
                                    static_cast<uint8_t>(0x100 - ((0x09 + 0x0A + 0x02 + 0x01 + 0x80 + 0x3F + 0x3F) & 0xFF))}));
}

// The count byte and the number of floats are set separately, so a reply can claim more channels
// than it carries. Channel i holds 10 + i.
std::vector<uint8_t> AnalogData(int count, int present) {
    std::vector<uint8_t> d(1 + 4 * present);
    d[0] = static_cast<uint8_t>(count);
    for (int i = 0; i < present; ++i) PutF32(&d[1 + 4 * i], 10.0f + i);
    return d;
}

TEST(IoCodec, AnalogReplyNeedsAllSixteenChannels) {
    float raw[16];
    for (float& v : raw) v = -1.0f;
    auto d16 = AnalogData(16, 16);
    ASSERT_TRUE(ParseAnalogData(d16.data(), static_cast<uint32_t>(d16.size()), raw));
    EXPECT_EQ(raw[0], 10.0f);
    EXPECT_EQ(raw[15], 25.0f);

    float more[17];
    more[16] = -7.0f;
    auto d20 = AnalogData(20, 20);
    ASSERT_TRUE(ParseAnalogData(d20.data(), static_cast<uint32_t>(d20.size()), more));
    EXPECT_EQ(more[15], 25.0f);
    EXPECT_EQ(more[16], -7.0f);  // values past the 16th are not stored

    // Short replies leave the previous reading alone instead of passing for a fresh one.
    for (float& v : raw) v = -1.0f;
    // The last case claims 16 channels but has 61 bytes instead of the 65 needed, so checking the
    // count alone would let it through.
    struct { int count, present; } shorts[] = {{0, 0}, {15, 15}, {16, 15}};
    for (auto& s : shorts) {
        auto d = AnalogData(s.count, s.present);
        EXPECT_FALSE(ParseAnalogData(d.data(), static_cast<uint32_t>(d.size()), raw)) << s.count;
    }
    EXPECT_EQ(raw[0], -1.0f);
}

TEST(TypeK, ReferenceValues) {
    // The cold junction's voltage is added to the measured one in microvolts: 25 degrees
    // contributes 1000 and 0 degrees -12.5, hence 4000 - 12.5 = 3987.5 in the second row.
    struct { float cj, mv; double celsius; } cases[] = {
        {25.0f, 0.0f, 24.98},    // e = 1000, between 20 and 30
        {0.0f, 4.0f, 97.38},     // e = 3987.5, between 90 and 100
        {25.0f, 3.096f, 100.0},  // e exactly on the row of 100
        {25.0f, -1.0f, 0.0},     // e = 0 on the row of 0
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(typek::ThermocoupleKToCelsius(c.cj, c.mv), c.celsius) << c.mv;
    // Below the table the first sentinel is the lower neighbour.
    EXPECT_LT(typek::ThermocoupleKToCelsius(0.0f, -8.0f), -270.0);
    // An open thermocouple is capped at 65000 microvolts, far above the table.
    double capped = typek::ThermocoupleKToCelsius(25.0f, 1000.0f);
    EXPECT_NEAR(capped, 31194.0, 1.0);
    EXPECT_EQ(typek::ThermocoupleKToCelsius(25.0f, 1e30f), capped);
}

// NaN compares false with every table row, so it has to come out as NaN and not as a plausible
// temperature. The infinities end like any other voltage beyond the table's ends.
TEST(TypeK, UnmatchedVoltagesStayInsideTheTable) {
    EXPECT_TRUE(std::isnan(typek::ThermocoupleKToCelsius(25.0f, NAN)));
    EXPECT_TRUE(std::isnan(typek::ThermocoupleKToCelsius(NAN, 1.0f)));
    EXPECT_LT(typek::ThermocoupleKToCelsius(25.0f, -INFINITY), -270.0);
    EXPECT_NEAR(typek::ThermocoupleKToCelsius(25.0f, INFINITY), 31194.0, 1.0);
}

}  // namespace
