// A fake calibration window for the wizard's platform-free code: texts come back as "#<id>",
// every call to a window or the station is logged in order, tabs are kept as the window would
// keep them, and the page's controls read as the test sets them.
#pragma once

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "process/calibration_procedures.h"

// Stands in for the calibration window and the station, so the wizard's code can be run and
// checked without either. Constructing one makes it the wizard's host; the wizard's calls then
// land in the overrides, which add a line to the log, change a stored field or do both. Tests work
// from the other side: they set switches, positions and failure settings before driving the
// wizard, then read the log, counters and control states. Nothing here moves the wizard on by
// itself, and waits return at once.
class FakeCalHost : public CalWizardHost {
public:
    std::vector<std::string> Log;     // every window and station call, in order
    std::vector<std::string> Traces;
    std::vector<ProcessStep*> Tabs;
    // A control's check mark, visibility and enabled state are kept apart, so a hidden control can
    // still count as enabled.
    std::set<CalControl> Checked;
    std::set<CalControl> Shown;
    std::set<CalControl> Enabled;
    std::string Texts[static_cast<u32>(CalControl::Count)];
    u32 Positions[static_cast<u32>(CalControl::Count)] = {};
    // Stays -1 until a tab has been selected.
    i32 Selected = -1;
    u32 Type = 0, Preheater = 0, Mains = 0, BlowersOn = 0, Control = 1, ProfileMode = 0, Slide = 0;
    u32 HeadSwitch = 0;               // input 1: 0 at Home
    u32 MainsSwitch = 0;              // input 6
    f32 Head = 0.0f;
    u32 Puff = 0;
    u32 TimerArmed = 0;
    u32 Saves = 0, Reloads = 0, Intros = 0, Closes = 0;
    // Counted against OutputCalls, which runs from construction, so a test that wants the very
    // next call to fail sets this to OutputCalls + 1.
    u32 FailOutputCall = 0;           // the n-th SetOutput (from 1) fails; 0 none
    u32 OutputCalls = 0;
    u32 LampsOk = 1;
    i32 Reflow[4] = {}, Preheat[4] = {};
    HardwareSettingsObject Hw;
    // Next or Back pressed on the window from outside a walk, taken by Pump.
    std::vector<u32> Presses;

    // The host is one shared setting, so the fake built last is the one in use.
    FakeCalHost() { CalWizard::SetHost(this); }
    // Clears the setting whichever fake it points to. A fake that outlives another must be set as
    // host again before the wizard is driven further.
    ~FakeCalHost() override { CalWizard::SetHost(nullptr); }

    // Pointer difference, valid only for a step that lies inside CurrentProcess.StepTable.
    u32 Index(const ProcessStep* step) const { return static_cast<u32>(step - CurrentProcess.StepTable); }
    std::string Text(CalControl c) const { return Texts[static_cast<u32>(c)]; }
    bool IsShown(CalControl c) const { return Shown.count(c) > 0; }
    bool IsEnabled(CalControl c) const { return Enabled.count(c) > 0; }
    void Check(CalControl c, bool on = true) {
        if (on) Checked.insert(c);
        else Checked.erase(c);
    }
    // Only the calls that touch the station.
    std::vector<std::string> Station() const {
        std::vector<std::string> out;
        // A line is kept when it starts with one of the prefixes, in its logged order. Lines such
        // as "read 6" or "airflow 1" are dropped. No two prefixes fit the same line, so none is
        // returned twice.
        for (const std::string& line : Log)
            for (const char* p : {"out ", "analog ", "wait ", "lamps ", "save", "motion "})
                if (line.rfind(p, 0) == 0) out.push_back(line);
        return out;
    }
    // Leaves OutputCalls and the other counters running; only the lines go.
    void ClearLog() { Log.clear(); }
    // A negative CurrentTab becomes a huge index in the cast, so at() throws for it just as it
    // does for a tab past the end.
    ProcessStep* Current() { return Tabs.at(static_cast<u32>(CalWizardState.CurrentTab)); }
    u32 CurrentKind() { return Current()->Kind; }

    void LoadText(u32 id, char* buffer, u32 size) override { std::snprintf(buffer, size, "#%u", id); }
    void Trace(const char* line) override { Traces.push_back(line); }
    // The number logged is the step's place in the step table, not its tab position.
    void LoadZones(ProcessStep* step) override { Log.push_back("loadzones " + std::to_string(Index(step))); }
    void RepaintProfileWindow() override {}
    void StoreZones(ProcessStep* step) override { Log.push_back("storezones " + std::to_string(Index(step))); }
    void SetCurveVisibility(const u32 curves[10]) override {
        // Gives one digit per curve, for example "curves 1100000000" when only the first two are
        // on.
        std::string s = "curves ";
        for (u32 i = 0; i < 10; i++) s += curves[i] ? '1' : '0';
        Log.push_back(s);
    }
    void StartProfileRun(ProcessStep* step) override { Log.push_back("startrun " + std::to_string(Index(step))); }
    void LoadVisionSettings(u32 keep, ProcessStep* step) override {
        Log.push_back("loadvision " + std::to_string(keep) + " " + std::to_string(Index(step)));
    }
    void StoreVisionSettings(ProcessStep* step) override { Log.push_back("storevision " + std::to_string(Index(step))); }
    void HideVisionWindow() override { Log.push_back("hidevision"); }
    void ShowPanelControls(u32 show) override { Log.push_back(show ? "panel show" : "panel hide"); }
    void MotionRequest(u32 code, u32 target) override {
        Log.push_back("motion " + std::to_string(code) + " " + std::to_string(target));
    }
    void CancelMotion() override { Log.push_back("cancelmotion"); }
    void StopProcessAndHomeHead() override { Log.push_back("stopandhome"); }
    void ShowCalFirstPage() override {
        Intros++;
        // The only override that writes to the wizard's shared state.
        CalWizardState.OnFirstPage = 1;
        Log.push_back("intro");
    }
    // The tabs are borrowed pointers into steps kept elsewhere, so clearing them frees no step.
    void DeleteCalStepTabs() override { Tabs.clear(); }
    void AppendCalStepTab(ProcessStep* step) override { Tabs.push_back(step); }
    u32 TabCount() override { return static_cast<u32>(Tabs.size()); }
    ProcessStep* TabStep(i32 position) override {
        // The sign is tested first, so -1 gives null and never reaches the vector's index.
        return position >= 0 && position < static_cast<i32>(Tabs.size()) ? Tabs[position] : nullptr;
    }
    // Records the choice only; CurrentTab, which Current() reads, is left to the wizard.
    void SelectTab(i32 position) override { Selected = position; }
    void HideCalPageControls() override {
        for (u32 i = 0; i < static_cast<u32>(CalControl::Count); i++) {
            const CalControl c = static_cast<CalControl>(i);
            // The tabs and the three navigation buttons outlast a page change. For the rest only
            // visibility is dropped, while texts, checks and enabled states remain.
            if (c == CalControl::StepTabs || c == CalControl::BackButton || c == CalControl::NextButton ||
                c == CalControl::CancelButton)
                continue;
            Shown.erase(c);
        }
    }
    void ShowControl(CalControl c, u32 id, u32 enable) override {
        // An id of 0 keeps the text the control already has.
        if (id) Texts[static_cast<u32>(c)] = "#" + std::to_string(id);
        Shown.insert(c);
        EnableControl(c, enable);
    }
    void HideControl(CalControl c) override { Shown.erase(c); }
    void EnableControl(CalControl c, u32 enable) override {
        if (enable) Enabled.insert(c);
        else Enabled.erase(c);
    }
    void SetText(CalControl c, u32 id) override { Texts[static_cast<u32>(c)] = "#" + std::to_string(id); }
    void SetRawText(CalControl c, const char* text) override { Texts[static_cast<u32>(c)] = text; }
    void SetChecked(CalControl c, u32 checked) override { Check(c, checked != 0); }
    u32 IsChecked(CalControl c) override { return Checked.count(c) ? 1 : 0; }
    void SetPosition(CalControl c, u32 position) override { Positions[static_cast<u32>(c)] = position; }
    u32 Position(CalControl c) override { return Positions[static_cast<u32>(c)]; }
    void ShowLength(CalControl, u32) override {}
    void RepaintNow() override {}
    void SetInitialFocus() override {}
    void Beep() override {}
    // Only queued: calling the wizard from here would re-enter it in the middle of a page.
    void PressButton(u32 next) override { Presses.push_back(next); }
    void CloseCalibration() override {
        Closes++;
        Log.push_back("close");
    }
    void SetBusy(u32 on) override { Log.push_back(on ? "busy" : "notbusy"); }
    void ArmAirValveTimer() override {
        TimerArmed = 1;
        Log.push_back("armtimer");
    }
    void KillAirValveTimer() override { TimerArmed = 0; }
    u32 CalibrationType() override { return Type; }
    void SetCalibrationType(u32 type) override { Type = type; }
    u32 PreheaterType() override { return Preheater; }
    void SetPreheaterType(u32 type) override { Preheater = type; }
    u32 MainsSelectInput() override { return Mains; }
    void SetMainsSelectInput(u32 value) override { Mains = value; }
    void SetBlowersOn() override { BlowersOn = 1; }
    u32 RunControl() override { return Control; }
    void SetCalProfileMode(u32 mode) override { ProfileMode = mode; }
    u32 CameraSlideState() override { return Slide; }
    f32 HeadPosition() override { return Head; }
    u32 PuffTime() override { return Puff; }
    u32 SetOutput(i32 output, u32 on) override {
        Log.push_back("out " + std::to_string(output) + (on ? " on" : " off"));
        // The call is logged before it can fail, so a failed output still shows in the log. The
        // count is raised before the comparison, so the first call is 1 and a setting of 0 matches
        // none.
        return ++OutputCalls != FailOutputCall;
    }
    u32 SetLamps(u32 on, f32, f32) override {
        Log.push_back(on ? "lamps on" : "lamps off");
        return LampsOk;
    }
    // The two calls report success in opposite ways: SetAnalogOutput returns 0, which becomes 1
    // here. Both leave the same "analog" line.
    u32 SetAnalogChecked(u32 channel, f32 level) override { return SetAnalogOutput(channel, level) == 0; }
    u32 SetAnalogOutput(u32 channel, f32 level) override {
        char line[48];
        // Levels are rounded to two decimals, so 0.4 on channel 2 reads "analog 2 0.40".
        std::snprintf(line, sizeof line, "analog %u %.2f", channel, level);
        Log.push_back(line);
        return 0;
    }
    u32 SetAirFlowLevel(u32 mode) override {
        Log.push_back("airflow " + std::to_string(mode));
        return 1;
    }
    u32 ReadDigitalInput(u32 input, u32* value) override {
        Log.push_back("read " + std::to_string(input));
        *value = input == 1 ? HeadSwitch : input == 6 ? MainsSwitch : 0;
        return 1;
    }
    // Both bounds are exclusive: a head at 2.501 counts as being at 2.5, one at 3.0 does not.
    u32 IsReflowHeadAt(f32 height) override { return Head > height - 0.002f && Head < height + 0.002f; }
    void TurnHeatersOff() override { Log.push_back("heatersoff"); }
    void SelectPreheatCorrections() override { Log.push_back("selectcorrections"); }
    void Wait(u32 ms) override { Log.push_back("wait " + std::to_string(ms)); }
    void ReportError(u32 category, u32 code) override {
        Log.push_back("error " + std::to_string(category) + "," + std::to_string(code));
    }
    // Hands out the fake's own record, so the wizard's changes show in Hw at once, before any
    // save.
    HardwareSettingsObject& Hardware() override { return Hw; }
    void SaveHardwareSettings() override {
        Saves++;
        Log.push_back("save");
    }
    void ReloadCorrectors() override { Reloads++; }
    void GetZoneCorrections(i32 reflow[4], i32 preheat[4]) override {
        // The size must come from the member array; the parameter is really a pointer, and its
        // sizeof would not cover the four values.
        std::memcpy(reflow, Reflow, sizeof Reflow);
        std::memcpy(preheat, Preheat, sizeof Preheat);
    }
    void SetZoneCorrections(const i32 reflow[4], const i32 preheat[4]) override {
        std::memcpy(Reflow, reflow, sizeof Reflow);
        std::memcpy(Preheat, preheat, sizeof Preheat);
    }
};
