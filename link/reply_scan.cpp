// Taking one controller reply out of a receive ring as its bytes arrive.
#include "link/reply_scan.h"

int ReplyStep(RxRing& ring, ReplyScan& scan, uint8_t* buffer, uint32_t capacity) {
    if (scan.State == 0) {
        if (ring.Available() < 2) return -1;
        buffer[0] = ring.Take();
        buffer[1] = ring.Take();
        if (buffer[0] == 0x15) return buffer[1] == 0xEB ? ReplyRefusedEB : ReplyRefused;
        if (buffer[0] != 0x06) return ReplyUnrecognised;
        scan.Pending = buffer[1] + 1u;
        scan.State = 2u + scan.Pending <= capacity ? 1 : 2;
    }
    if (ring.Available() < scan.Pending) return -1;
    if (scan.State == 1) {
        for (uint32_t i = 0; i < scan.Pending; ++i) buffer[2 + i] = ring.Take();
        return ReplyComplete;
    }
    for (uint32_t i = 0; i < scan.Pending; ++i) ring.Take();
    return ReplyUnrecognised;
}
