// The profile clock of the program's accelerated test build (TorvikAccelerated.exe): profile
// time runs TORVIK_TIME_SCALE times faster than real time. It takes the place of the real-time
// clock at link time; only the profile run's tick, zone times and pause are faster, while the
// link, the stepper, the wizards' timers and every other clock of the program keep real time.
#include <windows.h>

#include <cstdlib>

#include "link/clock.h"
#include "profile/run_clock.h"

namespace {

const u32 MaxScale = 1000;

// The factor is read once, before the program starts: an accelerated build without its factor
// is a fault of the test that started it, and says so instead of running in real time.
u32 ReadScale() {
    char text[16] = "";
    DWORD n = GetEnvironmentVariableA("TORVIK_TIME_SCALE", text, sizeof text);
    char* end = nullptr;
    unsigned long k = n > 0 && n < sizeof text ? std::strtoul(text, &end, 10) : 0;
    if (!end || *end || k < 1 || k > MaxScale) {
        MessageBoxA(nullptr, "TORVIK_TIME_SCALE must be a whole number from 1 to 1000.", "Accelerated profile time",
                    MB_OK | MB_ICONSTOP);
        ExitProcess(3);
    }
    return static_cast<u32>(k);
}

class AcceleratedClock final : public ProfileRunClock {
public:
    AcceleratedClock() : Scale(ReadScale()), Origin(TickNow()) {}
    // Profile time passes Scale milliseconds a real one from the program's start on.
    u32 TickCount() override {
        return Origin + static_cast<u32>(static_cast<uint64_t>(TickDiff(TickNow(), Origin)) * Scale);
    }
    void Pause(u32 ms) override { Sleep(ms / Scale); }
    u32 TimerPeriod(u32 ms) override {
        u32 period = ms / Scale;
        return period < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : period;
    }

private:
    const u32 Scale;
    const u32 Origin;
};

AcceleratedClock Clock;

}  // namespace

ProfileRunClock& ProfileClock() { return Clock; }
