// Reading the station's heater loops and blowers from the simulator's control socket.
#include "tests/tools/win/station_idle.h"

#include <cstdio>
#include <cstring>

#include "tests/tools/win/sim_control.h"

// Asks the simulator for its loops and its analog outputs and compares both replies with the idle
// values. *detail is filled before any check, so it holds both raw replies whichever test fails. A
// missing loop entry or an unreadable number counts as not idle.
bool StationHeatersAndBlowersOff(std::string* detail) {
    std::string loops = SimCommand("get loops");
    std::string analog = SimCommand("get analog");
    *detail = "loops: " + loops + "; analog: " + analog;
    if (!SimOk(loops) || !SimOk(analog)) return false;
    for (int loop = 2; loop <= 4; ++loop) {
        char key[8];
        // Builds the text to look for, such as "2:sp=" for loop 2; the setpoint follows directly
        // after it.
        std::snprintf(key, sizeof key, "%d:sp=", loop);
        size_t at = loops.find(key);
        if (at == std::string::npos) return false;
        double sp = 0;
        if (std::sscanf(loops.c_str() + at + std::strlen(key), "%lf", &sp) != 1 || sp != -300.0) return false;
    }
    unsigned b[5];
    if (std::sscanf(analog.c_str(), "ok %x %x %x %x %x", &b[0], &b[1], &b[2], &b[3], &b[4]) != 5) return false;
    return b[2] == 0 && b[3] == 0 && b[4] == 0;
}
