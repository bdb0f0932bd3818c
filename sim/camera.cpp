// The block camera behind the controller: power-on start, VISCA replies, zoom and focus.
#include "sim/camera.h"

#include <algorithm>
#include <cstdlib>

#include "sim/text.h"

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

// The share of a full travel the lens drives from one position to another.
double TravelShare(int from, int to, int range) {
    return std::min(1.0, std::abs(to - from) / static_cast<double>(range));
}

}  // namespace

bool CameraTiming::Set(const std::string& name, const std::string& ms) {
    double v = 0.0;
    if (!ParseNumber(ms, v) || !(v >= 0.0 && v <= 600000.0)) return false;
    double* field = name == "start-ms" ? &startSeconds : name == "ack-ms" ? &ackSeconds
                  : name == "travel-ms" ? &travelSeconds : nullptr;
    if (!field) return false;
    *field = v / 1000.0;
    return true;
}

void Camera::Power(bool on, double now) {
    if (on == powered_) return;
    // Power off forgets everything: registers, queued messages, a pending start.
    int error = errorNext;
    bool quiet = silent;
    CameraTiming kept = timing;
    *this = Camera();
    errorNext = error;
    silent = quiet;
    timing = kept;
    powered_ = on;
    startAt_ = now + timing.startSeconds;
}

void Camera::Advance(double now) {
    if (powered_ && !started_ && now >= startAt_) {
        started_ = true;
        if (!silent) messages_.push_back({0x90, 0x38, 0xFF});
    }
    while (!due_.empty() && due_.front().at <= now) {
        messages_.push_back(std::move(due_.front().message));
        due_.pop_front();
    }
}

// The queue must hold a message: front on an empty one is undefined.
std::vector<uint8_t> Camera::TakeMessage() {
    std::vector<uint8_t> m = messages_.front();
    messages_.pop_front();
    return m;
}

void Camera::QueueAt(double at, std::vector<uint8_t> message) {
    auto later = std::upper_bound(due_.begin(), due_.end(), at, [](double t, const Due& d) { return t < d.at; });
    due_.insert(later, Due{at, std::move(message)});
}

void Camera::Packet(const uint8_t* p, size_t n, double now) {
    Advance(now);
    if (!powered_ || !started_ || silent || n == 0) return;
    // Every packet is answered a moment after it comes, also while the lens still drives.
    double ackAt = now + timing.ackSeconds;
    if (errorNext >= 0) {
        QueueAt(ackAt, {0x90, 0x61, static_cast<uint8_t>(errorNext), 0xFF});
        errorNext = -1;
        return;
    }
    if (n < 3 || p[n - 1] != 0xFF) {
        QueueAt(ackAt, {0x90, 0x60, 0x02, 0xFF});  // syntax error
        return;
    }
    if (p[0] == 0x88) {
        // Broadcasts come back the way the chain passes them on.
        if (n == 5 && p[1] == 0x01 && p[2] == 0x00 && p[3] == 0x01) {
            // IF_Clear empties the camera's buffers: what it still owed is never sent.
            messages_.clear();
            due_.clear();
            busyUntil_ = now;
            QueueAt(ackAt, {0x88, 0x01, 0x00, 0x01, 0xFF});
        } else if (n == 4 && p[1] == 0x30) {
            QueueAt(ackAt, {0x88, 0x30, static_cast<uint8_t>(p[2] + 1), 0xFF});
        }
        return;
    }
    if (p[0] != 0x81) return;  // no camera at another address
    if (p[1] == 0x01) {
        Command(p, n, ackAt);
    } else if (p[1] == 0x09) {
        Inquiry(p, n, ackAt);
    } else {
        QueueAt(ackAt, {0x90, 0x60, 0x02, 0xFF});
    }
}

void Camera::Command(const uint8_t* p, size_t n, double ackAt) {
    // Commands are carried out in the order taken; a lens drive takes its share of a full
    // travel, anything else a moment.
    double takes = timing.ackSeconds;
    if (n >= 5 && p[2] == 0x04) {
        uint8_t c = p[3];
        if (n == 9 && c == 0x47) {
            int to = Nibbles(p + 4);
            takes = timing.travelSeconds * TravelShare(zoom, to, kZoomRange);
            zoom = to;
        } else if (n == 9 && c == 0x48) {
            int to = Nibbles(p + 4);
            takes = timing.travelSeconds * TravelShare(focus, to, kFocusRange);
            focus = to;
        } else if (n == 9 && c == 0x28) focusNearLimit = Nibbles(p + 4);
        else if (n == 9 && c == 0x4B) iris = Nibbles(p + 4);
        else if (n == 6 && c == 0x38) focusMode = p[4];
        else if (n == 6 && c == 0x35) whiteBalance = p[4];
        else if (n == 6 && c == 0x39) exposureMode = p[4];
        else if (n == 6 && c == 0x61) mirror = p[4];
    }
    QueueAt(ackAt, {0x90, 0x41, 0xFF});
    busyUntil_ = std::max(ackAt, busyUntil_) + takes;
    QueueAt(busyUntil_, {0x90, 0x51, 0xFF});
}

void Camera::Inquiry(const uint8_t* p, size_t n, double ackAt) {
    if (n == 5 && p[2] == 0x04 && p[3] == 0x47) QueueAt(ackAt, PositionReply(zoom));
    else if (n == 5 && p[2] == 0x04 && p[3] == 0x48) QueueAt(ackAt, PositionReply(focus));
    else QueueAt(ackAt, {0x90, 0x60, 0x02, 0xFF});
}

}  // namespace sim
