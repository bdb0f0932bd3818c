// Heaters, blowers, thermocouples, cold junction, over-temperature and vacuum sensors.
#include "sim/thermal.h"

#include <algorithm>
#include <cmath>

#include "sim/text.h"

namespace sim {
namespace {

// The air a blower moves: its level, or none when its motor has failed.
uint8_t BlowerAir(const ThermalDrive& d, int channel) {
    return (d.deadBlowers >> channel) & 1 ? 0 : d.analog[channel];
}

const double kMaxHeater = 700.0;
const uint8_t kAirNeeded = 26;  // about 10 % blower: below it the air carries no heat to the zone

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

// The reflow head heats in air or in nitrogen: each open nitrogen valve (outputs 9 to 11)
// gives a third of the full flow.
int NitrogenValves(const ThermalDrive& d) {
    const uint8_t o1 = d.outputs[1];
    return ((o1 & 0x08) != 0) + ((o1 & 0x10) != 0) + ((o1 & 0x20) != 0);
}
uint8_t HeadFlow(const ThermalDrive& d) {
    return std::max<uint8_t>(BlowerAir(d, 2), static_cast<uint8_t>(85 * NitrogenValves(d)));
}
// The bypass valve AV3 (output 4) leads the head's air around its heater.
bool Bypassed(const ThermalDrive& d) { return (d.outputs[0] & 0x20) != 0; }

// Whether the controller drives the heater's element: its loop on and asking for more than
// the heater's air reads.
bool Powered(double temp, float setPoint, uint8_t mode) {
    return setPoint > -299.0f && mode != 0 && setPoint > temp;
}

void Heater(double& temp, float setPoint, uint8_t mode, uint8_t blower, double limit, const HeaterKind& kind,
            double dt, bool bypassed = false) {
    double level = blower / 255.0;
    bool heating = setPoint > -299.0f && mode != 0 && blower >= kAirNeeded && !bypassed;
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
    Elements(d, dt, now);
    Heater(head, d.setPoint[3], d.mode[3], HeadFlow(d), d.limit[3], kHead, dt, Bypassed(d));
    Heater(large, d.setPoint[2], d.mode[2], BlowerAir(d, 3), d.limit[2], kPreheater, dt);
    Heater(small, d.setPoint[4], d.mode[4], BlowerAir(d, 4), d.limit[4], kPreheater, dt);
    // TC1 at the head's nozzle, TC2 and TC4 over the preheaters, TC3 on the board between the
    // head above and the preheaters below, TC5 on the underside of the board. TC3 takes most of
    // either side's rise, so the head alone and a preheater alone can each bring it to a zone's
    // temperature, and never more than the hotter side's: the board is heated by that air.
    double bottom = std::max(large, small);
    Approach(tc[0], head, dt, 3.0);
    Approach(tc[1], large, dt, 4.0);
    const double headRise = head - kAmbient, bottomRise = bottom - kAmbient;
    const double boardRise =
        std::min(std::max(headRise, bottomRise), kBoardFromHead * headRise + kBoardFromPreheater * bottomRise);
    Approach(tc[2], kAmbient + boardRise, dt, 8.0);
    Approach(tc[3], small, dt, 4.0);
    Approach(tc[4], kAmbient + 0.6 * (bottom - kAmbient), dt, 10.0);
}

double ThermalModel::Channel(int ch) const {
    switch (ch) {
    case 0: return kColdJunction;
    case 1: case 2: case 3: case 4: case 5: return tc[ch - 1];
    case 6: return large;
    case 7: return head;
    case 8: {
        if (overTemperature_) return 350.0;
        double hottest = std::max({element[2], element[3], element[4]});
        return kAmbient + 0.1 * (head - kAmbient) + hottest;
    }
    case 9: return vacuum;
    case 11: return small;
    case 12: case 13: case 14: case 15: return kOpenRtd;
    default: return 0.0;
    }
}

bool ThermalModel::Overheated() const { return tripped_[2] || tripped_[3] || tripped_[4]; }

void ThermalModel::Elements(const ThermalDrive& d, double dt, double now) {
    struct Element {
        int loop;
        const char* name;
        double air;
        uint8_t flow;
        bool bypassed;
    };
    const Element elements[] = {
        {3, "reflow head", head, HeadFlow(d), Bypassed(d)},
        {2, "large preheater", large, BlowerAir(d, 3), false},
        {4, "small preheater", small, BlowerAir(d, 4), false},
    };
    for (const Element& e : elements) {
        double& excess = element[e.loop];
        const bool starved = Powered(e.air, d.setPoint[e.loop], d.mode[e.loop]) && (e.flow < kAirNeeded || e.bypassed);
        if (starved) {
            excess = std::min(excess + kElementRise * dt, kElementMax);
        } else {
            // Air through it cools the element quickly; in still air it takes its time.
            Approach(excess, 0.0, dt, e.flow >= kAirNeeded && !e.bypassed ? 5.0 : 30.0);
        }
        if (tripped_[e.loop] && excess < kElementReset) tripped_[e.loop] = false;
        if (tripped_[e.loop] || excess < kElementTrip) continue;
        tripped_[e.loop] = true;
        if (!onOverheat) continue;
        // Only a starved element rises, so it is starved now.
        std::string cause;
        if (e.bypassed) cause = "the bypass valve AV3 open";
        else if (e.loop == 3) cause = Format("too little air: blower %d of 255, %d nitrogen valves open", BlowerAir(d, 2),
                                                NitrogenValves(d));
        else cause = Format("too little air: blower %d of 255", e.flow);
        onOverheat(Format("%s heater (loop %d) overheated at set point %.1f: %s", e.name, e.loop, d.setPoint[e.loop],
                          cause.c_str()),
                   now);
    }
}

}  // namespace sim
