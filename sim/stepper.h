// The reflow head's stepper drive: its text commands, echoes, moves over time and switches.
#pragma once

#include <deque>
#include <string>

namespace sim {

class StepperDrive {
public:
    // Physical heights, inches downward from the home switch's closing point.
    static constexpr double kEndOfTravel = 7.8;
    static constexpr double kTopStop = -0.25;
    static constexpr double kBottomStop = 8.0;

    explicit StepperDrive(double startHeight);

    // One command line as it came through the controller (carriage return removed).
    void Line(const std::string& line, double now);
    void Advance(double now);

    bool ReplyWaiting(double now) const;
    std::string TakeReply();

    // A controller reset loses the replies the controller held and halts the motor.
    void Reset(double now);

    double Height() const { return height_; }
    double Counter() const { return counter_; }
    bool Moving() const { return mode_ != Mode::Idle; }
    void PlaceHead(double height);

    double vm = 1.5;
    double accl = 20.0;
    double decl = 20.0;

private:
    enum class Mode { Idle, Move, Slew, Stopping };
    void Execute(const std::string& line, double now);
    void Queue(const std::string& text, double at);
    void Step(double dt, double now);
    void Finish(double now);

    double height_;
    double counter_ = 0.0;
    Mode mode_ = Mode::Idle;
    int dir_ = 1;            // +1 down, -1 up
    double speed_ = 0.0;     // along dir_
    double remaining_ = 0.0; // of a relative move
    double endHeight_ = 0.0; // where the relative move ends, exactly, unlike the summed steps
    double endCounter_ = 0.0;
    double slewSpeed_ = 0.0;
    std::string activeLine_; // the move whose echo waits for its end
    double last_ = 0.0;
    std::deque<std::string> waiting_;  // lines that wait for the move in progress
    struct Reply {
        double at;
        std::string text;
    };
    std::deque<Reply> replies_;
};

}  // namespace sim
