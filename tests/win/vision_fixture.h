// The vision tests' stage: a host window standing for the main window with the home screen's
// two radios, a profile window and the calibration placeholder, and the real vision window at
// 1000 x 600 against the simulated station with its camera started.
#pragma once

#include <string>
#include <vector>

#include "base/process_model.h"
#include "tests/win/link_fixture.h"
#include "vision/vision.h"
#include "vision/vision_panel.h"

class VisionTest : public StationTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static HWND Host;      // the stand-in main window
    static HWND Vision;
    static HWND Panel() { return AppWindows.VisionPanelHandle; }
    static HWND Control(PanelControl c) { return VisionState.PanelControls[c]; }

    // The VISCA packets and the analog output bytes sent since the test began.
    std::vector<std::string> CameraPackets();
    std::vector<TranscriptLine> AnalogWrites();
    // "7F 3F" for levels top and bottom, as the analog output command sends them.
    static std::string LampBytes(float top, float bottom);
    // The simulator's analog outputs 0 and 1 ("7F 3F").
    static std::string LampOutputs();

    void ShowVision(bool shown);
    // A trackbar moved by the user to position, then let go (or only dragged).
    void MoveTrackbar(PanelControl c, int position, bool letGo = true);
    void Press(int id);
    int Position(PanelControl c);
};

// Brings the step's four camera fields to these values.
ProcessStep CameraStep(float top, float bottom, float focus, float zoom);
