// The stepper and camera tests: the link's station fixture with a Run window in this process,
// so that its tick thread completes the stepper lines; each test starts from a fresh station.
#pragma once

#include <string>
#include <vector>

#include "link/devices.h"
#include "tests/win/link_fixture.h"

class DevicesTest : public StationTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // The stepper lines the program sent since this test began, and the drive's replies.
    std::vector<std::string> StepperLines();
    std::vector<std::string> StepperReplies();
    // The VISCA packets sent ("81 01 04 47 01 04 00 00 FF") and the camera messages read.
    std::vector<std::string> CameraPackets();
    // One value of the simulator's "get head" reply ("height", "counter", "moving").
    double HeadValue(const std::string& name);
    // Checks that exactly these non-fatal reports were shown, in order, and the program goes on.
    void ExpectReports(const std::vector<std::string>& texts);
};

// The Setup and Calibration wizard windows, created hidden once, as the program creates them
// (the steps the two wizards share take the Setup wizard's defaults).
void CreateWizardWindows();

// Counts the lines equal to line.
size_t CountOf(const std::vector<std::string>& lines, const std::string& line);

// The text of a report of this title (the category) and code.
std::string ReportText(const char* title, unsigned code, const char* advice);

// Runs f on a thread of its own while this thread pumps its messages; false when f has not
// returned after timeoutMs.
bool RunPumping(void (*f)(void*), void* arg, DWORD timeoutMs);
