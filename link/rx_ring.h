// The receive ring of one serial port: the reader thread stores, the reply reader takes.
// Platform-free, so the reply parsing can be tested natively.
#pragma once

#include <atomic>
#include <cstdint>

// One producer (the port's reader thread) and one consumer (the thread holding the link
// mutex). Each index is written by one side only, published with release ordering after the
// byte it covers and read with acquire ordering by the other side, so no lock is needed.
struct RxRing {
    static constexpr uint32_t kSize = 1024;

    uint8_t Bytes[kSize];
    std::atomic<uint32_t> WriteIndex{0};
    std::atomic<uint32_t> ReadIndex{0};

    // Only while neither side runs (the port is being opened).
    void Reset() {
        WriteIndex.store(0, std::memory_order_relaxed);
        ReadIndex.store(0, std::memory_order_relaxed);
    }

    // The indexes count bytes modulo 2^32; their difference survives their wrap.
    uint32_t Available() const {
        return WriteIndex.load(std::memory_order_acquire) -
               ReadIndex.load(std::memory_order_acquire);
    }

    // Producer: false (and the byte is lost) when kSize bytes are unread.
    bool Put(uint8_t byte) {
        uint32_t w = WriteIndex.load(std::memory_order_relaxed);
        if (w - ReadIndex.load(std::memory_order_acquire) >= kSize) return false;
        Bytes[w % kSize] = byte;
        WriteIndex.store(w + 1, std::memory_order_release);
        return true;
    }

    // Consumer: drops every byte stored so far; returns how many there were.
    uint32_t Discard() {
        uint32_t r = ReadIndex.load(std::memory_order_relaxed);
        uint32_t w = WriteIndex.load(std::memory_order_acquire);
        ReadIndex.store(w, std::memory_order_release);
        return w - r;
    }

    // Consumer: only after Available() has shown the byte.
    uint8_t Take() {
        uint32_t r = ReadIndex.load(std::memory_order_relaxed);
        uint8_t byte = Bytes[r % kSize];
        ReadIndex.store(r + 1, std::memory_order_release);
        return byte;
    }
};
