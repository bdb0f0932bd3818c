// The simulated station as one object: the controller's frames and replies on its ports, the
// boot monitor, inputs and outputs, the devices behind the controller, faults, the control
// commands and the transcript. Time is given by the caller (seconds), so tests can drive it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/camera.h"
#include "sim/stepper.h"
#include "sim/thermal.h"

namespace sim {

// The hardware record of a fresh station: the program's own defaults, a blower delay of 10 s and
// a bypass delay of 5 s among them.
extern const std::array<uint8_t, 32> kDefaultHardware;

struct Options {
    int controllerPort = 1;
    std::vector<int> silentPorts;
    bool pace = false;            // 19200 baud on the wire in both directions
    bool programRunning = false;
    double head = 0.0;
    // Stepper replies with a line end before them, as some drives frame them.
    bool leadingLineEnd = false;
    // Seconds of heating and cooling a real second counts for (1 to 1000); only the thermal
    // model runs faster: the wire, the stepper and the camera keep real time.
    double timeScale = 1.0;
    CameraTiming camera;
    // A reset leaves the digital and analog outputs as they are (the camera keeps its power)
    // instead of switching them all off.
    bool resetKeepsOutputs = false;
    // Degrees C that the thermocouples' cold ends sit below the cold-junction sensor's reading
    // (channel 0): a thermocouple read without shifts reads about this much high.
    double tcOffset = ThermalModel::kDefaultTcOffset;
    // The hardware record the station starts with (and a restart brings back).
    std::array<uint8_t, 32> hardware = kDefaultHardware;
};

class Station {
public:
    static constexpr double kByteSeconds = 10.0 / 19200.0;
    static constexpr double kResyncSeconds = 0.1;
    static constexpr double kMinTimeScale = 1.0, kMaxTimeScale = 1000.0;
    static constexpr double kMaxTcOffset = 20.0;
    // After acknowledging a reset the controller reboots and hears nothing: less than the 600 ms
    // a program leaves it, but long enough that a request sent without that pause is lost.
    static constexpr double kRebootSeconds = 0.4;

    explicit Station(const Options& options);

    // Receives every transcript line (without its newline).
    void SetTranscript(std::function<void(const std::string&)> sink) { transcript_ = std::move(sink); }

    bool HasPort(int port) const;
    bool IsControllerPort(int port) const { return port == options_.controllerPort; }

    void Receive(int port, const uint8_t* bytes, size_t count, double now);
    void Advance(double now);
    // Appends the bytes of port that are due by now.
    void TakeOutput(int port, double now, std::vector<uint8_t>& out);
    // Something happens later without new input (a move, a reply on its way, a partial frame).
    bool Busy() const;
    // When TakeOutput next has something to give: the start of the first queued reply, then (on
    // a paced wire) the moment each of its bytes has crossed. Infinity with no reply queued.
    double NextOutputAt() const;

    // One control line; the reply line without its newline.
    std::string Control(const std::string& line, double now);

    // Set by the hangup fault: the server closes the controller's port.
    bool hangupRequested() const { return hangup_; }

    // Read-only views for tests and the control commands.
    uint8_t StatusByte() const { return running_ ? 0x00 : 0x80; }
    std::array<uint8_t, 4> InputBytes() const;
    const StepperDrive& stepper() const { return stepper_; }
    const Camera& camera() const { return camera_; }
    const ThermalModel& thermal() const { return thermal_; }
    const std::vector<uint8_t>& image() const { return image_; }
    const uint8_t* outputs() const { return drive_.outputs; }
    const uint8_t* analogOutputs() const { return drive_.analog; }
    const std::array<uint8_t, 32>& hardware() const { return hardware_; }

private:
    enum class FaultKind { Drop, Delay, BadCheck, Refuse, Garbage, Overlength, Short, Cut };
    struct ReplyFault {
        FaultKind kind;
        int count;
        int op;      // -1: any
        int value;   // delay ms, refusal code, bytes kept
    };
    struct Reply {
        double start;
        std::vector<uint8_t> bytes;
        size_t sent = 0;
        int op;
        std::string meaning;
        bool logged = false;
    };
    struct Result {
        std::vector<uint8_t> bytes;
        std::string meaning;
    };
    struct Inbox {
        std::vector<uint8_t> pending;
        double firstAt = 0.0;
    };

    void Frame(const std::vector<uint8_t>& frame, double now, double due);
    Result Execute(uint8_t op, const uint8_t* data, uint8_t n, double now);
    Result AnalogReply(double now);
    void SetOutputs(const uint8_t* bytes, double now);
    void ResetController(double now);
    // Returns when the reply's last byte will have left.
    double QueueReply(std::vector<uint8_t> bytes, int op, std::string meaning, double due);
    bool TakeFault(int op, ReplyFault& fault);
    std::string ControlLine(const std::string& line, double now);
    std::string FaultCommand(const std::vector<std::string>& w, double now);
    std::string GetCommand(const std::vector<std::string>& w, double now);

    void LogFrame(int port, const char* dir, const uint8_t* bytes, size_t count, int op,
                  const std::string& meaning, double now);
    void LogEvent(const char* event, const std::string& field, const std::string& text, double now);
    // An event with both a kind ("what") and a text.
    void LogEventText(const char* event, const std::string& what, const std::string& text, double now);
    // Hooks the devices to the transcript (again after a restart, whose copy would point at the
    // temporary it came from).
    void WireDevices();
    // The head safety switch, as input 5 reads it, powers the stepper motor.
    void UpdateMotorPower(double now);
    // The head driven down into the camera slide while it is away from home.
    void WatchForSlideCollision(double now);

    Options options_;
    std::function<void(const std::string&)> transcript_;
    std::map<int, Inbox> inbox_;
    std::deque<Reply> replies_;
    double lineFree_ = 0.0;      // paced wire: when the previous reply's last byte is out
    double inputFree_ = 0.0;     // paced wire: when the previous request's last byte was in

    bool running_;
    double rebootUntil_ = 0.0;   // after a reset: requests that arrive before this are not heard
    std::vector<uint8_t> image_;
    size_t blocks_ = 0;
    size_t bytesLoaded_ = 0;
    ThermalDrive drive_;
    float gain_[5] = {};
    float integration_[5] = {};
    std::array<uint8_t, 32> hardware_;
    std::map<int, unsigned> counts_;

    StepperDrive stepper_;
    Camera camera_;
    ThermalModel thermal_;
    double fixed_[16];           // NaN: the model's value
    bool notANumber_[16] = {};   // the channel sends a NaN (a sensor that reads no number)

    // Inputs: the model's devices and forced raw values (-1: the model's).
    bool up_ = false, down_ = false, next_ = false, safetyClosed_ = true;
    // The switch cuts the motor's power; off, it is only an input the program must act on.
    bool safetyCutsMotor_ = true;
    int slide_ = 0;              // 0 home, 1 moving, 2 out
    double slideLeftAt_ = 0.0;   // when the slide last left home
    bool collisionLogged_ = false;
    int stuckHome_ = -1;         // -1 off, 0 closed (reads 0), 1 open (reads 1)
    int forced_[14];

    std::vector<ReplyFault> faults_;
    bool silent_ = false;
    bool hangup_ = false;
};

}  // namespace sim
