// Feeds arbitrary bytes, in arbitrary pieces, to the reply reader and the analog reply parser.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "link/frame_codec.h"
#include "link/io_codec.h"
#include "link/reply_scan.h"
#include "link/rx_ring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the buffer's capacity (the product's buffers hold 100) and how many
    // bytes arrive between polls.
    uint32_t capacity = 3 + data[0] % 128;
    uint32_t piece = 1 + (data[0] >> 5);
    data++, size--;

    static RxRing ring;
    ring.Reset();
    uint8_t* buffer = new uint8_t[capacity];
    ReplyScan scan;
    size_t fed = 0;
    while (fed < size || ring.Available() > 0) {
        for (uint32_t i = 0; i < piece && fed < size; ++i)
            if (!ring.Put(data[fed])) break;
            else ++fed;
        int result = ReplyStep(ring, scan, buffer, capacity);
        if (result == ReplyComplete) {
            // A complete reply always fits its buffer.
            if (buffer[1] + 3u > capacity) __builtin_trap();
            float raw[kRawAnalogCount];
            if (frame::SumsToZero(buffer, buffer[1] + 3u)) ParseAnalogData(buffer + 2, buffer[1], raw);
        }
        if (result >= 0) scan = ReplyScan();
        else if (fed >= size) break;  // waiting for bytes that never come: the time-out's case
    }
    delete[] buffer;
    return 0;
}
