// Talking to the station simulator's control socket (TORVIK_SIM_CONTROL, host:port on TCP).
#pragma once

#include <string>

// One command line out, its reply line back ("ok ...", "err ..."); "" when the simulator
// cannot be reached or does not answer within 5 s.
std::string SimCommand(const std::string& line);

// True when the reply starts with "ok".
bool SimOk(const std::string& line);
