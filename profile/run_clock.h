// The clock of profile runs: the run tick's period, the tick count the zones are timed by and
// the calibration loop's pause. The program keeps it in real time (run_clock.cpp); a test build
// of the program links a faster clock in place of that file.
#pragma once

#include "base/types.h"

class ProfileRunClock {
public:
    // Milliseconds of profile time, modulo 2^32 (compare with TickDiff).
    virtual u32 TickCount() = 0;
    // Waits ms milliseconds of profile time.
    virtual void Pause(u32 ms) = 0;
    // The window-timer period, in real milliseconds, that gives a tick every ms of profile time.
    virtual u32 TimerPeriod(u32 ms) = 0;

protected:
    ~ProfileRunClock() = default;
};

ProfileRunClock& ProfileClock();
