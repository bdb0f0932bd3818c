// The stepper drive's and the camera's bytes: echo check, position text, move times, VISCA
// positions and messages. Platform-free, so the unit tests and fuzzers reach it natively.
#pragma once

#include <cstdint>

// The head's travel below home, inches.
constexpr float kHeadTravel = 7.8f;

// The head stands at a height when the drive's count lies within this of it, both ends in.
constexpr float kAtHeightTolerance = 0.002f;
constexpr bool CountAtHeight(float count, float height) {
    return height - kAtHeightTolerance <= count && count <= height + kAtHeightTolerance;
}

// True when the reply text (n bytes, not terminated) holds the line (without its CR) from the
// first place where the line's first character appears. The echo must lie wholly inside the
// n bytes received.
bool StepperEchoMatches(const char* line, const uint8_t* text, uint32_t n);

// The decimal number at the start of the n bytes (leading white space, line ends included,
// skipped; the number ends at the first byte that cannot continue it) into *position. False,
// with *position untouched, when no digit starts there: such a reply says nothing of where
// the head stands.
bool ParseStepperPosition(const uint8_t* text, uint32_t n, float* position);

// Where a position read may put the head, once the drive counts from home: its travel, with
// room for a stop's run-out and the homing's last steps. A read outside says the drive's count
// is wrong.
constexpr float kPositionReadLow = -0.05f;
constexpr float kPositionReadHigh = kHeadTravel + 0.05f;
constexpr bool PositionWithinTravel(float p) { return p >= kPositionReadLow && p <= kPositionReadHigh; }

// Milliseconds a relative move of d inches takes at maximum speed vm and acceleration 20.
uint32_t EstimateMoveTimeMs(float d, float vm);

// How long the drive may take to answer a line, any line: the drive answers when it takes
// it, so this is the reply's way through the controller with room for a busy link.
constexpr uint32_t kStepperReplyBoundMs = 5000;

// Milliseconds the drive needs for a relative move of d inches at maximum speed vm, ramping
// up and down at 20 in/s^2: unlike the estimate, right also where a slow move reaches its
// speed within a short distance. UINT32_MAX without a speed.
uint32_t StepperMoveMs(float d, float vm);

// Milliseconds a stop takes to bring the head to a stand from speed vm (20 in/s^2).
uint32_t StepperRunOutMs(float vm);

// Bytes 4 to 7 of a zoom or focus packet: the four hexadecimal digits of v, most significant
// first.
void SplitViscaPosition(int32_t v, uint8_t* packet);

// Bytes of a VISCA packet up to and including its first FF; max when there is none.
uint32_t ViscaPacketLength(const uint8_t* packet, uint32_t max);

// The iris byte from the stored aperture: one less in 8-bit arithmetic, at most 15.
uint8_t IrisFromAperture(uint8_t stored);

// What a camera message as stored (06, n, n VISCA bytes, check) says at start-up.
enum CameraMessageKind : uint32_t {
    CameraMessageForeign = 0,   // no 90 among its first six VISCA bytes
    CameraNetworkChange = 1,    // 90 38 FF: the camera has started
    CameraMessageOther = 2,     // some other message of the camera
};
CameraMessageKind ClassifyCameraMessage(const uint8_t* reply);

// True when the stored message is a camera error (its second VISCA byte is 6y).
bool IsCameraErrorMessage(const uint8_t* reply);

// True when the stored message can be the camera's first answer to a command or broadcast
// just sent (an acknowledgement, an error, a broadcast coming back): not a completion (90 5y),
// which ends a command acknowledged before, nor a network change (90 38).
bool AnswersCameraPacket(const uint8_t* reply);

// VISCA byte i of a stored message, 0 past the bytes received.
uint8_t CameraMessageByte(const uint8_t* reply, uint32_t i);
