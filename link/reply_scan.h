// Taking one controller reply out of a receive ring as its bytes arrive.
// Platform-free: the clock and the waiting belong to the caller.
#pragma once

#include <cstdint>

#include "link/rx_ring.h"

// Results of reading one reply.
enum ReplyReadResult : uint32_t {
    ReplyComplete = 0,      // an acknowledgement with its data and check byte, in the buffer
    ReplyRefusedEB = 1,     // 15 EB
    ReplyRefused = 2,       // 15 and another code
    ReplyTimedOut = 3,      // no complete reply within the time-out
    ReplyUnrecognised = 4,  // first byte neither 06 nor 15, or more data than the buffer holds
};

// Where one reply read stands between polls of the ring.
struct ReplyScan {
    int State = 0;         // 0 header, 1 body, 2 discarding an over-long body
    uint32_t Pending = 0;  // bytes still to take in states 1 and 2
};

// Takes what the ring holds of the reply. Returns a ReplyReadResult once the reply is decided,
// or -1 while more bytes are needed. An acknowledgement whose length byte announces more than
// the buffer (capacity bytes) can hold is taken off the ring without being stored, so that its
// tail is not read as the next reply, and then counts as unrecognised.
int ReplyStep(RxRing& ring, ReplyScan& scan, uint8_t* buffer, uint32_t capacity);
