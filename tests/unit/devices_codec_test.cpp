// The stepper drive's and the camera's bytes: echo check and position parse inside the bytes
// received, move-time estimates, reply bounds, VISCA positions and start-up messages.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "link/device_codec.h"

namespace {

// The text in a heap block of exactly its size, so that a read past it is caught.
std::unique_ptr<uint8_t[]> Exact(const std::string& text) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[text.size() ? text.size() : 1]);
    std::memcpy(block.get(), text.data(), text.size());
    return block;
}

TEST(StepperEcho, FindsTheLineFromItsFirstCharacterOnly) {
    struct { const char* reply; bool echoes; } cases[] = {
        {"MOVR -0.400000\r\n", true},
        {"\r\nMOVR -0.400000\r\n", true},        // two other characters, then the line
        {"xyMOVR -0.400000", true},              // ends exactly with the line
        {"MOVR -0.300000\r\n", false},
        {"xyzw", false},                          // no M among the first L characters
        {"MMOVR -0.400000", false},               // the first M does not start the echo
        {"", false},
    };
    for (auto& c : cases) {
        std::string r = c.reply;
        auto block = Exact(r);
        EXPECT_EQ(StepperEchoMatches("MOVR -0.400000", block.get(), static_cast<uint32_t>(r.size())), c.echoes)
            << c.reply;
    }
}

TEST(StepperEcho, AnEchoCutShortByTheReplyLengthIsNotAMatch) {
    // The bytes after the reply hold the rest of the line (a stale earlier reply): only the
    // n bytes received count.
    const char line[] = "PRINT POS;";
    std::string r = "\r\nPRINT PO";
    auto block = Exact(r);
    EXPECT_FALSE(StepperEchoMatches(line, block.get(), static_cast<uint32_t>(r.size())));
    uint8_t buffer[32] = {};
    std::memcpy(buffer, "\r\nPRINT POS;", 12);
    EXPECT_FALSE(StepperEchoMatches(line, buffer, 10));
    EXPECT_TRUE(StepperEchoMatches(line, buffer, 12));
}

TEST(StepperPosition, ParsesTheNumberAtTheStartWithinTheBytes) {
    struct { std::string text; float value; } cases[] = {
        {"1.234000\r\n", 1.234f}, {"  -0.050000\r\n", -0.05f}, {"+7.800000", 7.8f},
        {"0.000000\r\n", 0.0f}, {"12", 12.0f}, {"3.5x9", 3.5f}, {"1e2\r\n", 100.0f}, {"2.5e", 2.5f},
        {".5", 0.5f}, {"7.", 7.0f},
        // Zero stays zero whatever its exponent: an exponent too large for a double must not
        // turn it into no number at all.
        {"0E+7000", 0.0f}, {"-0.000e400\r\n", 0.0f},
        // A drive that frames its replies with a line end first.
        {"\r\n1.234000\r\n", 1.234f}, {"\n-0.5", -0.5f}, {"\t 2.0", 2.0f},
    };
    for (auto& c : cases) {
        auto block = Exact(c.text);
        float position = -99.0f;
        EXPECT_TRUE(ParseStepperPosition(block.get(), static_cast<uint32_t>(c.text.size()), &position)) << c.text;
        EXPECT_FLOAT_EQ(position, c.value) << c.text;
    }
    // Digits after the reply's length are not part of it.
    const uint8_t buffer[] = {'1', '.', '5', '9', '9'};
    float position = 0.0f;
    EXPECT_TRUE(ParseStepperPosition(buffer, 3, &position));
    EXPECT_FLOAT_EQ(position, 1.5f);
}

// A reply without a digit where the number belongs is no position, not home.
TEST(StepperPosition, AReplyWithoutDigitsIsNoPosition) {
    for (std::string text : {"abc", "", "-", "+.", ".", "e5", "\r\n", "POS\r\n1.0", "nan", "-inf"}) {
        auto block = Exact(text);
        float position = 3.25f;
        EXPECT_FALSE(ParseStepperPosition(block.get(), static_cast<uint32_t>(text.size()), &position)) << text;
        EXPECT_FLOAT_EQ(position, 3.25f) << text;
    }
    const uint8_t buffer[] = {' ', ' ', '1', '.', '0'};
    float position = 3.25f;
    EXPECT_FALSE(ParseStepperPosition(buffer, 2, &position)) << "the digits lie past the reply's length";
}

TEST(StepperPosition, TheTravelAPositionReadMayGive) {
    struct { float position; bool within; } cases[] = {
        {0.0f, true}, {-0.05f, true}, {7.85f, true}, {3.9f, true},
        {-0.051f, false}, {7.851f, false}, {1e30f, false}, {-__builtin_inff(), false}, {__builtin_nanf(""), false},
    };
    for (auto& c : cases) EXPECT_EQ(PositionWithinTravel(c.position), c.within) << c.position;
}

TEST(MoveTime, EstimatesOfShortAndLongMoves) {
    struct { float d, vm; uint32_t ms; } cases[] = {
        {1.0f, 1.5f, 741}, {0.1f, 1.5f, 200}, {2.25f, 0.15f, 15007}, {0.0f, 1.5f, 0},
        {7.8f, 0.15f, 52007}, {0.005f, 1.5f, 44},
    };
    for (auto& c : cases) EXPECT_EQ(EstimateMoveTimeMs(c.d, c.vm), c.ms) << c.d << " at " << c.vm;
    // Before the drive's speed is known the long branch has no speed to divide by.
    EXPECT_EQ(EstimateMoveTimeMs(1.0f, 0.0f), UINT32_MAX);
}

// The time the drive needs: where the estimate's fixed branch point is wrong for slow moves
// (0.01 in at 0.15 in/s cruises, and takes longer than the estimate says), this is not.
TEST(MoveTime, TheDriveNeedsRampsAndCruise) {
    struct { float d, vm; uint32_t ms; } cases[] = {
        {1.0f, 1.5f, 742},      // 0.075 s of ramps and 0.667 s of cruise
        {0.005f, 1.5f, 32},     // never reaches its speed: 2 sqrt(d / a)
        {0.01f, 0.15f, 75},     // the estimate says 63
        {-0.25f, 0.15f, 1675},  // a distance's sign is its direction
        {0.0f, 1.5f, 0},
    };
    for (auto& c : cases) EXPECT_EQ(StepperMoveMs(c.d, c.vm), c.ms) << c.d << " at " << c.vm;
    EXPECT_GT(StepperMoveMs(0.01f, 0.15f), EstimateMoveTimeMs(0.01f, 0.15f));
    EXPECT_EQ(StepperMoveMs(1.0f, 0.0f), UINT32_MAX);
    EXPECT_EQ(StepperRunOutMs(1.5f), 75u);
    EXPECT_EQ(StepperRunOutMs(0.15f), 8u);
}

TEST(Visca, PositionDigitsAndPacketLengths) {
    uint8_t packet[9] = {0x81, 0x01, 0x04, 0x47, 0, 0, 0, 0, 0xFF};
    SplitViscaPosition(22528, packet);
    EXPECT_EQ(packet[4], 0x05); EXPECT_EQ(packet[5], 0x08); EXPECT_EQ(packet[6], 0x00); EXPECT_EQ(packet[7], 0x00);
    SplitViscaPosition(5120, packet);
    const uint8_t zoom[9] = {0x81, 0x01, 0x04, 0x47, 0x01, 0x04, 0x00, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(packet, zoom, 9), 0);
    SplitViscaPosition(49152 + 0x0ABC, packet);
    EXPECT_EQ(packet[4], 0x0C); EXPECT_EQ(packet[5], 0x0A); EXPECT_EQ(packet[6], 0x0B); EXPECT_EQ(packet[7], 0x0C);

    const uint8_t clear[] = {0x88, 0x01, 0x00, 0x01, 0xFF, 0x00};
    EXPECT_EQ(ViscaPacketLength(clear, sizeof clear), 5u);
    const uint8_t none[] = {0x81, 0x01};
    EXPECT_EQ(ViscaPacketLength(none, sizeof none), 2u);
}

TEST(Visca, IrisFromTheStoredAperture) {
    struct { uint8_t stored, iris; } cases[] = {{0, 15}, {17, 15}, {10, 9}, {1, 0}, {16, 15}};
    for (auto& c : cases) EXPECT_EQ(IrisFromAperture(c.stored), c.iris) << int(c.stored);
}

TEST(Visca, StartUpMessagesAndErrorsAreReadInsideTheirBytes) {
    struct { std::vector<uint8_t> visca; CameraMessageKind kind; } cases[] = {
        {{0x90, 0x38, 0xFF}, CameraNetworkChange},
        {{0x00, 0x90, 0x38, 0xFF}, CameraNetworkChange},
        {{0x90, 0x41, 0xFF}, CameraMessageOther},
        {{0x90, 0x38}, CameraMessageOther},            // 38 FF would lie past the message
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x90, 0x38, 0xFF}, CameraMessageForeign},
        {{}, CameraMessageForeign},
    };
    for (auto& c : cases) {
        std::string stored;
        stored.push_back(0x06);
        stored.push_back(static_cast<char>(c.visca.size()));
        stored.append(c.visca.begin(), c.visca.end());
        stored.push_back(0);
        auto block = Exact(stored);
        EXPECT_EQ(ClassifyCameraMessage(block.get()), c.kind) << c.visca.size();
    }
    const uint8_t error[] = {0x06, 0x04, 0x90, 0x61, 0x41, 0xFF, 0x00};
    EXPECT_TRUE(IsCameraErrorMessage(error));
    EXPECT_EQ(CameraMessageByte(error, 2), 0x41);
    const uint8_t ack[] = {0x06, 0x03, 0x90, 0x41, 0xFF, 0x00};
    EXPECT_FALSE(IsCameraErrorMessage(ack));
    const uint8_t cut[] = {0x06, 0x02, 0x90, 0x62, 0x41};
    EXPECT_TRUE(IsCameraErrorMessage(cut));
    EXPECT_EQ(CameraMessageByte(cut, 2), 0x00);
}

// A completion ends a command acknowledged earlier, so it never answers the packet just sent.
TEST(Visca, WhatAnswersAPacketJustSent) {
    struct { std::vector<uint8_t> visca; bool answers; } cases[] = {
        {{0x90, 0x41, 0xFF}, true},  {{0x90, 0x62, 0x41, 0xFF}, true}, {{0x90, 0x60, 0x02, 0xFF}, true},
        {{0x88, 0x30, 0x02, 0xFF}, true}, {{0x88, 0x01, 0x00, 0x01, 0xFF}, true}, {{0x90}, true},
        {{0x90, 0x51, 0xFF}, false}, {{0x90, 0x52, 0xFF}, false}, {{0x90, 0x38, 0xFF}, false},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> stored = {0x06, static_cast<uint8_t>(c.visca.size())};
        stored.insert(stored.end(), c.visca.begin(), c.visca.end());
        stored.push_back(0);
        EXPECT_EQ(AnswersCameraPacket(stored.data()), c.answers) << CameraMessageByte(stored.data(), 1) + 0;
    }
}

}  // namespace
