// The calibration wizard's page walk against a fake window: procedures walked to their end,
// the flow and temperature pages' measurements (kept on Next, given back on Back), the air
// valve's timer, the teach-height prompt and the coarse/fine choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "process/calibration_procedures.h"
#include "process/calibration_results.h"
#include "tests/unit/calibration_wizard_host.h"
#include "tests/unit/setup_wizard_host.h"

namespace {

bool Has(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// A calibration of one type, started as the intro page's Next starts it.
struct Calibration {
    FakeCalHost host;
    FakeSetupHost setup;   // the shared kinds' defaults come from Process Setup

    // prime: the hardware record as the calibration finds it.
    explicit Calibration(u32 type, u32 preheater = 0, void (*prime)(HardwareSettingsObject&) = nullptr) {
        std::memset(&CalWizardState, 0, sizeof CalWizardState);
        CalWizardState.KeepVisionDefaults = 1;
        CalWizard::SetHost(&host);
        if (prime) prime(host.Hw);
        host.Type = type;
        host.Check(CalControl::Radio1, preheater == 0);
        CalWizard::BuildCalibrationSteps();
    }
    void Next() {
        // What the window's Next command does.
        if (CalWizard::Wizard(1, CalNavigation)) host.CloseCalibration();
    }
    void Back() { CalWizard::Wizard(-1, CalNavigation); }
    void Event(u32 mode = CalControlEvent) { CalWizard::Wizard(0, mode); }
    void MoveFlow(u32 position) {
        host.SetPosition(CalControl::FlowTrackbar, position);
        Event();
    }
    void StartStop() {
        CalWizardState.ProfileRunning = !CalWizardState.ProfileRunning;
        host.Control = CalWizardState.ProfileRunning ? 0 : 3;
        Event();
    }
    u32 Kind() { return host.CurrentKind(); }
};

TEST(CalibrationWizard, FlowReflowHeadWalksToFinishAndSavesOnTheHighPage) {
    Calibration cal(CalibrationFlowReflowHead);
    // The Initialize page (head at Home) and the camera page (camera home) pass on by themselves.
    EXPECT_EQ(CalFixtureFlowReflow, cal.Kind());
    EXPECT_EQ("#354", cal.host.Text(CalControl::PromptText));
    cal.host.Hw.SetTopAirflowLow(0.40f);
    cal.host.Hw.SetTopAirflowMedium(0.53f);
    cal.host.Hw.SetTopAirflowHigh(0.90f);
    cal.host.ClearLog();
    cal.Next();
    ASSERT_EQ(CalFlowReflowLow, cal.Kind());
    // The first display drives the blower at the stored level, marked on for the blowers' off.
    EXPECT_EQ(40u, cal.host.Position(CalControl::FlowTrackbar));
    EXPECT_EQ(" 40 %", cal.host.Text(CalControl::FlowValue));
    EXPECT_TRUE(Has(cal.host.Log, "analog 2 0.40"));
    EXPECT_EQ(1u, cal.host.BlowersOn);
    cal.MoveFlow(45);
    EXPECT_TRUE(Has(cal.host.Log, "analog 2 0.45"));
    EXPECT_EQ(45, cal.host.Hw.Record.TopAirflowLow);
    cal.Next();
    ASSERT_EQ(CalFlowReflowMedium, cal.Kind());
    EXPECT_EQ(53u, cal.host.Position(CalControl::FlowTrackbar));
    cal.Next();
    cal.MoveFlow(95);
    EXPECT_EQ(0u, cal.host.Saves);
    cal.Next();
    EXPECT_EQ(1u, cal.host.Saves);
    const std::vector<std::string> station = cal.host.Station();
    ASSERT_GE(station.size(), 2u);
    EXPECT_EQ("analog 2 0.00", station[station.size() - 2]);
    EXPECT_EQ("save", station.back());
    EXPECT_EQ(45, cal.host.Hw.Record.TopAirflowLow);
    EXPECT_EQ(53, cal.host.Hw.Record.TopAirflowMedium);
    EXPECT_EQ(95, cal.host.Hw.Record.TopAirflowHigh);
    ASSERT_EQ(CalFinish, cal.Kind());
    EXPECT_FALSE(cal.host.IsShown(CalControl::BackButton));
    EXPECT_TRUE(cal.host.IsShown(CalControl::RepeatButton));
    EXPECT_EQ("#67", cal.host.Text(CalControl::NextButton));
    EXPECT_EQ(0u, cal.host.Closes);
    cal.Next();
    EXPECT_EQ(1u, cal.host.Closes);
    EXPECT_EQ(0u, cal.host.Type);
}

TEST(CalibrationWizard, AFlowPageLeftWithBackOrAbandonedGivesItsLevelBack) {
    for (u32 mains : {0u, 1u}) {
        SCOPED_TRACE(mains);
        Calibration cal(CalibrationFlowReflowHead, 0, [](HardwareSettingsObject& hw) {
            hw.SetTopAirflowLow(0.40f);
            hw.SetTopAirflowLowAlt(0.30f);
        });
        cal.host.Mains = mains;
        const HardwareSettings before = cal.host.Hw.Record;
        cal.Next();
        cal.MoveFlow(70);
        EXPECT_EQ(70, mains ? cal.host.Hw.Record.TopAirflowLowAlt : cal.host.Hw.Record.TopAirflowLow);
        cal.Back();
        EXPECT_EQ(CalFixtureFlowReflow, cal.Kind());
        EXPECT_EQ(0, std::memcmp(&before, &cal.host.Hw.Record, sizeof before));
        EXPECT_EQ("analog 2 0.00", cal.host.Station().back());
        EXPECT_EQ(0u, cal.host.Saves);

        // A calibration closed on the page (Cancel) keeps nothing of it either.
        cal.Next();
        cal.MoveFlow(80);
        CalWizard::AbandonPage();
        EXPECT_EQ(0, std::memcmp(&before, &cal.host.Hw.Record, sizeof before));
    }
    // A page completed with Next keeps its level when a later page is left with Back.
    Calibration cal(CalibrationFlowReflowHead);
    cal.Next();
    cal.MoveFlow(61);
    cal.Next();
    cal.MoveFlow(62);
    cal.Back();
    EXPECT_EQ(61, cal.host.Hw.Record.TopAirflowLow);
    EXPECT_EQ(CalFlowReflowLow, cal.Kind());
}

TEST(CalibrationWizard, AFlowCalibrationEndedBeforeItsSavingPageLeavesTheRecordAsItFoundIt) {
    auto prime = [](HardwareSettingsObject& hw) {
        hw.SetTopAirflowLow(0.40f);
        hw.SetTopAirflowMedium(0.60f);
        hw.SetTopAirflowHigh(0.57f);
    };
    struct Probe { const char* what; void (*walk)(Calibration&); };
    const Probe probes[] = {
        {"Low 70, Next, Medium moved, abandoned", [](Calibration& cal) {
             cal.MoveFlow(70);
             cal.Next();
             cal.MoveFlow(75);
         }},
        {"Low 70, Next, Back, Back", [](Calibration& cal) {
             cal.MoveFlow(70);
             cal.Next();
             cal.Back();
             ASSERT_EQ(CalFlowReflowLow, cal.Kind());
             cal.Back();
             ASSERT_EQ(CalFixtureFlowReflow, cal.Kind());
         }},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        Calibration cal(CalibrationFlowReflowHead, 0, prime);
        const HardwareSettings before = cal.host.Hw.Record;
        cal.Next();
        ASSERT_EQ(CalFlowReflowLow, cal.Kind());
        probe.walk(cal);
        // Cancel, or the calibration closed otherwise.
        CalWizard::AbandonPage();
        EXPECT_EQ(0u, cal.host.Saves);
        EXPECT_EQ(0, std::memcmp(&before, &cal.host.Hw.Record, sizeof before))
            << "Low " << int(cal.host.Hw.Record.TopAirflowLow) << " Medium " << int(cal.host.Hw.Record.TopAirflowMedium);
    }

    // Saved on the High page, the levels stay when the calibration closes after its Finish.
    Calibration cal(CalibrationFlowReflowHead, 0, prime);
    cal.Next();
    cal.MoveFlow(70);
    cal.Next();
    cal.Next();
    cal.Next();
    ASSERT_EQ(CalFinish, cal.Kind());
    EXPECT_EQ(1u, cal.host.Saves);
    CalWizard::AbandonPage();
    EXPECT_EQ(70, cal.host.Hw.Record.TopAirflowLow);
    EXPECT_EQ(60, cal.host.Hw.Record.TopAirflowMedium);
}

TEST(CalibrationWizard, ANextAPagePressesOnAnEventClosesTheCalibrationWhenItFails) {
    struct Case {
        const char* what;
        u32 type;
        void (*ready)(Calibration&);   // the page that will press Next, and the fault
        u32 mode;                      // the event that makes it press
        u32 stays;                     // the kind of the page left half done
    };
    const Case cases[] = {
        {"the head reached Home; the Home page's valves fail", CalibrationThermoCouples,
         [](Calibration& cal) {
             cal.host.HeadSwitch = 1;
             CalWizardState.SlideState = 2;
             cal.Event();
             ASSERT_EQ(CalHome, cal.Kind());
             cal.host.HeadSwitch = 0;
             cal.host.FailOutputCall = cal.host.OutputCalls + 1;
         },
         CalMotionEvent, CalHome},
        {"the camera came out; the next page's lamps fail", CalibrationHeadAlignment,
         [](Calibration& cal) {
             CalWizardState.SlideState = 2;
             cal.host.LampsOk = 0;
         },
         CalControlEvent, CalMirrorCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calibration cal(c.type);
        ASSERT_EQ(CalSetup, cal.Kind());
        c.ready(cal);
        cal.Event(c.mode);
        EXPECT_EQ(1u, cal.host.Closes);
        EXPECT_EQ(c.stays, cal.Kind());
    }
    // A page passing back that fails leaves the calibration open, as Back does.
    Calibration cal(CalibrationThermoCouples);
    CalWizardState.SlideState = 2;
    cal.Event();
    ASSERT_EQ(CalFinish, cal.Kind());
    cal.host.FailOutputCall = cal.host.OutputCalls + 1;
    cal.Back();
    EXPECT_EQ(CalHome, cal.Kind());
    EXPECT_EQ(0u, cal.host.Closes);
}

TEST(CalibrationWizard, PreheaterFlowUsesTheChosenPreheatersBlowerAndByte) {
    struct Row { u32 preheater; const char* blower; u8 HardwareSettings::*field; };
    const Row rows[] = {{0, "analog 3 0.66", &HardwareSettings::LargeBottomAirflow},
                        {1, "analog 4 0.66", &HardwareSettings::TopAirflowLowAlt}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.preheater);
        Calibration cal(CalibrationFlowPreheater, r.preheater);
        EXPECT_EQ(r.preheater, cal.host.Preheater);
        cal.Next();
        ASSERT_EQ(CalFlowPreheater, cal.Kind());
        cal.MoveFlow(66);
        EXPECT_TRUE(Has(cal.host.Log, r.blower));
        EXPECT_EQ(66, cal.host.Hw.Record.*r.field);
        cal.host.ClearLog();
        cal.Next();
        EXPECT_EQ((std::vector<std::string>{"analog 3 0.00", "analog 4 0.00", "save"}), cal.host.Station());
    }
}

// Walks a preheater temperature calibration to its calibration-profile page.
struct TemperatureCalibration : Calibration {
    explicit TemperatureCalibration(u32 preheater) : Calibration(CalibrationTempPreheater, preheater) {
        EXPECT_EQ(CalPreset, Kind());
        Next();
        EXPECT_EQ(CalTempPreheater, Kind());
    }
};

TEST(CalibrationWizard, TemperatureResultsAreStoredOnlyWhenThePageIsLeftWithNext) {
    TemperatureCalibration cal(1);
    EXPECT_EQ(2u, cal.host.ProfileMode);
    for (u32 mode : cal.host.Current()->ZoneMode) EXPECT_EQ(0x100u, mode);
    // The corrections as the intro page selected them for the preheater.
    cal.Back();
    const i32 loadedReflow[4] = {10, 20, 30, 40}, loadedPreheat[4] = {1, 2, 3, 4};
    std::memcpy(cal.host.Reflow, loadedReflow, sizeof loadedReflow);
    std::memcpy(cal.host.Preheat, loadedPreheat, sizeof loadedPreheat);
    cal.Next();

    // The run adjusts the corrections; Back gives them back and stores nothing.
    const i32 measured[4] = {-5, 7, 9, 11};
    std::memcpy(cal.host.Preheat, measured, sizeof measured);
    cal.Back();
    EXPECT_EQ(0u, cal.host.ProfileMode);
    EXPECT_EQ(0, std::memcmp(loadedPreheat, cal.host.Preheat, sizeof loadedPreheat));
    EXPECT_EQ(0u, cal.host.Saves);

    cal.Next();
    std::memcpy(cal.host.Preheat, measured, sizeof measured);
    cal.Next();
    EXPECT_EQ(CalProfilePreheater, cal.Kind());
    EXPECT_EQ(0u, cal.host.ProfileMode);
    EXPECT_EQ(1u, cal.host.Saves);
    EXPECT_EQ(1u, cal.host.Reloads);
    for (int z = 0; z < 4; z++) {
        EXPECT_EQ(measured[z], cal.host.Hw.GetSmallBottomZoneAdjust(z)) << z;
        EXPECT_EQ(static_cast<u32>(loadedReflow[z]), cal.host.Hw.GetTopZoneAdjust(z)) << z;
    }
}

TEST(CalibrationWizard, TheAirValveTimerIsArmedAtCoolingAndKilledOnEveryWayOut) {
    TemperatureCalibration cal(0);
    cal.StartStop();
    EXPECT_TRUE(Has(cal.host.Log, "startrun " + std::to_string(cal.host.Index(cal.host.Current()))));
    EXPECT_EQ(1u, cal.host.BlowersOn);
    EXPECT_FALSE(cal.host.IsEnabled(CalControl::CancelButton));
    StartCalLiftMethod();
    EXPECT_EQ(1u, cal.host.TimerArmed);
    // Stop before the delay passed: the valve must not open after the run.
    cal.StartStop();
    EXPECT_EQ(0u, cal.host.TimerArmed);
    EXPECT_TRUE(cal.host.IsEnabled(CalControl::CancelButton));
    StartCalLiftMethod();
    EXPECT_EQ(0u, cal.host.TimerArmed);

    // Leaving the page while the delay runs kills it too.
    cal.host.Control = 0;
    StartCalLiftMethod();
    EXPECT_EQ(1u, cal.host.TimerArmed);
    cal.Next();
    EXPECT_EQ(0u, cal.host.TimerArmed);
}

TEST(CalibrationWizard, TeachHeightPrompt) {
    struct Row { f32 taught, head; u32 forward; const char* motion; const char* prompt; };
    const Row rows[] = {
        {-0.0001f, 3.0f, 1, nullptr, nullptr}, {-0.0001f, 3.0f, 0, nullptr, nullptr},
        {0.0f, 3.0f, 1, nullptr, nullptr},     {0.0f, 3.0f, 0, "motion 1 0", "#43"},
        {0.0f, 0.001f, 0, nullptr, nullptr},   {2.5f, 0.0f, 1, "motion 1 2500", "#145"},
        {2.5f, 0.0f, 0, "motion 1 2500", "#145"}, {2.5f, 2.501f, 1, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.taught) + " " + std::to_string(r.head) + " " + std::to_string(r.forward));
        FakeCalHost host;
        std::memset(&CalWizardState, 0, sizeof CalWizardState);
        ProcessStep step{};
        step.TaughtHeight = r.taught;
        host.Head = r.head;
        const u32 waits = CalTeachHeightPrompt(&step, r.forward);
        EXPECT_EQ(r.motion ? 1u : 0u, waits);
        if (!r.motion) {
            EXPECT_TRUE(host.Log.empty());
            continue;
        }
        EXPECT_EQ(std::vector<std::string>{r.motion}, host.Log);
        EXPECT_EQ(r.prompt, host.Text(CalControl::PromptText));
        EXPECT_EQ("#157", host.Text(CalControl::Prompt2Text));
        EXPECT_FALSE(host.IsEnabled(CalControl::BackButton));
        EXPECT_TRUE(host.IsEnabled(CalControl::NextButton));
        // A second call while the wait is pending lets the page load.
        CalWizardState.TeachPending = 1;
        EXPECT_EQ(0u, CalTeachHeightPrompt(&step, r.forward));
        EXPECT_EQ(0u, CalWizardState.TeachPending);
    }
}

TEST(CalibrationWizard, CoarseFineAndPercentLabel) {
    struct Row { u32 checkHigh, code3; f32 head; const char* motion; };
    const Row rows[] = {{1, 0, 7.0f, "motion 4 0"}, {1, 0, 3.0f, "motion 12 6500"},
                        {0, 1, 3.0f, "motion 3 0"}, {0, 0, 3.0f, "motion 4 0"}};
    for (const Row& r : rows) {
        FakeCalHost host;
        host.Head = r.head;
        ShowCoarseFineForCal(r.checkHigh, r.code3);
        EXPECT_EQ(std::vector<std::string>{r.motion}, host.Log);
        EXPECT_TRUE(host.IsChecked(CalControl::Radio1));
        EXPECT_TRUE(host.IsShown(CalControl::UpButton));
        EXPECT_FALSE(host.IsEnabled(CalControl::UpButton));
    }
    FakeCalHost host;
    ShowPercentValue(CalControl::FlowValue, 5);
    EXPECT_EQ("  5 %", host.Text(CalControl::FlowValue));
    ShowPercentValue(CalControl::FlowValue, 100);
    EXPECT_EQ("100 %", host.Text(CalControl::FlowValue));
}

TEST(CalibrationWizard, SetupAndHomePagesOfTheThermoCouplesProcedure) {
    Calibration cal(CalibrationThermoCouples);
    // The camera is home: the Setup page waits for it to come out.
    ASSERT_EQ(CalSetup, cal.Kind());
    EXPECT_FALSE(cal.host.IsEnabled(CalControl::NextButton));
    EXPECT_TRUE(cal.host.IsEnabled(CalControl::BackButton));
    // Out: the page passes on to Home, which asks for the head Home when it is not there.
    cal.host.HeadSwitch = 1;
    CalWizardState.SlideState = 2;
    cal.host.ClearLog();
    cal.Event();
    ASSERT_EQ(CalHome, cal.Kind());
    EXPECT_TRUE(Has(cal.host.Log, "motion 1 0"));
    EXPECT_FALSE(cal.host.IsEnabled(CalControl::NextButton));
    cal.host.HeadSwitch = 0;
    cal.Event(CalMotionEvent);
    EXPECT_EQ(CalFinish, cal.Kind());

    // Back from the Setup page ends at the intro page with the station stopped.
    Calibration back(CalibrationThermoCouples);
    back.host.ClearLog();
    back.Back();
    EXPECT_EQ((std::vector<std::string>{"stopandhome", "intro"}), back.host.Log);
    EXPECT_EQ(1u, back.host.Intros);
}

TEST(CalibrationWizard, HeadAlignmentReleasesThePartWithAPuff) {
    Calibration cal(CalibrationHeadAlignment);
    cal.host.Puff = 250;
    cal.host.Slide = 2;
    CalWizardState.SlideState = 2;
    cal.Event();
    ASSERT_EQ(CalMirrorCenter, cal.Kind());
    EXPECT_TRUE(Has(cal.host.Log, "lamps on"));
    EXPECT_TRUE(Has(cal.host.Log, "loadvision 1 2"));
    cal.host.Head = 1.25f;
    cal.Next();
    EXPECT_EQ(1.25f, CurrentProcess.StepTable[2].TaughtHeight);
    ASSERT_EQ(CalCameraHome, cal.Kind());
    cal.host.Slide = 0;
    CalWizardState.SlideState = 0;
    cal.Event();
    ASSERT_EQ(CalAlignment, cal.Kind());
    // Next on the alignment page; the head is Home, so the Home page passes on.
    cal.Next();
    ASSERT_EQ(PreReleaseComponent, cal.Kind());
    EXPECT_FALSE(cal.host.IsEnabled(CalControl::BackButton));
    cal.host.ClearLog();
    cal.Next();
    EXPECT_EQ((std::vector<std::string>{"out 2 on", "out 6 on", "wait 250", "out 6 off", "out 2 off", "out 3 off",
                                        "out 1 off", "out 0 off"}),
              cal.host.Station());
    EXPECT_EQ(CalFinish, cal.Kind());
}

// The Optical procedure on to the next page of this kind: the camera pages' slide moved as
// they ask, every other page left with Next. false when the page never comes.
bool WalkTo(Calibration& cal, u32 kind) {
    for (int i = 0; i < 20 && cal.Kind() != kind; ++i) {
        const u32 k = cal.Kind();
        const u32 slide = k == CalSetup || k == CameraOut ? 2 : k == CalCameraHome || k == CameraHome ? 0 : 9;
        if (slide != 9 && CalWizardState.SlideState != slide) {
            cal.host.Slide = slide;
            CalWizardState.SlideState = slide;
            cal.Event();
        } else {
            cal.Next();
        }
    }
    return cal.Kind() == kind;
}

std::vector<std::string> Outputs(FakeCalHost& host) {
    std::vector<std::string> out;
    for (const std::string& line : host.Station())
        if (line.rfind("out ", 0) == 0 || line.rfind("wait ", 0) == 0) out.push_back(line);
    host.ClearLog();
    return out;
}

typedef std::vector<std::string> Lines;

// The Optical procedure's vacuum: the part is held on the placing tube (VP1, AV1), handed to
// the pick-up tube (VP2, AV4) with a second to take hold, given back on Back, and dropped
// with a puff (AV2, AV5) once its height is taught; Back to that page holds it again.
TEST(CalibrationWizard, OpticalPlacePickUpAndComponentValves) {
    Calibration cal(CalibrationOptical);
    cal.host.Puff = 250;
    ASSERT_TRUE(WalkTo(cal, CalCameraHome));
    cal.host.ClearLog();
    ASSERT_TRUE(WalkTo(cal, CalPlace));
    EXPECT_EQ(Outputs(cal.host), (Lines{"out 0 on", "out 1 on"}));
    cal.Next();
    ASSERT_EQ(CalPickUp, cal.Kind());
    EXPECT_EQ(Outputs(cal.host),
              (Lines{"out 3 on", "out 5 off", "out 1 off", "out 0 off", "wait 1000", "out 3 on", "out 5 on"}));
    cal.Back();
    ASSERT_EQ(CalPlace, cal.Kind());
    EXPECT_EQ(Outputs(cal.host), (Lines{"out 3 off", "out 5 off", "out 1 on", "out 0 on"}));
    cal.Next();
    ASSERT_EQ(CalPickUp, cal.Kind());
    cal.host.ClearLog();

    ASSERT_TRUE(WalkTo(cal, MoveComponent));
    cal.host.ClearLog();
    cal.host.Head = 2.5f;
    cal.Next();
    const Lines left = Outputs(cal.host);
    const Lines drop = {"out 2 on", "out 6 on", "wait 250", "out 7 off", "out 0 on", "out 5 on", "out 1 off",
                        "wait 500", "out 6 off", "out 2 off", "out 3 off"};
    ASSERT_GE(left.size(), drop.size());
    EXPECT_EQ(Lines(left.begin(), left.begin() + drop.size()), drop);
    for (int i = 0; i < 4 && cal.Kind() != MoveComponent; ++i) cal.Back();
    ASSERT_EQ(MoveComponent, cal.Kind());
    const Lines back = Outputs(cal.host);
    const Lines hold = {"out 3 on", "out 5 off", "out 0 off", "out 7 on"};
    ASSERT_GE(back.size(), hold.size());
    EXPECT_EQ(Lines(back.end() - hold.size(), back.end()), hold);
}

}  // namespace
