// The reflow head's stepper drive: its text commands, echoes, moves over time and switches.
#include "sim/stepper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "sim/text.h"

namespace sim {
namespace {

// Simulates a motor drive that takes text lines and answers with time-stamped replies. Line first
// brings the motion up to the caller's time, then runs the line or holds it back behind a move.
// Advance walks the motion in fixed steps, and Finish releases the pending echo and starts what
// waited. Callers check ReplyWaiting before TakeReply, which reads the front of the queue without
// testing for an empty one.
const double kStepSeconds = 0.0005;

// Drops blanks as well as raising case, so "movr 1.5" matches as "MOVR1.5". It serves for matching
// only; echoes use the line as received.
std::string Upper(const std::string& s) {
    std::string u;
    for (char c : s) {
        if (c != ' ' && c != '\t') u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return u;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The number after a prefix; a leading sign is part of it.
bool NumberAfter(const std::string& s, size_t at, double& v) {
    return ParseNumber(s.substr(at), v);
}

}  // namespace

StepperDrive::StepperDrive(double startHeight) : height_(startHeight) {}

void StepperDrive::PlaceHead(double height) {
    height_ = std::clamp(height, kTopStop, kBottomStop);
}

void StepperDrive::Queue(const std::string& text, double at) {
    if (silent) return;
    std::string framed = framing == Framing::Leading ? "\r\n" + text + "\r\n" : text + "\r\n";
    replies_.push_back({at, framed});
}

bool StepperDrive::ReplyWaiting(double now) const {
    return !replies_.empty() && replies_.front().at <= now;
}

std::string StepperDrive::TakeReply() {
    std::string t = replies_.front().text;
    replies_.pop_front();
    return t;
}

void StepperDrive::Tell(const char* what, const std::string& text, double at) const {
    if (!onMotion) return;
    std::string t = text.empty() ? "" : text + " ";
    onMotion(what, t + Format("height=%f counter=%f", height_, counter_), at);
}

void StepperDrive::Reset(double now) {
    Advance(now);
    if (mode_ != Mode::Idle) Tell("stop", "controller reset", now);
    replies_.clear();
    waiting_.clear();
    mode_ = Mode::Idle;
    speed_ = 0.0;
}

void StepperDrive::SetMotorPower(bool on, double now) {
    Advance(now);
    if (!on && mode_ != Mode::Idle) {
        // Without power the motor neither drives nor brakes under control: it stands at once.
        mode_ = Mode::Idle;
        speed_ = 0.0;
        waiting_.clear();
        Tell("stop", "motor power cut", now);
    }
    power_ = on;
}

void StepperDrive::Line(const std::string& line, double now) {
    Advance(now);
    // The drive types every line back as it takes it; the echo says nothing of a move's end.
    Queue(line, now);
    std::string u = Upper(line);
    if (u == "SSTP") {
        waiting_.clear();
        if (mode_ == Mode::Move || mode_ == Mode::Slew) {
            mode_ = Mode::Stopping;
            stopCause_ = line;
        }
        return;
    }
    if (StartsWith(u, "MOVR") || StartsWith(u, "SLEW")) {
        if (mode_ != Mode::Idle) {
            waiting_.push_back(line);
            return;
        }
        StartMotion(line, now);
        return;
    }
    Execute(line, now);
}

void StepperDrive::StartMotion(const std::string& line, double now) {
    std::string u = Upper(line);
    double v = 0.0;
    if (!NumberAfter(u, 4, v) || v == 0.0) return;
    if (!power_) {
        Tell("refused", line + " (motor without power)", now);
        return;
    }
    dir_ = v > 0 ? 1 : -1;
    speed_ = 0.0;
    if (StartsWith(u, "MOVR")) {
        remaining_ = std::fabs(v);
        endHeight_ = std::clamp(height_ + v, kTopStop, kBottomStop);
        endCounter_ = counter_ + v;
        mode_ = Mode::Move;
    } else {
        slewSpeed_ = std::fabs(v);
        mode_ = Mode::Slew;
    }
    Tell("start", line, now);
}

void StepperDrive::Execute(const std::string& line, double now) {
    std::string u = Upper(line);
    double v = 0.0;
    if (u == "PRINTPOS;" || u == "PRINTPOS") {
        // The live counter, also while the head moves.
        Queue(positionText ? *positionText : Format("%f", counter_), now);
    } else if (StartsWith(u, "POS=") && NumberAfter(u, 4, v)) {
        endCounter_ += v - counter_;
        counter_ = v;
    } else if (StartsWith(u, "VM=") && NumberAfter(u, 3, v) && v > 0) {
        vm = v;
    } else if (StartsWith(u, "ACCL=") && NumberAfter(u, 5, v) && v > 0) {
        accl = v;
    } else if (StartsWith(u, "DECL=") && NumberAfter(u, 5, v) && v > 0) {
        decl = v;
    }
    // MUNIT, EUNIT, MRC, MAC, MHC and anything unknown: echoed and otherwise ignored. Speeds
    // and ramps take effect with the next move.
}

void StepperDrive::Finish(const char* what, const std::string& text, double now) {
    mode_ = Mode::Idle;
    speed_ = 0.0;
    Tell(what, text, now);
    while (mode_ == Mode::Idle && !waiting_.empty()) {
        std::string next = waiting_.front();
        waiting_.pop_front();
        StartMotion(next, now);
    }
}

void StepperDrive::Step(double dt, double now) {
    double step = 0.0;
    switch (mode_) {
    case Mode::Idle:
        return;
    case Mode::Move:
        // Never faster than the deceleration allows for what is left, so the move ends exactly.
        speed_ = std::min({vm, speed_ + accl * dt, std::sqrt(2.0 * decl * remaining_)});
        step = std::min(speed_ * dt, remaining_);
        remaining_ -= step;
        break;
    case Mode::Slew:
        speed_ = std::min(slewSpeed_, speed_ + accl * dt);
        step = speed_ * dt;
        break;
    case Mode::Stopping:
        speed_ = std::max(0.0, speed_ - decl * dt);
        step = speed_ * dt;
        break;
    }
    double moved = dir_ * step;
    double wanted = height_ + moved;
    height_ = std::clamp(wanted, kTopStop, kBottomStop);
    // Against a hard stop the motor stalls: its counter goes on with the commanded steps, and
    // a slew ends there.
    counter_ += moved;
    if (wanted != height_ && mode_ == Mode::Slew) {
        Finish("stop", "hard stop", now);
        return;
    }
    if (mode_ == Mode::Move && remaining_ <= 0.0) {
        height_ = endHeight_;
        counter_ = endCounter_;
        Finish("end", "", now);
    } else if (mode_ == Mode::Stopping && speed_ <= 0.0) {
        Finish("stop", stopCause_, now);
    }
}

void StepperDrive::Advance(double now) {
    if (mode_ == Mode::Idle) {
        last_ = std::max(last_, now);
        return;
    }
    // Time short of a full step stays in last_ for the next call: 0.0012 s runs two steps and
    // leaves 0.0002 s.
    while (last_ + kStepSeconds <= now && mode_ != Mode::Idle) {
        last_ += kStepSeconds;
        Step(kStepSeconds, last_);
    }
    if (mode_ == Mode::Idle) last_ = std::max(last_, now);
}

}  // namespace sim
