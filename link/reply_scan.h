// Taking one controller reply out of a receive ring as its bytes arrive.
// Platform-free: the clock and the waiting belong to the caller.
#pragma once

#include <cstdint>

// Results of reading one reply.
enum ReplyReadResult : uint32_t {
    ReplyComplete = 0,      // an acknowledgement with its data and check byte, in the buffer
    ReplyRefusedEB = 1,     // 15 EB
    ReplyRefused = 2,       // 15 and another code
    ReplyTimedOut = 3,      // no complete reply within the time-out
    ReplyUnrecognised = 4,  // first byte neither 06 nor 15, or more data than the buffer holds
};

// An acknowledgement's first byte, and the bytes of its frame around its data: the first byte,
// the length byte and the check byte.
constexpr uint8_t kReplyAck = 0x06;
constexpr uint32_t kReplyFrameBytes = 3;

// Where one reply read stands between polls of the ring.
struct ReplyScan {
    int State = 0;         // 0 header, 1 body, 2 discarding an over-long body
    uint32_t Pending = 0;  // bytes still to take in states 1 and 2
};

// Decides a reply by its first two bytes: a ReplyReadResult, or -1 when a body of
// scan.Pending bytes follows (scan then stands in state 1, or 2 when it does not fit).
int ReplyHeader(uint8_t first, uint8_t second, ReplyScan& scan, uint32_t capacity);

// How many bytes the input must hold before the next ReplyStep can move on.
inline uint32_t ReplyBytesWanted(const ReplyScan& scan) { return scan.State == 0 ? 2 : scan.Pending; }

// Takes what the input holds of the reply. Returns a ReplyReadResult once the reply is decided,
// or -1 while more bytes are needed. An acknowledgement whose length byte announces more than
// the buffer (capacity bytes) can hold is taken off the input without being stored, so that
// its tail is not read as the next reply, and then counts as unrecognised.
// Input is anything with the consumer's side of a receive ring: Available() and Take().
template <class Input>
int ReplyStep(Input& in, ReplyScan& scan, uint8_t* buffer, uint32_t capacity) {
    if (scan.State == 0) {
        if (in.Available() < 2) return -1;
        buffer[0] = in.Take();
        buffer[1] = in.Take();
        int decided = ReplyHeader(buffer[0], buffer[1], scan, capacity);
        if (decided >= 0) return decided;
    }
    if (in.Available() < scan.Pending) return -1;
    if (scan.State == 1) {
        for (uint32_t i = 0; i < scan.Pending; ++i) buffer[2 + i] = in.Take();
        return ReplyComplete;
    }
    for (uint32_t i = 0; i < scan.Pending; ++i) in.Take();
    return ReplyUnrecognised;
}
