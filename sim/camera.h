// The block camera behind the controller: power-on start, VISCA replies, zoom and focus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace sim {

// How long the camera takes: to start after power-on, to answer a packet, to drive its zoom
// or focus lens from one end of its range to the other.
struct CameraTiming {
    double startSeconds = 2.0;
    double ackSeconds = 0.005;
    double travelSeconds = 1.5;

    // Sets one of them from a name ("start-ms", "ack-ms", "travel-ms") and a number of
    // milliseconds (0 to 600000); false when either is not understood.
    bool Set(const std::string& name, const std::string& ms);
};

class Camera {
public:
    // The lens ranges a full travel crosses: zoom wide to tele, focus far to near.
    static constexpr int kZoomRange = 0x4000;
    static constexpr int kFocusRange = 0xC000 - 0x1000;

    void Power(bool on, double now);
    void Packet(const uint8_t* bytes, size_t count, double now);
    void Advance(double now);

    bool MessageWaiting() const { return !messages_.empty(); }
    // Messages that are on their way: an answer not yet sent, a travel not yet ended.
    bool MessagesDue() const { return !due_.empty(); }
    std::vector<uint8_t> TakeMessage();

    bool powered() const { return powered_; }
    bool started() const { return started_; }
    CameraTiming timing;
    int zoom = 0;
    int focus = 0;
    int focusMode = 0;      // 2 auto, 3 manual
    int whiteBalance = 0;
    int exposureMode = 0;
    int iris = 0;
    int focusNearLimit = 0;
    int mirror = 0;

    // Faults: the next packet answers with this error code (-1: none); a camera that sends
    // nothing at all, not even its network change.
    int errorNext = -1;
    bool silent = false;

private:
    struct Due {
        double at;
        std::vector<uint8_t> message;
    };
    // Keeps the messages in the order they are due; those due together in the order queued.
    void QueueAt(double at, std::vector<uint8_t> message);
    void Command(const uint8_t* p, size_t n, double ackAt);
    void Inquiry(const uint8_t* p, size_t n, double ackAt);

    bool powered_ = false;
    bool started_ = false;
    double startAt_ = 0.0;
    // When the commands taken so far have all been carried out: one lens drive at a time.
    double busyUntil_ = 0.0;
    std::deque<Due> due_;
    std::deque<std::vector<uint8_t>> messages_;
};

}  // namespace sim
