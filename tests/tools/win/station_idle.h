// Whether the simulated station is left safe: heater loops 2, 3 and 4 at -300 and the three
// blowers (analog outputs 2, 3, 4) at 0, as every end of a profile run must leave it.
#pragma once

#include <string>

// True when the simulator reports both; otherwise false with what it reports in *detail. A
// simulator that does not answer is not idle.
bool StationHeatersAndBlowersOff(std::string* detail);
