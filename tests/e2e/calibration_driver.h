// Driving the Calibration wizard of a running Torvik.exe from outside: a calibration chosen on
// the System Setup sheet, its window's prompt lines, buttons and flow trackbar, the station's
// camera slide and Action buttons, and what the station and the settings hold afterwards.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_program.h"

// A program started for calibrations: the station record of the System Setup scenarios in the
// settings and the controller, and the service login (full access).
class CalScenario {
public:
    explicit CalScenario(const std::string& name);
    ~CalScenario();
    TorvikProgram& Program() { return program_; }
    // Primes the settings, starts the program and logs in to the home screen; false on failure.
    bool Start();

    HWND Main() { return program_.MainWindow(); }
    HWND Window();
    // The main window's first descendant of the class.
    HWND Find(const char* className);
    // Chooses the calibration on its System Setup page and closes the sheet with OK; true when
    // the calibration window shows its intro prompt.
    bool Choose(unsigned type);

    // The nth static control of the calibration window (0 the prompt line, 1 the second, 2 the
    // third, 3 the jog length, 4 the flow value).
    std::string Static(int nth);
    std::string Prompt() { return Static(0); }
    HWND Control(int id);
    bool Usable(int id);   // shown and enabled
    bool Checked(int id);
    // Selects the second radio of the page (the small preheater on an intro page) as a click
    // on it leaves the pair.
    bool Choose2ndRadio();
    bool WaitPrompt(const std::string& text, DWORD timeoutMs = 20000);
    // Waits for the prompt, then for the button to be usable, and presses it.
    bool Press(const std::string& prompt, int id, DWORD timeoutMs = 20000);
    // Presses Next on the page that shows prompt.
    bool Next(const std::string& prompt, DWORD timeoutMs = 20000) { return Press(prompt, 3026, timeoutMs); }
    // Moves the flow trackbar as a drag that ends at position does.
    bool DragFlow(int position);
    // Cancel, answered Yes.
    bool CancelCalibration();
    // The wizard has closed and the home screen shows.
    bool WaitHomeScreen(DWORD timeoutMs = 60000);

    // The station: the camera slide moved ("home", "out") and seen by the program's poll; Action
    // buttons held until the head stands at inches.
    bool Slide(const char* where);
    bool HoldTo(const char* button, double inches, DWORD timeoutMs = 30000);
    double Head();
    // Where the start-up homing left the head (the drive's height at its home switch).
    double HomeHeight() const { return homeHeight_; }

private:
    std::string name_;
    TorvikProgram program_;
    double homeHeight_ = -999;
    int slides_ = 0;
};

// Calibration types (System Setup's calibration pages).
enum : unsigned {
    CalOptical = 3, CalFlowHead = 4, CalFlowPreheater = 5, CalTempHead = 6, CalTempPreheater = 7,
    CalThermoCouples = 8, CalHeadAlignment = 9,
};

// The hardware record in the registry and in the controller (false, with the difference, when
// the two disagree or either cannot be read).
bool HardwareRecord(std::string* hex, std::string* detail);
// The 32 bytes of the record of the System Setup scenarios, as "00 14 ..." hex.
std::string PrimedRecord();
// One byte of a record in that hex form.
int RecordByte(const std::string& hex, int index);
// The station in its idle state after a calibration: heaters off, blowers off, and the digital
// outputs as the program's start left them (the vacuum pump solenoid on, the rest as the
// controller's reset keeps them).
bool StationIdle(std::string* detail);
// The analog output writes since the mark, as the bytes sent ("00 00 8F 00 00").
std::vector<std::string> AnalogWritesSince(const std::string& mark);
// The digital output writes since the mark.
std::vector<std::string> OutputWritesSince(const std::string& mark);
