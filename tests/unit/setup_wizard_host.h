// A fake Setup window for the wizard's platform-free code: texts come back as "#<id>", every
// call to a window or the station is logged in order, and the page's controls read as the
// test sets them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "process/setup_wizard_core.h"

// The text a step field or control holds after the fake loaded string id into it.
inline std::string Id(u32 id) { return "#" + std::to_string(id); }

// Calls leave their mark in two ways: some append a line to Log, while SetText, SetRawText,
// SetChecked and EnableControl change just the state that TextOf, Checked and IsEnabled expose.
// Steps are logged by their index in CurrentProcess.StepTable, so a step passed in must point into
// that table.
class FakeSetupHost : public SetupWizardHost {
public:
    std::vector<std::string> Log;     // every window and station call, in order
    std::vector<std::string> Traces;
    std::set<SetupControl> Checked;
    std::string Texts[static_cast<u32>(SetupControl::Count)];
    u32 UpDown = 5;
    f32 Head = 0.0f;
    u32 Puff = 0;
    // Stays 99 until SetExistingProcessOpen is called, which lets a test tell no call from a call
    // with 0.
    u32 ExistingOpen = 99;
    // The count runs from the construction of the host; NewSetupProcess does not restart it.
    u32 FailOutputCall = 0;           // the n-th SetOutput (from 1) fails; 0 none
    u32 OutputCalls = 0;
    u32 LampsOk = 1;
    u32 OpenResult = 0;
    ProcessRecord OpenedFile{};       // what OpenProcessFile reads when it succeeds

    FakeSetupHost() { SetupWizard::SetHost(this); }
    // Passes nullptr whichever host was set last, so the lifetimes of two hosts must not overlap.
    ~FakeSetupHost() override { SetupWizard::SetHost(nullptr); }

    void Check(SetupControl c, bool on = true) {
        if (on) Checked.insert(c);
        else Checked.erase(c);
    }
    // Sets what GetText returns. What the wizard writes goes to Shown instead, so a SetText is not
    // read back through GetText.
    void Text(SetupControl c, const char* text) { Texts[static_cast<u32>(c)] = text; }
    // Only the calls that touch the station.
    std::vector<std::string> Outputs() const {
        // rfind with position 0 matches at the start of the line alone, so this is a prefix test.
        // The order of the log is kept, so waits stay between the outputs they separate.
        std::vector<std::string> out;
        for (const std::string& line : Log)
            if (line.rfind("out ", 0) == 0 || line.rfind("wait ", 0) == 0 || line.rfind("lamps", 0) == 0)
                out.push_back(line);
        return out;
    }

    // Gives the same form as Id(), so a test can compare a loaded text with Id(id). A buffer that
    // is too small gets a cut text.
    void LoadText(u32 id, char* buffer, u32 size) override { std::snprintf(buffer, size, "#%u", id); }
    void Trace(const char* line) override { Traces.push_back(line); }
    void SetExistingProcessOpen(u32 open) override { ExistingOpen = open; }
    f32 HeadPosition() override { return Head; }
    u32 PuffTime() override { return Puff; }
    void LoadZones(ProcessStep* step) override { Log.push_back("loadzones " + Index(step)); }
    void StoreZones(ProcessStep* step) override { Log.push_back("storezones " + Index(step)); }
    void StoreVisionSettings(ProcessStep* step) override { Log.push_back("storevision " + Index(step)); }
    void HideVisionWindow() override { Log.push_back("hidevision"); }
    void CancelMotion() override { Log.push_back("cancelmotion"); }
    void StopProcessAndHomeHead() override { Log.push_back("stopandhome"); }
    void ShowSetupFirstPage() override { Log.push_back("firstpage"); }
    void DeleteStepTabs() override { Log.push_back("deletetabs"); }
    void AppendStepTab(ProcessStep* step) override { Log.push_back("appendtab " + Index(step)); }
    // Logs the call but leaves Tabs as it is, like AppendStepTab and DeleteStepTabs; of the tab
    // edits, InsertStepTab alone changes the list.
    void ReplaceStepTab(i32 position, ProcessStep* step) override {
        Log.push_back("replacetab " + std::to_string(position) + " " + Index(step));
    }
    void InsertStepTab(i32 position, ProcessStep* step) override {
        Log.push_back("inserttab " + std::to_string(position) + " " + Index(step));
        // Later tabs move up by one: with Tabs {0, 3}, inserting record 2 at position 1 gives {0,
        // 2, 3}. The position must lie between 0 and the current size.
        Tabs.insert(Tabs.begin() + position, static_cast<i32>(step - CurrentProcess.StepTable));
    }
    void ShowControl(SetupControl control, u32 id, u32 enable) override {
        // An id of 0 keeps the text the control already shows; the enable state is still applied
        // and the call is still logged.
        if (id) Shown[static_cast<u32>(control)] = Id(id);
        EnableControl(control, enable);
        Log.push_back("show " + std::to_string(static_cast<u32>(control)) + " " + std::to_string(id) + " " +
                      std::to_string(enable));
    }
    u32 IsChecked(SetupControl control) override { return Checked.count(control) ? 1 : 0; }
    void GetText(SetupControl control, char* buffer, u32 size) override {
        std::snprintf(buffer, size, "%s", Texts[static_cast<u32>(control)].c_str());
    }
    u32 UpDownPosition() override { return UpDown; }
    u32 OpenProcessFile() override {
        Log.push_back("openfile");
        // Any nonzero OpenResult counts as success and replaces the whole current process; 0
        // leaves it untouched. Tabs is not rebuilt here, so a test that needs the opened file's
        // tabs calls TabsFromProcess.
        if (OpenResult) std::memcpy(&CurrentProcess, &OpenedFile, sizeof CurrentProcess);
        return OpenResult;
    }
    void ForgetInstructionDocument() override { Log.push_back("forgetpdf"); }
    void ReportNoTemplate(u32 type) override { Log.push_back("notemplate " + std::to_string(type)); }
    u32 SetOutput(i32 output, u32 on) override {
        // Indexed directly by output, which must be 0 to 7: output 3 switched on logs "out VP2
        // on".
        static const char* names[] = {"VP1", "AV1", "AV2", "VP2", "AV3", "AV4", "AV5", "S1"};
        Log.push_back(std::string("out ") + names[output] + (on ? " on" : " off"));
        // The counter goes up before the comparison, so with FailOutputCall at 2 the first call
        // succeeds, the second fails and the third succeeds again. The failed call is in the log
        // too.
        return ++OutputCalls == FailOutputCall ? 0 : 1;
    }
    u32 SetLamps(u32 on, f32 top, f32 bottom) override {
        char line[64];
        std::snprintf(line, sizeof line, "lamps %u %.2f %.2f", on, top, bottom);
        Log.push_back(line);
        return LampsOk;
    }
    void Wait(u32 ms) override { Log.push_back("wait " + std::to_string(ms)); }

    // The page walk. Tabs are the records the test lists; the station's inputs read as set.
    std::vector<i32> Tabs;
    u32 Inputs[14] = {};
    // Unlike FailOutputCall, 0 does not mean none: with this default a read of input 0 fails.
    u32 FailInput = 0;               // this input's read fails
    u32 SlideState = 0;
    u32 SaveResult = 0;
    u32 Closed = 0;
    u32 Presses = 0;                 // presses that went to the window from outside a walk
    i32 Selected = -1;
    std::set<SetupControl> Enabled;
    std::string Shown[static_cast<u32>(SetupControl::Count)];

    // Tabs of every record of the current process that has one, as the window makes them.
    void TabsFromProcess() {
        Tabs.clear();
        // Tabs holds record indexes, not positions: if records 0 and 2 have tabs, the list is {0,
        // 2} and position 1 stands for record 2.
        for (u32 i = 0; i < ProcessStepCount; i++)
            if (CurrentProcess.StepTable[i].HasTab) Tabs.push_back(static_cast<i32>(i));
    }
    // Motion requests in order, "code/target".
    std::vector<std::string> Motions() const {
        std::vector<std::string> out;
        // Dropping the 7 characters of "motion " turns "motion 4/2" into "4/2".
        for (const std::string& line : Log)
            if (line.rfind("motion ", 0) == 0) out.push_back(line.substr(7));
        return out;
    }
    // Compares whole lines, so a prefix does not match, and says nothing about order or repeats.
    bool Has(const std::string& line) const { return std::find(Log.begin(), Log.end(), line) != Log.end(); }
    std::string TextOf(SetupControl c) const { return Shown[static_cast<u32>(c)]; }
    bool IsEnabled(SetupControl c) const { return Enabled.count(c) != 0; }

    u32 TabCount() override { return static_cast<u32>(Tabs.size()); }
    // at() throws for a position outside the list, negative ones included, so a bad position ends
    // the test instead of reading a stray record.
    ProcessStep* TabStep(i32 position) override { return &CurrentProcess.StepTable[Tabs.at(position)]; }
    void SelectTab(i32 position) override {
        Selected = position;
        Log.push_back("select " + std::to_string(position));
    }
    void HideSetupPageControls() override { Log.push_back("hidepage"); }
    void EnableControl(SetupControl control, u32 enable) override {
        if (enable) Enabled.insert(control);
        else Enabled.erase(control);
    }
    void SetText(SetupControl control, u32 id) override { Shown[static_cast<u32>(control)] = Id(id); }
    void SetRawText(SetupControl control, const char* text) override { Shown[static_cast<u32>(control)] = text; }
    // Shares Checked with the test's own settings, so IsChecked reads back what the wizard set.
    void SetChecked(SetupControl control, u32 checked) override { Check(control, checked != 0); }
    void SetPosition(SetupControl control, u32 position) override {
        Log.push_back("position " + std::to_string(static_cast<u32>(control)) + " " + std::to_string(position));
    }
    void ShowLength(SetupControl, u32 mils) override { Log.push_back("length " + std::to_string(mils)); }
    void RepaintNow() override { Log.push_back("repaint"); }
    void SetInitialFocus() override { Log.push_back("focus"); }
    void FocusNextButton() override {}
    void Beep() override {}
    // The press is recorded but not passed on to the wizard; a test that wants its effect has to
    // call the wizard itself.
    void PressButton(u32 next) override {
        Presses++;
        Log.push_back(next ? "press next" : "press back");
    }
    void CloseProcessSetup() override {
        Closed++;
        Log.push_back("close");
    }
    void MotionRequest(u32 code, u32 target) override {
        Log.push_back("motion " + std::to_string(code) + "/" + std::to_string(target));
    }
    void LoadVisionSettings(u32 keep, ProcessStep* step) override {
        Log.push_back("loadvision " + std::to_string(keep) + " " + Index(step));
    }
    void SetBusy(u32 on) override { Log.push_back("busy " + std::to_string(on)); }
    void StartProfileRun(ProcessStep* step) override { Log.push_back("startrun " + Index(step)); }
    u32 CameraSlideState() override { return SlideState; }
    void SetCalProfileMode(u32) override {}
    void SetMainsSelectInput(u32) override {}
    void SetBlowersOn() override { Log.push_back("blowerson"); }
    void ReportError(u32 category, u32 code) override {
        Log.push_back("error " + std::to_string(category) + "," + std::to_string(code));
    }
    void ChooseInstructionPdf() override { Log.push_back("choosepdf"); }
    u32 SaveProcessFile() override {
        Log.push_back("save");
        return SaveResult;
    }
    u32 ReadDigitalInput(u32 input, u32* value) override {
        // On failure the value is left unwritten, so the caller must look at the result first.
        // Inputs has 14 entries and the index is not checked.
        if (input == FailInput) return 0;
        *value = Inputs[input];
        return 1;
    }
    // The two comparisons together test the absolute difference: with Head at 1.0, a height of
    // 1.001 matches and 1.003 does not.
    u32 IsReflowHeadAt(f32 height) override { return Head - height < 0.002f && height - Head < 0.002f; }
    u32 RehomeReflowHead() override {
        Log.push_back("rehome");
        return 1;
    }
    u32 SetPreheatBlowers(u32) override { return 1; }
    u32 SetAirFlowLevel(u32) override { return 1; }
    u32 Control = 0;
    ProcessStep* Running = nullptr;
    // VacuumRead is the result of the read itself, VacuumEnough the answer stored through the
    // pointer; the answer is stored even when VacuumRead is 0.
    u32 VacuumRead = 1, VacuumEnough = 1;
    u32 RunControl() override { return Control; }
    ProcessStep* RunningStep() override { return Running; }
    u32 CheckVacuumLevel(f32 threshold, u32* enough) override {
        // Logged in whole hundredths. Adding 0.5 before the cast, which truncates, keeps a product
        // just under a whole number from losing one: 56.99999 logs as 57.
        Log.push_back("vacuum " + std::to_string(static_cast<int>(threshold * 100.0f + 0.5f)));
        *enough = VacuumEnough;
        return VacuumRead;
    }
    u32 AirValveArmed = 0;
    void ArmAirValveTimer() override {
        Log.push_back("timer3");
        AirValveArmed = 1;
    }
    // Not logged, so a test sees the stop through AirValveArmed.
    void KillAirValveTimer() override { AirValveArmed = 0; }
    void WatchLift() override { Log.push_back("watchlift"); }

    // Pointer subtraction counts records, not bytes: the address of StepTable[3] gives "3".
    static std::string Index(const ProcessStep* step) {
        return std::to_string(step - CurrentProcess.StepTable);
    }
};

// A new process of the type in CurrentProcess, the wizard's state cleared, the log empty.
inline void NewSetupProcess(FakeSetupHost& host, u32 type) {
    // Clears the type held in CurrentProcess as well, so type has to arrive as an argument. The
    // table is built after this, on an empty process.
    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    std::memset(&SetupWizardState, 0, sizeof SetupWizardState);
    SetupWizard::BuildStepTable(type, 1);
    // Needs the finished table, since it reads HasTab from each record.
    host.TabsFromProcess();
    // Comes last so that lines logged while building do not reach the test. Traces, Checked,
    // Shown, Enabled and the counters keep their values, which matters when one host serves
    // several processes.
    host.Log.clear();
}
