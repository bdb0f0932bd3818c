// The profile run under Wine against the station simulator: the real main profile window in
// this process, a notify window standing in for the wizard that starts a run, and a short
// profile step whose whole run, cooling included, takes well under a minute.
#pragma once

#include <string>
#include <vector>

#include "profile/profile_window.h"
#include "profile/run_engine.h"
#include "tests/tools/win/station_idle.h"
#include "tests/win/link_fixture.h"

// What the notify window was told, in order: 1029 with the run's zone at that moment, or the
// cancel command (zone -100).
struct NotifyEvent {
    UINT Msg;
    i32 Zone;
};
constexpr i32 CancelEvent = -100;

class ProfileTest : public StationTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Zones of 6.6 s with setpoints the simulated heaters reach, and a cooling target of 40.
    static ProcessStep ShortStep();
    // Sends MsgStartProfileRun as a wizard's step does, naming the notify window.
    void StartRun(ProcessStep* step);
    // Pumps until the notify window has been told the run is over (1029 with zone 5); false
    // after timeoutMs.
    bool WaitForEnd(DWORD timeoutMs);
    // Pumps until the run has reached zone (or ended); false after timeoutMs.
    bool WaitForZone(i32 zone, DWORD timeoutMs);
    // After the end: heaters at -300 and blowers at 0 within one tick.
    void ExpectStationLeftOff();

    // The set points sent since the test began, as "loop 3 200.0".
    std::vector<std::string> SetPoints();
    // The analog output bytes written since the test began, as "00 00 FF 00 00".
    std::vector<std::string> AnalogWrites();

    static std::vector<NotifyEvent> Notified();
    ProfileWindowState* State() { return GetProfileWindowState(profile_); }

    HWND profile_ = nullptr;
    static HWND notify_;
};

// Pumps this thread for ms milliseconds (no condition: for letting a few ticks pass when the
// test then checks that something did not happen).
void PumpFor(DWORD ms);
