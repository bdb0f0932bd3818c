// Any bytes as the process the Setup window walks: every page loaded and left in both
// directions, against the fake window of the unit tests. Steps of unknown kinds, missing
// neighbours and unended texts must not take a page outside the step table or its fields: every
// step the window is handed lies in the table, and every text it is given fits its field.
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/unit/setup_wizard_host.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

// The step numbers the fake window logged ("loadzones 7", "inserttab 2 7", ...).
void CheckLoggedSteps(const FakeSetupHost& host) {
    for (const std::string& line : host.Log) {
        const size_t blank = line.rfind(' ');
        if (blank == std::string::npos) continue;
        const std::string verb = line.substr(0, line.find(' '));
        if (verb != "loadzones" && verb != "storezones" && verb != "storevision" && verb != "appendtab" &&
            verb != "replacetab" && verb != "inserttab")
            continue;
        const long index = std::strtol(line.c_str() + blank + 1, nullptr, 10);
        Require(index >= 0 && index < static_cast<long>(ProcessStepCount));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return -1;
    FakeSetupHost host;
    std::memset(&CurrentProcess, 0, sizeof CurrentProcess);
    std::memset(&SetupWizardState, 0, sizeof SetupWizardState);
    const size_t n = size - 1 < sizeof CurrentProcess ? size - 1 : sizeof CurrentProcess;
    std::memcpy(&CurrentProcess, data + 1, n);
    // The first byte chooses the window's answers: the check boxes and the head's height.
    if (data[0] & 1) host.Check(SetupControl::OperatorControlCheck);
    if (data[0] & 2) host.Check(SetupControl::UseStepCheck);
    if (data[0] & 4) host.Check(SetupControl::Radio1);
    host.Head = static_cast<f32>(data[0]) / 64.0f;

    for (u32 i = 0; i < ProcessStepCount; ++i)
        for (u32 forward = 0; forward < 2; ++forward) {
            ProcessStep* step = &CurrentProcess.StepTable[i];
            SetupWizardState.LastDirectionForward = forward;
            SetupWizard::LoadStep(step, forward);
            for (const std::string& text : host.Texts) Require(text.size() < sizeof step->Prompt);
            SetupWizard::StoreStep(step, forward);
        }
    CheckLoggedSteps(host);
    return 0;
}
