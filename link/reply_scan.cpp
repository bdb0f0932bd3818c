// Taking one controller reply out of a receive ring as its bytes arrive.
#include "link/reply_scan.h"

int ReplyHeader(uint8_t first, uint8_t second, ReplyScan& scan, uint32_t capacity) {
    if (first == 0x15) return second == 0xEB ? ReplyRefusedEB : ReplyRefused;
    if (first != kReplyAck) return ReplyUnrecognised;
    scan.Pending = second + 1u;
    scan.State = 2u + scan.Pending <= capacity ? 1 : 2;
    return -1;
}
