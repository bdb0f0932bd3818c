// The block camera behind the controller: power-on start, VISCA replies, zoom and focus.
#include "sim/camera.h"

namespace sim {
namespace {

// Simulates a VISCA camera that answers through a message queue. Power sets a start time, Advance
// queues the start message once it is reached, and packets before that are dropped. A later packet
// passes the forced error, framing and address checks before it sets a register or reads one back.
// The caller supplies the time, so nothing here waits.
int Nibbles(const uint8_t* p) {
    return ((p[0] & 15) << 12) | ((p[1] & 15) << 8) | ((p[2] & 15) << 4) | (p[3] & 15);
}

// The inverse of Nibbles, one nibble per byte: 0x1234 goes out as 01 02 03 04 between header and
// terminator.
std::vector<uint8_t> PositionReply(int v) {
    return {0x90, 0x50, static_cast<uint8_t>((v >> 12) & 15), static_cast<uint8_t>((v >> 8) & 15),
            static_cast<uint8_t>((v >> 4) & 15), static_cast<uint8_t>(v & 15), 0xFF};
}

}  // namespace

void Camera::Power(bool on, double now) {
    // Repeating the current state must not wipe the registers or restart the delay.
    if (on == powered_) return;
    // Power off forgets everything: registers, queued messages, a pending start.
    int error = errorNext;
    bool quiet = silent;
    *this = Camera();
    errorNext = error;
    silent = quiet;
    powered_ = on;
    startAt_ = now + kStartSeconds;
}

void Camera::Advance(double now) {
    if (powered_ && !started_ && now >= startAt_) {
        started_ = true;
        if (!silent) Queue({0x90, 0x38, 0xFF});
    }
}

// The queue must hold a message: front on an empty one is undefined.
std::vector<uint8_t> Camera::TakeMessage() {
    std::vector<uint8_t> m = messages_.front();
    messages_.pop_front();
    return m;
}

void Camera::Packet(const uint8_t* p, size_t n, double now) {
    // Catching up first puts a due start message ahead of this packet's reply.
    Advance(now);
    if (!powered_ || !started_ || n == 0) return;
    // One-shot: the next packet, even a malformed one, gets this error and is not carried out.
    if (errorNext >= 0) {
        Queue({0x90, 0x61, static_cast<uint8_t>(errorNext), 0xFF});
        errorNext = -1;
        return;
    }
    if (n < 3 || p[n - 1] != 0xFF) {
        Queue({0x90, 0x60, 0x02, 0xFF});  // syntax error
        return;
    }
    if (p[0] == 0x88) {
        // Broadcasts come back the way the chain passes them on.
        if (n == 5 && p[1] == 0x01 && p[2] == 0x00 && p[3] == 0x01) {
            // Replies still waiting are dropped, so the echo is the only message left.
            messages_.clear();
            Queue({0x88, 0x01, 0x00, 0x01, 0xFF});
        } else if (n == 4 && p[1] == 0x30) {
            // The address goes back one higher: 88 30 01 FF returns as 88 30 02 FF.
            Queue({0x88, 0x30, static_cast<uint8_t>(p[2] + 1), 0xFF});
        }
        return;
    }
    if (p[0] != 0x81) return;  // no camera at another address
    if (p[1] == 0x01) {
        Command(p, n);
    } else if (p[1] == 0x09) {
        Inquiry(p, n);
    } else {
        Queue({0x90, 0x60, 0x02, 0xFF});
    }
}

void Camera::Command(const uint8_t* p, size_t n) {
    if (n >= 5 && p[2] == 0x04) {
        uint8_t c = p[3];
        if (n == 9 && c == 0x47) zoom = Nibbles(p + 4);
        else if (n == 9 && c == 0x48) focus = Nibbles(p + 4);
        else if (n == 9 && c == 0x28) focusNearLimit = Nibbles(p + 4);
        else if (n == 9 && c == 0x4B) iris = Nibbles(p + 4);
        else if (n == 6 && c == 0x38) focusMode = p[4];
        else if (n == 6 && c == 0x35) whiteBalance = p[4];
        else if (n == 6 && c == 0x39) exposureMode = p[4];
        else if (n == 6 && c == 0x61) mirror = p[4];
    }
    // Acknowledge and completion are queued together, also for a command that matched nothing
    // above.
    Queue({0x90, 0x41, 0xFF});
    Queue({0x90, 0x51, 0xFF});
}

void Camera::Inquiry(const uint8_t* p, size_t n) {
    if (n == 5 && p[2] == 0x04 && p[3] == 0x47) Queue(PositionReply(zoom));
    else if (n == 5 && p[2] == 0x04 && p[3] == 0x48) Queue(PositionReply(focus));
    else Queue({0x90, 0x60, 0x02, 0xFF});
}

}  // namespace sim
