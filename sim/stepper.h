// The reflow head's stepper drive: its text commands, echoes, moves over time and switches.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace sim {

class StepperDrive {
public:
    // Physical heights, inches downward from the home switch's closing point. Homing leaves the
    // head 0.05 above that point (to within its 1/2048-inch step) and calls it 0.0, so the
    // end-of-travel switch closes where the program counts 7.8: a thousandth early, so that a
    // head homed anywhere in that step finds it closed at 7.8.
    static constexpr double kHomeOffset = 0.05;
    static constexpr double kEndOfTravel = 7.8 - kHomeOffset - 0.001;
    static constexpr double kTopStop = -0.25;
    static constexpr double kBottomStop = 8.0;

    // How a reply is framed: as typed back, or with a line end before it as some drives send.
    enum class Framing { Plain, Leading };

    explicit StepperDrive(double startHeight);

    // One command line as it came through the controller (carriage return removed).
    void Line(const std::string& line, double now);
    void Advance(double now);

    bool ReplyWaiting(double now) const;
    std::string TakeReply();

    // A controller reset loses the replies the controller held and halts the motor.
    void Reset(double now);

    // The head safety switch cuts the motor's power: the head stands where it is at once, and
    // while it is cut no move runs (lines are still taken and echoed).
    void SetMotorPower(bool on, double now);
    bool MotorPower() const { return power_; }

    double Height() const { return height_; }
    double Counter() const { return counter_; }
    bool Moving() const { return mode_ != Mode::Idle; }
    // The head is driven downward (a move, a slew, or the run-out of a stop).
    bool MovingDown() const { return mode_ != Mode::Idle && dir_ > 0; }
    void PlaceHead(double height);

    Framing framing = Framing::Plain;
    // Answers every "PRINT POS;" with this text instead of its counter (a drive that reports
    // something else than a position); none: the counter.
    std::optional<std::string> positionText;
    // A drive that takes and carries out its lines but never answers.
    bool silent = false;
    double vm = 1.5;
    double accl = 20.0;
    double decl = 20.0;

    // Told of each move's start, end and stop: what ("start", "end", "stop"), the line or the
    // cause, and the time; the drive's height and counter are read from the drive.
    std::function<void(const char* what, const std::string& text, double at)> onMotion;

private:
    enum class Mode { Idle, Move, Slew, Stopping };
    void Execute(const std::string& line, double now);
    void StartMotion(const std::string& line, double now);
    void Queue(const std::string& text, double at);
    void Step(double dt, double now);
    void Finish(const char* what, const std::string& text, double now);
    void Tell(const char* what, const std::string& text, double at) const;

    double height_;
    double counter_ = 0.0;
    bool power_ = true;
    Mode mode_ = Mode::Idle;
    int dir_ = 1;            // +1 down, -1 up
    double speed_ = 0.0;     // along dir_
    double remaining_ = 0.0; // of a relative move
    double endHeight_ = 0.0; // where the relative move ends, exactly, unlike the summed steps
    double endCounter_ = 0.0;
    double slewSpeed_ = 0.0;
    std::string stopCause_;  // the line that began the stop under way
    double last_ = 0.0;
    std::deque<std::string> waiting_;  // moves taken while another runs; they run in turn
    struct Reply {
        double at;
        std::string text;
    };
    std::deque<Reply> replies_;
};

}  // namespace sim
