// Heaters, blowers, thermocouples, cold junction, over-temperature and vacuum sensors.
#include "sim/thermal.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

const double kMaxHeater = 700.0;
const uint8_t kAirNeeded = 26;  // about 10 % blower: below it a heater's cut-out keeps it cold

// First-order approach of value towards target over dt with time constant tau.
void Approach(double& value, double target, double dt, double tau) {
    value += (target - value) * (1.0 - std::exp(-dt / tau));
}

struct HeaterKind {
    double seconds;
    double rate;
};
const HeaterKind kHead = {ThermalModel::kHeadSeconds, ThermalModel::kHeadRate};
const HeaterKind kPreheater = {ThermalModel::kPreheatSeconds, ThermalModel::kPreheatRate};

void Heater(double& temp, float setPoint, uint8_t mode, uint8_t blower, double limit, const HeaterKind& kind,
            double dt) {
    double level = blower / 255.0;
    bool heating = setPoint > -299.0f && mode != 0 && blower >= kAirNeeded;
    if (heating) {
        double top = std::clamp(limit, ThermalModel::kAmbient, kMaxHeater);
        double target = std::clamp(static_cast<double>(setPoint), ThermalModel::kAmbient, top);
        if (target >= temp) {
            double before = temp;
            Approach(temp, target, dt, kind.seconds);
            temp = std::min(temp, before + kind.rate * dt);
            return;
        }
    }
    // Air carries the heat away; still air barely does.
    Approach(temp, ThermalModel::kAmbient, dt, 10.0 + 110.0 * (1.0 - level));
}

}  // namespace

void ThermalModel::Advance(double now, const ThermalDrive& d) {
    overTemperature_ = d.overTemperature;
    if (first_) {
        first_ = false;
        last_ = now;
    }
    const uint8_t o0 = d.outputs[0];
    bool tubeSealed = (o0 & 0x02) && !(o0 & 0x04) && !(o0 & 0x40);   // VP1, AV1 and AV4 shut
    bool pickSealed = (o0 & 0x10) && !(o0 & 0x08) && !(o0 & 0x80);   // VP2, AV2 and AV5 shut
    bool pumping = (o0 & 0x02) || (o0 & 0x10);
    // The cup pumps down in less time than the program takes to ask: it checks the vacuum in
    // the exchange right after switching the pump on.
    vacuum = 600.0;
    if ((tubeSealed || pickSealed) && d.component) vacuum = 40.0;
    else if (pumping) vacuum = 320.0;

    double dt = now - last_;
    if (dt <= 0) return;
    last_ = now;
    dt *= timeScale;
    // The reflow head heats in air or in nitrogen: each open nitrogen valve (outputs 9 to 11)
    // gives a third of the full flow.
    const uint8_t o1 = d.outputs[1];
    const int valves = ((o1 & 0x08) != 0) + ((o1 & 0x10) != 0) + ((o1 & 0x20) != 0);
    const uint8_t headFlow = std::max<uint8_t>(d.analog[2], static_cast<uint8_t>(85 * valves));
    Heater(head, d.setPoint[3], d.mode[3], headFlow, d.limit[3], kHead, dt);
    Heater(large, d.setPoint[2], d.mode[2], d.analog[3], d.limit[2], kPreheater, dt);
    Heater(small, d.setPoint[4], d.mode[4], d.analog[4], d.limit[4], kPreheater, dt);
    // TC1 at the head's nozzle, TC2 and TC4 over the preheaters, TC3 on the board below the
    // head (so it reads lower than the head), TC5 on the underside of the board.
    double bottom = std::max(large, small);
    Approach(tc[0], head, dt, 3.0);
    Approach(tc[1], large, dt, 4.0);
    Approach(tc[2], kAmbient + 0.85 * (head - kAmbient) + 0.1 * (bottom - kAmbient), dt, 8.0);
    Approach(tc[3], small, dt, 4.0);
    Approach(tc[4], kAmbient + 0.6 * (bottom - kAmbient), dt, 10.0);
}

double ThermalModel::Channel(int ch) const {
    switch (ch) {
    case 0: return kColdJunction;
    case 1: case 2: case 3: case 4: case 5: return tc[ch - 1];
    case 6: return large;
    case 7: return head;
    case 8: return overTemperature_ ? 350.0 : kAmbient + 0.1 * (head - kAmbient);
    case 9: return vacuum;
    case 11: return small;
    default: return 0.0;
    }
}

}  // namespace sim
