// A fake Setup window for the wizard's platform-free code: texts come back as "#<id>", every
// call to a window or the station is logged in order, and the page's controls read as the
// test sets them.
#pragma once

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "process/setup_wizard_core.h"

class FakeSetupHost : public SetupWizardHost {
public:
    std::vector<std::string> Log;     // every window and station call, in order
    std::vector<std::string> Traces;
    std::set<SetupControl> Checked;
    std::string Texts[static_cast<u32>(SetupControl::Count)];
    u32 UpDown = 5;
    f32 Head = 0.0f;
    u32 Puff = 0;
    u32 ExistingOpen = 99;
    u32 FailOutputCall = 0;           // the n-th SetOutput (from 1) fails; 0 none
    u32 OutputCalls = 0;
    u32 LampsOk = 1;
    u32 OpenResult = 0;
    ProcessRecord OpenedFile{};       // what OpenProcessFile reads when it succeeds

    FakeSetupHost() { SetupWizard::SetHost(this); }
    ~FakeSetupHost() override { SetupWizard::SetHost(nullptr); }

    void Check(SetupControl c, bool on = true) {
        if (on) Checked.insert(c);
        else Checked.erase(c);
    }
    void Text(SetupControl c, const char* text) { Texts[static_cast<u32>(c)] = text; }
    // Only the calls that touch the station.
    std::vector<std::string> Outputs() const {
        std::vector<std::string> out;
        for (const std::string& line : Log)
            if (line.rfind("out ", 0) == 0 || line.rfind("wait ", 0) == 0 || line.rfind("lamps", 0) == 0)
                out.push_back(line);
        return out;
    }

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
    void ReplaceStepTab(i32 position, ProcessStep* step) override {
        Log.push_back("replacetab " + std::to_string(position) + " " + Index(step));
    }
    void ShowControl(SetupControl control, u32 id, u32 enable) override {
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
        if (OpenResult) std::memcpy(&CurrentProcess, &OpenedFile, sizeof CurrentProcess);
        return OpenResult;
    }
    u32 SetOutput(i32 output, u32 on) override {
        static const char* names[] = {"VP1", "AV1", "AV2", "VP2", "AV3", "AV4", "AV5", "S1"};
        Log.push_back(std::string("out ") + names[output] + (on ? " on" : " off"));
        return ++OutputCalls == FailOutputCall ? 0 : 1;
    }
    u32 SetLamps(u32 on, f32 top, f32 bottom) override {
        char line[64];
        std::snprintf(line, sizeof line, "lamps %u %.2f %.2f", on, top, bottom);
        Log.push_back(line);
        return LampsOk;
    }
    void Wait(u32 ms) override { Log.push_back("wait " + std::to_string(ms)); }

    static std::string Index(const ProcessStep* step) {
        return std::to_string(step - CurrentProcess.StepTable);
    }
};

// The text a step field holds after the fake loaded string id into it.
inline std::string Id(u32 id) { return "#" + std::to_string(id); }
