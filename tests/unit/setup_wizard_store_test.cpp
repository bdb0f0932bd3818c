// Setup page storing: the steps a page writes with the values it writes, the leaving valve
// sequences and their failures, and the texts a page takes into the process.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "setup_wizard_host.h"

namespace {

using Lines = std::vector<std::string>;

// The host comes first among the members, so it is alive before the constructor body builds the
// process through it. The process and wizard state are globals, so a new Page replaces whatever
// the previous one left in them.
struct Page {
    FakeSetupHost host;
    explicit Page(u32 type) {
        NewSetupProcess(host, type);
    }
    // The direction is set in the wizard state as well as passed as an argument, so the two agree.
    // The result is StoreStep's own: 1 lets the wizard go on, 0 holds it back.
    u32 Leave(u32 record, u32 forward) {
        SetupWizardState.LastDirectionForward = forward;
        return SetupWizard::StoreStep(&CurrentProcess.StepTable[record], forward);
    }
    ProcessStep& At(u32 record) { return CurrentProcess.StepTable[record]; }
    // Compares floats exactly, which works because a taught height is stored unchanged. Use a head
    // height that no default teaches, otherwise records nobody wrote would show up in the set.
    std::set<u32> RecordsAt(f32 height) {
        std::set<u32> records;
        for (u32 i = 0; i < ProcessStepCount; i++)
            if (CurrentProcess.StepTable[i].TaughtHeight == height) records.insert(i);
        return records;
    }
};

}  // namespace

// Comparing the whole set checks both sides: the listed records received the height and no other
// record did. Leaving removal record 7, for example, must reach 7, 8, 9 and 13 in either
// direction.
TEST(SetupStore, TaughtHeightsReachTheStepsThePageFeeds) {
    struct Case {
        u32 Type, Record, Forward;
        std::set<u32> Taught;
    };
    const Case cases[] = {
        {ProcessRemoval, 5, 1, {4, 5, 6}},         // camera settings: focus height around it
        {ProcessRemoval, 7, 1, {7, 8, 9, 13}},     // nozzle height: operator step, backstep, profile
        {ProcessRemoval, 7, 0, {7, 8, 9, 13}},
        {ProcessRemoval, 9, 1, {9, 13}},           // backstep: itself and the profile
        {ProcessPlacement, 8, 1, {8}},             // pickup
        {ProcessPlacement, 11, 1, {11}},           // second pickup
        {ProcessPlacement, 16, 0, {15, 16, 17}},   // camera settings
        {ProcessPlacement, 18, 1, {18, 19}},       // move component: component height
        {ProcessPlacement, 22, 1, {22, 23, 24}},   // second move nozzle: nozzle height, profile
        {PlacementVariant, 8, 1, {8, 9, 10}},      // move nozzle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.Record));
        Page p(c.Type);
        p.host.Head = 1.234f;
        EXPECT_EQ(p.Leave(c.Record, c.Forward), 1u);
        EXPECT_EQ(p.RecordsAt(1.234f), c.Taught);
        // Storing a height also cancels the motion exactly once, however many records receive the
        // value.
        EXPECT_EQ(std::count(p.host.Log.begin(), p.host.Log.end(), "cancelmotion"), 1);
    }
}

// The order of the two leaves matters. Record 7 first puts 1.234 into 7, 8, 9 and 13; record 9
// then overwrites itself and 13 with 1.300, so 7 and 8 keep the nozzle height.
TEST(SetupStore, BackstepHeightOverridesTheNozzleHeightInTheProfileOnly) {
    Page p(ProcessRemoval);
    p.host.Head = 1.234f;
    p.Leave(7, 1);
    p.host.Head = 1.300f;
    p.Leave(9, 1);
    EXPECT_EQ(p.RecordsAt(1.234f), (std::set<u32>{7, 8}));
    EXPECT_EQ(p.RecordsAt(1.300f), (std::set<u32>{9, 13}));
}

TEST(SetupStore, CheckBoxesDecideWhetherTheFollowingStepRuns) {
    struct Case {
        u32 Type, Record;
        SetupControl Box;
        // The record whose Use follows the box. It is the next record for the operator box, but
        // the page's own record for removal record 9.
        u32 Target;
    };
    const Case cases[] = {
        {ProcessRemoval, 7, SetupControl::OperatorControlCheck, 8},
        {ProcessRemoval, 9, SetupControl::UseStepCheck, 9},
        {ProcessPlacement, 11, SetupControl::OperatorControlCheck, 12},
        {ProcessPlacement, 22, SetupControl::OperatorControlCheck, 23},
        {PlacementVariant, 8, SetupControl::OperatorControlCheck, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Record);
        for (u32 ticked : {1u, 0u}) {
            Page p(c.Type);
            // Starts from the opposite value, so the check can pass only if the page really writes
            // Use.
            p.At(c.Target).Use = 1 - ticked;
            p.host.Check(c.Box, ticked);
            p.Leave(c.Record, 1);
            EXPECT_EQ(p.At(c.Target).Use, ticked);
        }
    }
}

TEST(SetupStore, VacuumThresholdAndLiftMethodGoToTheProfileStep) {
    Page p(ProcessRemoval);
    p.host.Check(SetupControl::Radio1);
    // Stays at 3 for both leaves of record 11. Radio1 gives the fixed 0.5 and ignores it, while
    // Radio2 takes it in tenths: 3 becomes 0.3.
    p.host.UpDown = 3;
    p.Leave(11, 1);
    EXPECT_EQ(p.At(13).VacuumThreshold, 0.5f);
    // Drops the first choice before the second is made, so a single radio is ticked when the page
    // reads them.
    p.host.Checked.clear();
    p.host.Check(SetupControl::Radio2);
    p.Leave(11, 0);
    EXPECT_FLOAT_EQ(p.At(13).VacuumThreshold, 0.3f);

    struct Lift {
        SetupControl Radio;
        u32 Method;
        Lines Outputs;
    };
    // The method number does not follow the radio number throughout: Radio6 stands for method 3.
    // Method 2 is the one that also switches an output when it is chosen.
    for (const Lift& l : {Lift{SetupControl::Radio1, 0, {}}, Lift{SetupControl::Radio2, 1, {}},
                          Lift{SetupControl::Radio3, 2, {"out VP2 off"}}, Lift{SetupControl::Radio6, 3, {}}}) {
        p.host.Log.clear();
        p.host.Checked.clear();
        p.host.Check(l.Radio);
        EXPECT_EQ(p.Leave(12, 1), 1u);
        EXPECT_EQ(p.At(13).LiftMethod, l.Method);
        EXPECT_EQ(p.host.Outputs(), l.Outputs);
    }
}

// Each row gives the exact order of outputs, waits and lamp calls. An empty list means that
// leaving in this direction must not touch the valves, as for removal record 3 forward or record 7
// backward.
TEST(SetupStore, LeavingSequencesByPageAndDirection) {
    const Lines drop = {"out VP2 off", "out AV2 on", "out AV5 on", "out S1 off", "out VP1 on", "out AV4 on",
                        "wait 500",    "out AV5 off", "out AV2 off", "out VP2 off"};
    Lines dropWithPuff = drop;
    // Position 3 lies just after "out AV5 on" and before "out S1 off". With a puff of 120 the pump
    // goes on and the wait follows there; with a puff of 0 both lines are absent, not a wait of 0.
    dropWithPuff.insert(dropWithPuff.begin() + 3, {"out VP2 on", "wait 120"});
    struct Case {
        u32 Type, Record, Forward, Puff, PickupMethod;
        Lines Outputs;
    };
    const Case cases[] = {
        {ProcessRemoval, 3, 0, 0, 0, {"out AV1 off", "out VP1 off"}},
        {ProcessRemoval, 3, 1, 0, 0, {}},
        {ProcessRemoval, 7, 1, 0, 0, {"out AV1 off", "out VP1 off"}},
        {ProcessRemoval, 7, 0, 0, 0, {}},
        {ProcessRemoval, 15, 1, 0, 0, {"out AV2 on", "out AV5 on", "out AV5 off", "out AV2 off", "out VP2 off", "out AV1 off", "out VP1 off"}},
        {ProcessRemoval, 15, 0, 80, 0, {"out AV2 on", "out AV5 on", "wait 80", "out AV5 off", "out AV2 off", "out VP2 off", "out AV1 off", "out VP1 off"}},
        {ProcessRemoval, 5, 1, 0, 0, {"lamps 0 0.00 0.00"}},
        {ProcessPlacement, 8, 1, 0, 0, {"out VP2 on", "out AV1 off", "out VP1 off"}},
        {ProcessPlacement, 8, 0, 0, 1, {"out VP2 off", "out AV1 off", "out VP1 off"}},
        {ProcessPlacement, 8, 1, 0, 2, {"out VP2 on"}},
        {ProcessPlacement, 11, 1, 0, 0, {"out AV1 off", "out VP1 off"}},
        {ProcessPlacement, 18, 1, 0, 0, drop},
        {ProcessPlacement, 18, 1, 120, 0, dropWithPuff},
        {ProcessPlacement, 18, 0, 120, 0, {}},
        {PlacementVariant, 7, 1, 0, 0, drop},
        {PlacementVariant, 7, 0, 0, 0, {}},
        {ProcessManual, 1, 1, 0, 0, {"out VP1 off", "out AV4 off", "out AV1 off", "out S1 on", "out VP2 off", "out AV5 off", "out AV2 off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.Record) + (c.Forward ? " fwd" : " back"));
        Page p(c.Type);
        p.host.Puff = c.Puff;
        // The pickup method is read from the record being left. On placement record 8 it decides
        // the valves: methods 0 and 1 differ in VP2, and method 2 leaves AV1 and VP1 alone.
        p.At(c.Record).PickupMethod = c.PickupMethod;
        EXPECT_EQ(p.Leave(c.Record, c.Forward), 1u);
        EXPECT_EQ(p.host.Outputs(), c.Outputs);
    }
}

// FailOutputCall counts from 1, and the failing call is still logged. The last line of each
// expected list is therefore the call that failed, and nothing may follow it, except in the drop
// case at the end.
TEST(SetupStore, DeviceSequencesStopAtTheFirstFailure) {
    {   // Nozzle height forward: the valves come first, so a failure writes nothing.
        Page p(ProcessRemoval);
        p.host.Head = 2.0f;
        p.host.Check(SetupControl::OperatorControlCheck);
        p.host.FailOutputCall = 1;
        EXPECT_EQ(p.Leave(7, 1), 0u);
        EXPECT_EQ(p.host.Outputs(), Lines{"out AV1 off"});
        EXPECT_TRUE(p.RecordsAt(2.0f).empty());
        // The box is ticked, so a 0 here shows that the check box was not stored either.
        EXPECT_EQ(p.At(8).Use, 0u);
        EXPECT_EQ(std::count(p.host.Log.begin(), p.host.Log.end(), "cancelmotion"), 0);
    }
    {   // Camera settings with the lamps failing: settings taken, heights not, vision stays.
        Page p(ProcessRemoval);
        p.host.Head = 2.0f;
        p.host.LampsOk = 0;
        EXPECT_EQ(p.Leave(5, 1), 0u);
        EXPECT_EQ(p.host.Log, (Lines{"storevision 5", "lamps 0 0.00 0.00"}));
        EXPECT_TRUE(p.RecordsAt(2.0f).empty());
    }
    {   // Manual page: the third output fails, the rest and the return to the first page are skipped.
        Page p(ProcessManual);
        p.host.FailOutputCall = 3;
        // The result alone proves little, because this page also returns 0 when it succeeds and
        // goes back to the first page. The log is what shows that the sequence was cut short.
        EXPECT_EQ(p.Leave(1, 0), 0u);
        EXPECT_EQ(p.host.Log, (Lines{"out VP1 off", "out AV4 off", "out AV1 off"}));
    }
    {   // Pickup: height taught before the failing valve, the rest skipped.
        Page p(ProcessPlacement);
        p.host.Head = 0.75f;
        p.host.FailOutputCall = 1;
        EXPECT_EQ(p.Leave(8, 1), 0u);
        EXPECT_EQ(p.At(8).TaughtHeight, 0.75f);
        EXPECT_EQ(p.host.Outputs(), Lines{"out VP2 on"});
    }
    {   // A failing drop does not hold the placement height back.
        Page p(ProcessPlacement);
        p.host.Head = 0.5f;
        p.host.FailOutputCall = 2;
        // Here the result stays 1 although the second output fails, unlike the pages above: the
        // drop's outcome does not decide whether the page can be left.
        EXPECT_EQ(p.Leave(18, 1), 1u);
        EXPECT_EQ(p.RecordsAt(0.5f), (std::set<u32>{18, 19}));
    }
}

// Going back from record 1 homes the machine and then shows the first page. The 0 tells the caller
// not to move to another step, and the typed chip text must not reach the header.
TEST(SetupStore, PagesThatReturnToTheFirstPage) {
    for (u32 type : {ProcessRemoval, ProcessManual}) {
        Page p(type);
        p.host.Text(SetupControl::ChipEdit, "BGA256");
        EXPECT_EQ(p.Leave(1, 0), 0u);
        EXPECT_EQ(p.host.Log.back(), "firstpage");
        EXPECT_EQ(*(p.host.Log.end() - 2), "stopandhome");
        EXPECT_STREQ(CurrentProcess.Header.ChipPackage, "");
    }
    // Left forward, the manual page goes on.
    Page p(ProcessManual);
    EXPECT_EQ(p.Leave(1, 1), 1u);
    EXPECT_EQ(p.host.Log.back(), "cancelmotion");
}

TEST(SetupStore, ProcessInfoAndCupNozzleTexts) {
    Page p(ProcessPlacement);
    p.host.Text(SetupControl::ChipEdit, "BGA-1156-XL-1234567");         // longer than the edit allows
    p.host.Text(SetupControl::ComponentEdit, "U17");
    p.host.Text(SetupControl::PcbEdit, "Controller board rev C, 12 layers");
    EXPECT_EQ(p.Leave(1, 1), 1u);
    // The first 15 of the 19 typed characters are kept. The PCB text below is cut in the same way,
    // from 33 characters to 30.
    EXPECT_STREQ(CurrentProcess.Header.ChipPackage, "BGA-1156-XL-123");
    EXPECT_STREQ(CurrentProcess.Header.ComponentRef, "U17");
    EXPECT_STREQ(CurrentProcess.Header.PcbDescription, "Controller board rev C, 12 lay");

    const std::string prompt(300, 'p');
    p.host.Text(SetupControl::UserPromptEdit, prompt.c_str());
    p.host.Text(SetupControl::CupEdit, "CUP-22");
    p.host.Text(SetupControl::NozzleEdit, "NZ-40");
    for (u32 yes : {1u, 0u}) {
        p.host.Check(SetupControl::Radio1, yes);
        EXPECT_EQ(p.Leave(2, 1), 1u);
        const ProcessStep& s = p.At(2);
        EXPECT_EQ(s.Use, yes);
        // The prompt is cut to 254 characters, and the text in the record still ends with a
        // terminator, since it is read back as a C string.
        EXPECT_EQ(std::string(s.Prompt), prompt.substr(0, 254));
        EXPECT_EQ(std::string(s.BackPrompt), "  " + Id(21));
        EXPECT_STREQ(s.CupPartNumber, "CUP-22");
        // The cup number is stored twice, in the step and in the process header, and the two must
        // agree.
        EXPECT_STREQ(CurrentProcess.Header.CupPartNumber, "CUP-22");
        EXPECT_STREQ(CurrentProcess.Header.NozzlePartNumber, "NZ-40");
    }
}

// Opened files may hold this page in a different layout from the template, with its related steps
// at fixed distances. With the page at record 2, the method goes to record 3, the dip prompt to
// record 5 and the Use flags to records 6 to 9, which are the page plus 4 to 7.
TEST(SetupStore, PickupMethodPageOfAnOpenedFile) {
    struct Case {
        SetupControl Radio;
        u32 Method, Prompt, Back;
        std::vector<u32> Use4To7;
    };
    for (const Case& c : {Case{SetupControl::Radio1, 0, 55, 107, {0, 0, 0, 0}},
                          Case{SetupControl::Radio2, 1, 76, 159, {0, 0, 0, 0}},
                          Case{SetupControl::Radio3, 2, 55, 107, {1, 0, 1, 1}}}) {
        SCOPED_TRACE(c.Method);
        Page p(ProcessPlacement);
        ProcessStep* s = CurrentProcess.StepTable;
        s[2].Kind = PlaceFixture;
        // Set beforehand, so methods 0 and 1 have to switch the steps off and the backward leave
        // can be seen to change nothing.
        for (int i = 6; i <= 9; i++) s[i].Use = 1;
        std::strcpy(s[5].Prompt, "kept");
        p.host.Check(c.Radio);
        EXPECT_EQ(p.Leave(2, 0), 1u);   // backward: nothing
        EXPECT_EQ(s[6].Use, 1u);
        EXPECT_EQ(p.Leave(2, 1), 1u);
        EXPECT_EQ(s[3].PickupMethod, c.Method);
        EXPECT_EQ(std::string(s[2].Prompt), Id(c.Prompt));
        EXPECT_EQ(std::string(s[2].BackPrompt), Id(c.Back));
        EXPECT_EQ(std::string(s[5].Prompt), c.Method == 2 ? Id(54) : "kept");
        EXPECT_EQ((std::vector<u32>{s[6].Use, s[7].Use, s[8].Use, s[9].Use}), c.Use4To7);
    }
}

TEST(SetupStore, PickupMethodPageRewritesOnlyForward) {
    Page p(ProcessPlacement);
    p.host.Check(SetupControl::UseStepCheck);
    p.host.Check(SetupControl::Radio1);
    // Record 3 sits on tab 3, because each record before it has a tab. The rewrite relabels tabs,
    // so the current tab has to match the page being left.
    SetupWizardState.CurrentTab = 3;
    EXPECT_EQ(p.Leave(3, 0), 1u);
    EXPECT_EQ(p.At(8).Kind, static_cast<u32>(PickupComponent));
    EXPECT_TRUE(p.host.Log.empty());
    EXPECT_EQ(p.Leave(3, 1), 1u);
    // Going forward with the feeder box ticked swaps the pickup steps, and record 8 shows it by
    // changing its kind.
    EXPECT_EQ(p.At(8).Kind, static_cast<u32>(FeederPickupComponent));
}

TEST(SetupStore, PagesWithoutStoreAndUnknownKinds) {
    Page p(ProcessPlacement);
    ProcessRecord before;
    // A byte copy of the whole process, so a change in any field of any record is caught, not just
    // in the fields a page usually writes.
    std::memcpy(&before, &CurrentProcess, sizeof before);
    for (u32 record : {0u, 6u, 10u, 27u}) EXPECT_EQ(p.Leave(record, 1), 1u);
    EXPECT_EQ(std::memcmp(&before, &CurrentProcess, sizeof before), 0);
    EXPECT_TRUE(p.host.Log.empty());
    p.At(5).Kind = 40;
    // An unknown kind is traced but does not trap the user on the page: the result is still 1.
    EXPECT_EQ(p.Leave(5, 1), 1u);
    EXPECT_EQ(p.host.Traces, Lines{"StoreStep: Bad step, ID=40"});
}

TEST(SetupStore, RelationsFromTheLastRecordsStayInTheTable) {
    // An opened file may hold a nozzle-height page anywhere; what it feeds past the end is dropped.
    Page p(ProcessPlacement);
    ProcessStep& last = p.At(ProcessStepCount - 1);
    last.Kind = MoveNozzle;
    p.host.Head = 1.5f;
    p.host.Check(SetupControl::OperatorControlCheck);
    EXPECT_EQ(p.Leave(ProcessStepCount - 1, 0), 1u);
    // In the removal template this kind of page feeds records one, two and six places ahead. From
    // the last record those all lie past the table, so just its own height remains.
    EXPECT_EQ(p.RecordsAt(1.5f), (std::set<u32>{ProcessStepCount - 1}));
}

TEST(SetupActions, PickupVacuumOnSequence) {
    FakeSetupHost host;
    EXPECT_EQ(PickupVacuumOn(), 1u);
    EXPECT_EQ(host.Outputs(), (Lines{"out VP2 on", "out AV4 off", "out VP1 off", "out S1 on"}));
    host.Log.clear();
    // The first run has already counted four outputs. Without the reset, the failure set for call
    // 2 would not fall on the second output of this run.
    host.OutputCalls = 0;
    host.FailOutputCall = 2;
    EXPECT_EQ(PickupVacuumOn(), 0u);
    EXPECT_EQ(host.Outputs(), (Lines{"out VP2 on", "out AV4 off"}));
}
