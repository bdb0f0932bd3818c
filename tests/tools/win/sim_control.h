// Talking to the station simulator's control socket (TORVIK_SIM_CONTROL, host:port on TCP).
#pragma once

#include <string>

// One command line out, its reply line back ("ok ...", "err ..."); "" when the simulator
// cannot be reached or does not answer within 5 s.
std::string SimCommand(const std::string& line);

// True when the reply starts with "ok".
bool SimOk(const std::string& line);

// One value of the simulator's "get head" reply ("height", "counter", "moving"); a reply
// without it fails the running test and gives NaN.
double SimHeadValue(const std::string& name);

// Raw analog channel ch (0-15) as the simulator's model has it ("get temps"; thermocouples
// and heaters in degrees C); a reply without it fails the running test and gives NaN.
double SimTemperature(int ch);

// Checks the head where homing leaves it: 0.05 in above the home switch's closing point, to
// within one fine step (1/2048 in), with the drive's counter at 0.
void ExpectSimHeadHomed();
