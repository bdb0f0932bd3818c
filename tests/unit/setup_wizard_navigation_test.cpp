// Setup page walk: which page a navigation reaches, the pages that pass by themselves, the
// teach-height prompt, what a page loads and how it answers controls and finished motions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "setup_wizard_host.h"

namespace {

using Lines = std::vector<std::string>;

struct Walk {
    FakeSetupHost host;
    explicit Walk(u32 type) {
        NewSetupProcess(host, type);
        host.Head = 0.0f;
    }
    // What the window's Next command does.
    void Next() {
        if (SetupWizard::Wizard(1, SetupNavigation)) host.CloseProcessSetup();
    }
    void Back() { SetupWizard::Wizard(-1, SetupNavigation); }
    void Event(u32 mode) { SetupWizard::Wizard(0, mode); }
    // Puts the wizard on the tab of record, as if it had been reached in that direction.
    void At(u32 record, u32 forward = 1) {
        auto it = std::find(host.Tabs.begin(), host.Tabs.end(), static_cast<i32>(record));
        ASSERT_NE(it, host.Tabs.end()) << record;
        SetupWizardState.CurrentTab = static_cast<i32>(it - host.Tabs.begin());
        SetupWizardState.LastDirectionForward = forward;
        host.Log.clear();
    }
    i32 Record() const { return host.Tabs.at(SetupWizardState.CurrentTab); }
    ProcessStep& Step(u32 record) { return CurrentProcess.StepTable[record]; }
    // The records whose pages were loaded, in order.
    std::vector<i32> Loaded() const {
        std::vector<i32> records;
        for (const std::string& line : host.Log)
            if (line.rfind("select ", 0) == 0) records.push_back(host.Tabs.at(std::stoi(line.substr(7))));
        return records;
    }
};

}  // namespace

TEST(SetupWalk, InitializePagePressesNextOnceTheHeadIsHome) {
    const Lines pulse = {"out VP1 on", "out AV1 on", "wait 1000", "out AV1 off", "out VP1 off"};
    {
        Walk w(ProcessRemoval);
        w.Event(SetupNavigation);   // the first load, after the template was built
        EXPECT_EQ(w.Record(), 1);
        EXPECT_EQ(w.host.Outputs(), pulse);
        EXPECT_EQ(w.Loaded(), (std::vector<i32>{0, 1}));
        EXPECT_EQ(w.host.Presses, 0u);
        EXPECT_TRUE(w.host.Has("rehome"));
    }
    {
        Walk w(ProcessRemoval);
        w.host.Inputs[1] = 1;   // head switch: not at Home
        w.Event(SetupNavigation);
        EXPECT_EQ(w.Record(), 0);
        EXPECT_EQ(w.host.Motions(), Lines{"1/0"});
        EXPECT_EQ(w.host.TextOf(SetupControl::PromptText), Id(43));
        EXPECT_EQ(w.host.Log.back(), "focus");
        w.host.Inputs[1] = 0;
        w.host.Log.clear();
        w.Event(SetupMotionEvent);   // the head reached Home
        EXPECT_EQ(w.Record(), 1);
        EXPECT_EQ(std::count(w.host.Log.begin(), w.host.Log.end(), "rehome"), 1);
        EXPECT_EQ(w.Loaded(), std::vector<i32>{1});
    }
}

TEST(SetupWalk, TabIndexStaysWithinTheTabs) {
    Walk w(ProcessManual);
    w.At(0);
    w.host.Inputs[1] = 1;   // the Initialize page waits for Home, so it does not move on
    w.Back();
    EXPECT_EQ(w.Record(), 0);
    w.At(3);
    w.Next();               // the manual Finish closes the wizard
    EXPECT_EQ(w.host.Closed, 1u);
    EXPECT_EQ(w.Record(), 3);
}

TEST(SetupWalk, FluxDipPagesPassUnlessChosenInBothDirections) {
    for (u32 method : {0u, 1u, 2u}) {
        SCOPED_TRACE(method);
        Walk w(ProcessPlacement);
        w.Step(8).PickupMethod = method;
        w.host.Inputs[1] = 1;   // head not at Home: a Home page that has a tab waits
        w.At(10);
        w.Next();
        const std::vector<i32> forward = method == 2 ? std::vector<i32>{11} : std::vector<i32>{11, 13, 14, 16};
        EXPECT_EQ(w.Loaded(), forward);
        EXPECT_EQ(w.host.Presses, 0u);
        if (method != 2) {
            w.At(16, 1);
            w.Back();
            EXPECT_EQ(w.Loaded(), (std::vector<i32>{14, 13, 11, 10}));
            EXPECT_EQ(w.Record(), 10);
            // Their tabs stay; the pages only pass.
            EXPECT_EQ(w.Step(11).HasTab, 0u);
            EXPECT_EQ(w.host.TabCount(), 20u);
        }
    }
}

TEST(SetupWalk, APassedFluxDipPageNeitherAsksForNorStoresAHeight) {
    // A process that no longer dips: the second pickup keeps the height taught when it did, and
    // the operator-control box stands as another page left it.
    for (u32 forward : {1u, 0u}) {
        SCOPED_TRACE(forward);
        Walk w(ProcessPlacement);
        w.Step(8).PickupMethod = 0;
        w.Step(11).TaughtHeight = 1.2f;
        w.Step(12).Use = 0;
        w.host.Check(SetupControl::OperatorControlCheck);
        w.host.Head = 2.0f;
        w.host.Inputs[1] = 1;   // head not at Home
        w.At(forward ? 10 : 16, forward);
        if (forward) w.Next();
        else w.Back();
        EXPECT_EQ(w.Loaded(), forward ? (std::vector<i32>{11, 13, 14, 16}) : (std::vector<i32>{14, 13, 11, 10}));
        EXPECT_EQ(w.Record(), forward ? 16 : 10);
        EXPECT_EQ(w.Step(11).TaughtHeight, 1.2f);
        EXPECT_EQ(w.Step(12).Use, 0u);
        for (const std::string& line : w.host.Outputs()) EXPECT_EQ(line.rfind("out ", 0), std::string::npos) << line;
        // Only the Remove page, reached backward, asks for the head Home.
        Lines asked;
        for (const std::string& m : w.host.Motions())
            if (m.rfind("1/", 0) == 0) asked.push_back(m);
        EXPECT_EQ(asked, forward ? Lines{} : Lines{"1/0"});
    }
}

TEST(SetupWalk, FluxDipPagesOfAReopenedProcessGetTheirTabsBackWhenFluxDipIsChosen) {
    // Saved after the flux-dip pages were passed: records 11, 13 and 14 have no tab. The pickup
    // method is chosen on the PICKUP METHOD page (record 3) or on a pickup-method page of an
    // older file (record 7).
    for (u32 page : {3u, 7u}) {
        SCOPED_TRACE(page);
        Walk w(ProcessPlacement);
        for (u32 r : {11u, 13u, 14u}) w.Step(r).HasTab = 0;
        if (page == 7) w.Step(7).Kind = PlaceFixture;
        w.host.TabsFromProcess();
        ASSERT_EQ(w.host.TabCount(), 17u);
        const std::vector<i32> before = w.host.Tabs;
        w.host.Check(SetupControl::Radio3);   // with flux dip
        w.At(page);
        w.Next();
        EXPECT_EQ(w.host.TabCount(), 20u);
        std::vector<i32> expected = before;
        for (i32 r : {11, 13, 14}) expected.insert(std::upper_bound(expected.begin(), expected.end(), r), r);
        EXPECT_EQ(w.host.Tabs, expected);
        for (u32 r : {11u, 13u, 14u}) {
            EXPECT_EQ(w.Step(r).Use, 1u) << r;
            EXPECT_EQ(w.Step(r).HasTab, 1u) << r;
        }
        // The walk reaches the dipping page and teaches it.
        w.host.Check(SetupControl::OperatorControlCheck, false);
        w.At(10);
        w.Next();
        EXPECT_EQ(w.Record(), 11);
        EXPECT_EQ(w.host.TextOf(SetupControl::PromptText), Id(96));
        w.host.Head = 1.3f;
        w.Next();
        EXPECT_EQ(w.Step(11).TaughtHeight, 1.3f);
        // Chosen again: the tabs are there already.
        w.At(page);
        w.Next();
        EXPECT_EQ(w.host.TabCount(), 20u);
    }
}

TEST(SetupWalk, PassingPagesIterateAndStopAtTheLastTab) {
    Walk w(ProcessPlacement);
    // An opened file with a long row of pages that pass by themselves.
    for (u32 i = 1; i < ProcessStepCount - 1; i++) {
        w.Step(i).Kind = VisionPlaceholder;
        w.Step(i).HasTab = 1;
    }
    w.Step(ProcessStepCount - 1).Kind = Finish;
    w.Step(ProcessStepCount - 1).HasTab = 1;
    w.host.TabsFromProcess();
    w.At(1);
    w.Next();
    EXPECT_EQ(w.Record(), static_cast<i32>(ProcessStepCount - 1));
    EXPECT_EQ(w.Loaded().size(), ProcessStepCount - 2);
    EXPECT_EQ(w.host.Presses, 0u);   // no press went back through the window
    EXPECT_EQ(std::count(w.host.Log.begin(), w.host.Log.end(), "save"), 1);

    // A passing page on the last tab stays instead of loading itself for ever.
    w.Step(ProcessStepCount - 1).Kind = VisionPlaceholder;
    w.At(ProcessStepCount - 2);
    w.Next();
    EXPECT_EQ(w.Record(), static_cast<i32>(ProcessStepCount - 1));
    EXPECT_EQ(w.Loaded().size(), 1u);
}

TEST(SetupWalk, TeachHeightPromptBeforeThePageLoads) {
    struct Case {
        f32 Head;
        bool Prompt;
    };
    for (Case c : {Case{1.5015f, false}, Case{1.503f, true}, Case{1.4985f, false}}) {
        SCOPED_TRACE(c.Head);
        Walk w(ProcessPlacement);
        w.Step(8).TaughtHeight = 1.5f;
        w.host.Head = c.Head;
        w.At(7);
        w.Next();
        EXPECT_EQ(w.Record(), 8);
        EXPECT_EQ(SetupWizardState.TeachPending, c.Prompt ? 1u : 0u);
        if (c.Prompt) {
            EXPECT_EQ(w.host.Motions(), Lines{"1/1500"});
            EXPECT_EQ(w.host.TextOf(SetupControl::PromptText), Id(161));
            EXPECT_EQ(w.host.TextOf(SetupControl::Prompt2Text), Id(157));
            EXPECT_FALSE(w.host.IsEnabled(SetupControl::BackButton));
            EXPECT_FALSE(w.host.Has("out VP1 on"));   // the page itself not loaded yet
            w.host.Log.clear();
            w.host.Head = 1.5f;
            w.Event(SetupMotionEvent);
            EXPECT_EQ(SetupWizardState.TeachPending, 0u);
        }
        EXPECT_EQ(w.host.TextOf(SetupControl::PromptText), Id(117));
        EXPECT_TRUE(w.host.Has("out VP1 on"));
    }
}

TEST(SetupWalk, HeightsNoRequestCanCarryAreNotTaught) {
    for (f32 height : {70.0f, 1.0e30f, -1.0f}) {
        Walk w(ProcessPlacement);
        w.Step(8).TaughtHeight = height;
        w.host.Head = 1.0f;
        w.At(7);
        w.Next();
        EXPECT_EQ(SetupWizardState.TeachPending, 0u) << height;
        EXPECT_EQ(w.host.TextOf(SetupControl::PromptText), Id(117)) << height;
    }
}

TEST(SetupWalk, NextWhileTheTeachPromptWaitsKeepsThePresentHeight) {
    Walk w(ProcessRemoval);
    w.Step(7).TaughtHeight = 2.0f;
    w.host.Head = 0.8f;
    w.At(6);
    w.Next();
    ASSERT_EQ(SetupWizardState.TeachPending, 1u);
    ASSERT_EQ(w.Record(), 7);
    w.host.Log.clear();
    w.Next();   // retain the current height: the page stores it and loads without moving
    EXPECT_EQ(w.Record(), 7);
    EXPECT_EQ(SetupWizardState.TeachPending, 0u);
    EXPECT_EQ(w.Step(7).TaughtHeight, 0.8f);
    EXPECT_EQ(w.Step(13).TaughtHeight, 0.8f);
    EXPECT_EQ(w.host.TextOf(SetupControl::PromptText), Id(41));
    EXPECT_EQ(w.host.Motions().front(), "12/6500");   // the nozzle page's own request
}

TEST(SetupWalk, CameraPagesFollowTheSlide) {
    {   // Reached forward with the camera already out: on to the next page at once.
        Walk w(ProcessRemoval);
        w.host.SlideState = 2;
        w.At(2);
        w.Step(5).TaughtHeight = NoTaughtHeight;
        w.Next();
        EXPECT_EQ(w.Loaded(), (std::vector<i32>{3, 5}));
        EXPECT_EQ(SetupWizardState.SlideWatch, 0u);
    }
    {   // Reached backward with the camera home: back at once.
        Walk w(ProcessRemoval);
        w.host.SlideState = 0;
        w.At(5, 0);
        w.Back();
        EXPECT_EQ(w.Loaded(), (std::vector<i32>{3, 2}));
    }
    {   // Waiting: moving slide disables both buttons, out then moves on.
        Walk w(ProcessRemoval);
        w.host.SlideState = 0;
        w.At(2);
        w.Next();
        EXPECT_EQ(w.Record(), 3);
        EXPECT_EQ(SetupWizardState.SlideWatch, 1u);
        EXPECT_TRUE(w.host.IsEnabled(SetupControl::BackButton));
        EXPECT_FALSE(w.host.IsEnabled(SetupControl::NextButton));
        SetupWizardState.SlideState = 1;
        w.Event(SetupControlEvent);
        EXPECT_FALSE(w.host.IsEnabled(SetupControl::BackButton));
        EXPECT_FALSE(w.host.IsEnabled(SetupControl::NextButton));
        SetupWizardState.SlideState = 2;
        w.Event(SetupControlEvent);
        EXPECT_EQ(w.Record(), 5);
    }
}

TEST(SetupWalk, VacuumAndLiftPagesShowWhatIsStored) {
    struct Case {
        f32 Threshold;
        bool Variable;
        u32 Position;
    };
    for (Case c : {Case{0.5f, false, 0}, Case{0.7f, true, 7}, Case{0.3f, true, 3}, Case{1.0f, true, 10}}) {
        SCOPED_TRACE(c.Threshold);
        Walk w(ProcessRemoval);
        w.Step(13).VacuumThreshold = c.Threshold;
        SetupWizard::LoadStep(&w.Step(11), 1);
        EXPECT_EQ(w.host.IsChecked(SetupControl::Radio1), !c.Variable);
        EXPECT_EQ(w.host.IsChecked(SetupControl::Radio2), c.Variable);
        EXPECT_EQ(w.host.IsEnabled(SetupControl::ThresholdUpDown), c.Variable);
        EXPECT_EQ(w.host.Has("position " + std::to_string(static_cast<u32>(SetupControl::ThresholdUpDown)) + " " +
                             std::to_string(c.Position)),
                  c.Variable);
    }
    const SetupControl radios[] = {SetupControl::Radio1, SetupControl::Radio2, SetupControl::Radio3, SetupControl::Radio6};
    for (u32 method = 0; method < 4; method++) {
        Walk w(ProcessRemoval);
        w.Step(13).LiftMethod = method;
        SetupWizard::LoadStep(&w.Step(12), 1);
        for (u32 r = 0; r < 4; r++) EXPECT_EQ(w.host.IsChecked(radios[r]), r == method) << method;
        EXPECT_EQ(w.host.TextOf(SetupControl::Radio3), Id(425));
    }
}

TEST(SetupWalk, FinishSavesAndACancelledSaveStays) {
    Walk w(ProcessPlacement);
    w.host.Inputs[1] = 1;
    w.At(25);
    w.Next();
    EXPECT_EQ(w.Record(), 27);
    EXPECT_EQ(w.host.TextOf(SetupControl::NextButton), Id(67));
    EXPECT_EQ(w.host.Closed, 0u);
    w.host.SaveResult = 1;
    w.Next();   // Finish reloads the last page and saves
    EXPECT_EQ(w.host.Closed, 1u);
}

TEST(SetupWalk, ProfileStartsOncePerVisit) {
    Walk w(ProcessRemoval);
    w.At(12);
    w.Next();
    ASSERT_EQ(w.Record(), 13);
    EXPECT_FALSE(w.host.Has("startrun 13"));
    SetupWizardState.ProfileRunning = 1;   // Start
    w.Event(SetupControlEvent);
    EXPECT_EQ(w.host.Outputs().size(), 1u);   // the 2 s blower wait
    EXPECT_EQ(std::count(w.host.Log.begin(), w.host.Log.end(), "startrun 13"), 1);
    EXPECT_EQ(w.host.TextOf(SetupControl::StartButton), Id(118));
    EXPECT_FALSE(w.host.IsEnabled(SetupControl::NextButton));
    // A radio or a finished jog during the run must not start it again.
    w.Event(SetupControlEvent);
    w.Event(SetupMotionEvent);
    EXPECT_EQ(std::count(w.host.Log.begin(), w.host.Log.end(), "startrun 13"), 1);
    // After Stop, Start runs the profile again.
    SetupWizardState.ProfileRunning = 0;
    w.Event(SetupControlEvent);
    EXPECT_TRUE(w.host.IsEnabled(SetupControl::NextButton));
    SetupWizardState.ProfileRunning = 1;
    w.Event(SetupControlEvent);
    EXPECT_EQ(std::count(w.host.Log.begin(), w.host.Log.end(), "startrun 13"), 2);
}

// The air valve opens a bypass delay into Cooling; a run that ends before that, by Stop or by
// its cooling, must not leave the timer to open it afterwards, on the profile pages and on the
// Manual page alike.
TEST(SetupLift, TheAirValveTimerEndsWithTheRun) {
    struct Case {
        u32 type;
        u32 before;   // the record before the profile's page
        u32 profile;
    } cases[] = {{ProcessRemoval, 12, 13}, {ProcessManual, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Walk w(c.type);
        w.host.Head = 7.0f;
        w.At(c.before);
        w.Next();
        ASSERT_EQ(w.Record(), static_cast<i32>(c.profile));
        w.Step(c.profile).LiftMethod = 2;   // the tweezers: no vacuum to wait for
        SetupWizardState.ProfileRunning = 1;   // Start
        w.Event(SetupControlEvent);
        w.host.Running = &w.Step(c.profile);
        StartLiftMethod();   // Cooling starts
        ASSERT_EQ(w.host.AirValveArmed, 1u);
        // A radio or a finished jog while the run goes on leaves it armed.
        w.Event(SetupControlEvent);
        EXPECT_EQ(w.host.AirValveArmed, 1u);
        SetupWizardState.ProfileRunning = 0;   // Stop, or the run's end
        w.Event(SetupControlEvent);
        EXPECT_EQ(w.host.AirValveArmed, 0u);
    }
}

TEST(SetupWalk, ManualPageDoesNotReplayACommandFromBefore) {
    Walk w(ProcessManual);
    w.host.Head = 7.0f;
    SetupWizardState.LastCommand = 3052;   // Drop, pressed in an earlier run of the wizard
    w.At(0);
    w.Next();
    ASSERT_EQ(w.Record(), 1);
    EXPECT_TRUE(w.host.Outputs().empty());
    EXPECT_EQ(SetupWizardState.LastCommand, 0u);
    // A command pressed on the page does act.
    w.host.Log.clear();
    SetupWizardState.LastCommand = 3045;
    w.Event(SetupControlEvent);
    EXPECT_EQ(w.host.Outputs(), (Lines{"out VP1 off", "out AV4 off", "out AV1 off", "out S1 on"}));
    // Process Info reached again after the instruction button does not open the dialog again.
    Walk p(ProcessRemoval);
    p.host.Inputs[1] = 1;
    SetupWizardState.LastCommand = 3057;
    p.At(2, 0);
    p.Back();
    EXPECT_EQ(p.Record(), 1);
    EXPECT_FALSE(p.host.Has("choosepdf"));
    SetupWizardState.LastCommand = 3057;
    p.Event(SetupControlEvent);
    EXPECT_TRUE(p.host.Has("choosepdf"));
}

TEST(SetupWalk, MotionRequestsOfTheJogPages) {
    struct Case {
        u32 Type, Record;
        f32 Head;
        u32 CameraInput;
        Lines Motions;
    };
    const Case cases[] = {
        {ProcessRemoval, 7, 7.0f, 0, {"4/0"}},        // nozzle height, head already low
        {ProcessRemoval, 7, 2.0f, 0, {"12/6500"}},    // first down to 6.5 inch
        {ProcessRemoval, 5, 2.0f, 0, {"3/0"}},        // camera settings: short coarse jog
        {ProcessPlacement, 22, 2.0f, 0, {"10/0"}},    // second move nozzle starts fine
        {ProcessManual, 1, 2.0f, 0, {"15/0"}},        // manual, camera home, head high: fast
        {ProcessManual, 1, 2.0f, 1, {"3/0"}},         // manual, camera out: coarse
        {ProcessManual, 1, 7.0f, 0, {"14/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.Record) + " " + std::to_string(c.Head));
        Walk w(c.Type);
        w.host.Head = c.Head;
        w.host.Inputs[4] = c.CameraInput;
        w.Step(c.Record).TaughtHeight = NoTaughtHeight;
        w.At(c.Record);
        w.Event(SetupNavigation);
        // The request in force is the last one sent.
        const Lines motions = w.host.Motions();
        ASSERT_FALSE(motions.empty());
        EXPECT_EQ(motions.back(), c.Motions.back());
    }
    // The coarse jog follows the move to 6.5 inch when it finishes.
    Walk w(ProcessRemoval);
    w.host.Head = 2.0f;
    w.Step(7).TaughtHeight = NoTaughtHeight;
    w.At(7);
    w.Event(SetupNavigation);
    w.host.Log.clear();
    w.Event(SetupMotionEvent);
    EXPECT_EQ(w.host.Motions(), Lines{"4/0"});
}

TEST(SetupWalk, FailuresStopTheWalk) {
    {   // Process Info left by Back: the first page, and the walk reports it.
        Walk w(ProcessRemoval);
        w.At(1);
        EXPECT_EQ(SetupWizard::Wizard(-1, SetupNavigation), 1u);
        EXPECT_TRUE(w.host.Has("firstpage"));
    }
    {   // A page whose outputs fail on load ends the walk; Next then closes the wizard.
        Walk w(ProcessPlacement);
        w.host.FailOutputCall = 1;
        w.Step(8).TaughtHeight = NoTaughtHeight;
        w.At(7);
        w.Next();
        EXPECT_EQ(w.host.Closed, 1u);
    }
    {   // The manual page without its camera switch read.
        Walk w(ProcessManual);
        w.host.FailInput = 4;
        w.At(0);
        w.host.Inputs[1] = 0;
        w.Event(SetupNavigation);
        EXPECT_TRUE(w.host.Has("error 6,7"));
        EXPECT_EQ(w.host.Closed, 1u);   // reached by the Initialize page's own Next
    }
}

TEST(SetupLift, ByMethodAndTheVacuumReadAfterTheStepUp) {
    struct Case {
        u32 Method;
        Lines BeforeLift;   // what Cooling's start does at once
        Lines AfterLift;    // once the step up has been made
    };
    const Case cases[] = {
        {0, {"out S1 off", "out VP1 on", "out AV4 on", "timer3"}, {}},
        {1, {"motion 5/250", "watchlift"}, {"vacuum 70", "timer3"}},
        {2, {"motion 5/250", "timer3"}, {}},
        {3, {"motion 5/4000", "watchlift"}, {"vacuum 70", "timer3"}},
        {7, {"timer3"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Method);
        Walk w(ProcessRemoval);
        w.Step(13).LiftMethod = c.Method;
        w.Step(13).VacuumThreshold = 0.7f;
        w.host.Running = &w.Step(13);
        StartLiftMethod();
        EXPECT_EQ(w.host.Log, c.BeforeLift);
        w.host.Log.clear();
        LiftMade();
        EXPECT_EQ(w.host.Log, c.AfterLift);
    }
}

TEST(SetupLift, StoppedRunsPlacementsAndLostVacuum) {
    Walk w(ProcessRemoval);
    w.Step(13).LiftMethod = 1;
    w.host.Running = &w.Step(13);
    w.host.Control = 3;   // stopped before Cooling: no lift, no air valve
    StartLiftMethod();
    EXPECT_TRUE(w.host.Log.empty());
    w.host.Control = 0;
    w.host.VacuumEnough = 0;   // the component stayed behind: reported, and AV3 stays shut
    StartLiftMethod();
    w.host.Log.clear();
    LiftMade();
    EXPECT_EQ(w.host.Log, (Lines{"vacuum 50", "error 4,2"}));
    w.host.Log.clear();
    w.host.VacuumRead = 0;
    StartLiftMethod();
    w.host.Log.clear();
    LiftMade();
    EXPECT_EQ(w.host.Log, Lines{"vacuum 50"});
    // A placement profile only opens the air valve after the delay.
    Walk p(ProcessPlacement);
    p.host.Running = &p.Step(24);
    StartLiftMethod();
    EXPECT_EQ(p.host.Log, Lines{"timer3"});
}

TEST(SetupLift, TheAirValveDelayEndsWithItsRunAndItsPage) {
    Walk w(ProcessRemoval);
    w.At(12);
    w.Next();
    ASSERT_EQ(w.Record(), 13);
    w.host.Running = &w.Step(13);
    auto start = [&] {
        SetupWizardState.ProfileRunning = 1;
        w.Event(SetupControlEvent);
    };
    auto stop = [&] {
        SetupWizardState.ProfileRunning = 0;
        w.Event(SetupControlEvent);
    };
    // Stopped in its cooling before the delay passed: the valve must not open after the run.
    w.Step(13).LiftMethod = 2;
    start();
    StartLiftMethod();
    ASSERT_EQ(w.host.AirValveArmed, 1u);
    stop();
    EXPECT_EQ(w.host.AirValveArmed, 0u);
    // Stopped while the lift waits for its step up: the step made later arms nothing.
    w.Step(13).LiftMethod = 1;
    start();
    StartLiftMethod();
    stop();
    w.host.Log.clear();
    LiftMade();
    EXPECT_EQ(w.host.Log, Lines{});
    EXPECT_EQ(w.host.AirValveArmed, 0u);
    // The page left while the delay runs.
    w.Step(13).LiftMethod = 2;
    StartLiftMethod();
    ASSERT_EQ(w.host.AirValveArmed, 1u);
    w.Next();
    EXPECT_NE(w.Record(), 13);
    EXPECT_EQ(w.host.AirValveArmed, 0u);

    // So does the Manual page's.
    Walk m(ProcessManual);
    m.At(1);
    m.host.Running = &m.Step(1);
    StartLiftMethod();
    ASSERT_EQ(m.host.AirValveArmed, 1u);
    m.Next();
    EXPECT_EQ(m.host.AirValveArmed, 0u);
}
