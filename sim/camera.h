// The block camera behind the controller: power-on start, VISCA replies, zoom and focus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace sim {

class Camera {
public:
    // Time from power-on to the network-change message; packets before it go unanswered.
    static constexpr double kStartSeconds = 2.0;

    void Power(bool on, double now);
    void Packet(const uint8_t* bytes, size_t count, double now);
    void Advance(double now);

    bool MessageWaiting() const { return !messages_.empty(); }
    std::vector<uint8_t> TakeMessage();

    bool powered() const { return powered_; }
    bool started() const { return started_; }
    int zoom = 0;
    int focus = 0;
    int focusMode = 0;      // 2 auto, 3 manual
    int whiteBalance = 0;
    int exposureMode = 0;
    int iris = 0;
    int focusNearLimit = 0;
    int mirror = 0;

    // Faults: the next packet answers with this error code (-1: none); no network change.
    int errorNext = -1;
    bool silent = false;

private:
    void Queue(std::vector<uint8_t> message) { messages_.push_back(std::move(message)); }
    void Command(const uint8_t* p, size_t n);
    void Inquiry(const uint8_t* p, size_t n);

    bool powered_ = false;
    bool started_ = false;
    double startAt_ = 0.0;
    std::deque<std::vector<uint8_t>> messages_;
};

}  // namespace sim
