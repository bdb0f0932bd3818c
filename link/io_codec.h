// Bit positions and payload layouts of the controller's inputs, outputs, loops and analog
// reply. Platform-free: shared by the commands, their unit tests and the fuzzers.
#pragma once

#include <cstddef>
#include <cstdint>

struct BitPlace {
    uint8_t Byte;
    uint8_t Mask;
};

constexpr int kDigitalInputCount = 13;   // inputs 1 to 13
constexpr int kDigitalOutputCount = 15;  // outputs 0 to 14
constexpr int kAnalogOutputCount = 5;    // channels 0 to 4
constexpr int kStatusIndexCount = 6;     // indexes 1 to 6
constexpr int kRawAnalogCount = 16;

// Where digital input 1..13 sits in the op 6 reply data; false outside that range.
bool DigitalInputPlace(int input, BitPlace* place);

// Where digital output 0..14 sits in the op 7 payload; false outside that range.
bool DigitalOutputPlace(int output, BitPlace* place);

// The status byte mask of ReadControllerStatus index 1..6; 0 outside that range.
uint8_t ControllerStatusMask(int index);

// Level 0.0..1.0 as the op 8 byte: level x 255 truncated toward zero, low 8 bits kept.
uint8_t AnalogLevelByte(float level);

// Little-endian IEEE single precision, unaligned.
void PutF32(uint8_t* at, float value);
float GetF32(const uint8_t* at);

// Op 10 payload (5 bytes): loop, set point.
size_t LoopSetPointPayload(uint8_t loop, float setPoint, uint8_t* out);

// Op 9 payload (10 bytes): loop, mode, gain, integration.
size_t LoopTuningPayload(uint8_t loop, uint8_t mode, float gain, float integration, uint8_t* out);

// The op 5 reply data (count, then count values) into raw[16]. False, with raw untouched, when
// the data do not carry all 16 channels: a short reply must not pass for a fresh reading.
bool ParseAnalogData(const uint8_t* data, uint32_t length, float raw[kRawAnalogCount]);
