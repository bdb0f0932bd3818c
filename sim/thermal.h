// Heaters, blowers, thermocouples, cold junction, over-temperature and vacuum sensors.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sim {

// What the controller's outputs and loops ask of the physics.
struct ThermalDrive {
    float setPoint[5] = {-300, -300, -300, -300, -300};  // by loop number; 2, 3, 4 used
    uint8_t mode[5] = {1, 1, 1, 1, 1};  // auto until op 9 says otherwise
    uint8_t analog[5] = {};   // analog output bytes: 2 head blower, 3 large, 4 small preheater
    uint8_t outputs[3] = {};  // digital output bytes
    bool component = false;   // a component on the nozzle
    bool overTemperature = false;
    // Blowers (by analog channel, bit 2 the head's) whose motor has failed: they take their
    // level and move no air.
    uint8_t deadBlowers = 0;
    // The highest temperature each heater (by loop number) can reach: a weak heater leaves a
    // zone's setpoint unreached.
    double limit[5] = {700, 700, 700, 700, 700};
};

class ThermalModel {
public:
    static constexpr double kAmbient = 24.0;
    static constexpr double kColdJunction = 24.0;
    // How far the thermocouples' cold ends sit below the cold-junction sensor's reading unless
    // told otherwise: the 3 C that the default record's thermocouple shifts (-3.0) correct.
    static constexpr double kDefaultTcOffset = 3.0;
    // Heating: first-order towards the set point, no faster than the heater's power allows.
    static constexpr double kHeadSeconds = 3.0;
    static constexpr double kHeadRate = 4.0;         // degrees C a second
    static constexpr double kPreheatSeconds = 8.0;
    static constexpr double kPreheatRate = 1.5;
    // A heater element driven without air through it: how fast it gets hotter than its air,
    // how hot before the over-temperature sensor trips (20 s of station time from cold, which
    // the ordinary order of a program's commands never comes near), how far it must cool
    // before the trip resets, and where it stops (its fuse, as far as the model goes).
    static constexpr double kElementRise = 10.0;     // degrees C a second
    static constexpr double kElementTrip = 200.0;    // degrees C above its air
    static constexpr double kElementReset = 50.0;
    static constexpr double kElementMax = 500.0;
    // The shares of the head's and of the hotter preheater's rise over ambient that the board
    // thermocouple TC3 takes.
    static constexpr double kBoardFromHead = 0.85;
    static constexpr double kBoardFromPreheater = 0.8;
    // An RTD input with no sensor on it: an open circuit drives its converter to full scale.
    static constexpr double kOpenRtd = 3276.7;

    // Moves the model on to now (seconds of real time). Each real second counts as timeScale
    // seconds of heating and cooling, so a test can run a long profile accelerated.
    void Advance(double now, const ThermalDrive& drive);
    double timeScale = 1.0;

    // Raw analog channels in their own units; thermocouples 1-5 in degrees C here.
    double Channel(int ch) const;
    // The over-temperature sensor has tripped (Overheat input reads 0) for an element.
    bool Overheated() const;

    // Called when a heater's element trips the over-temperature sensor, with a text that names
    // the heater and what starved it, and the time (seconds of real time).
    std::function<void(const std::string& text, double at)> onOverheat;

    double head = kAmbient;    // loop 3
    double large = kAmbient;   // loop 2
    double small = kAmbient;   // loop 4
    double tc[5] = {kAmbient, kAmbient, kAmbient, kAmbient, kAmbient};
    double vacuum = 600.0;
    double element[5] = {};    // by loop number: how much hotter each element is than its air

private:
    void Elements(const ThermalDrive& d, double dt, double now);

    double last_ = 0.0;
    bool first_ = true;
    bool overTemperature_ = false;
    bool tripped_[5] = {};
};

}  // namespace sim
