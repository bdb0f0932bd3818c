// The clock of profile runs in real time: the program's tick count, Sleep, the timer as asked.
// Nothing else may live in this file: a test build replaces it whole at link time.
#include "profile/run_clock.h"

#include <windows.h>

#include "link/clock.h"

namespace {

class RealTimeClock final : public ProfileRunClock {
public:
    u32 TickCount() override { return TickNow(); }
    void Pause(u32 ms) override { Sleep(ms); }
    u32 TimerPeriod(u32 ms) override { return ms; }
};

RealTimeClock Clock;

}  // namespace

ProfileRunClock& ProfileClock() { return Clock; }
