// Storage of the current process, the profile-step search and the ending of text fields.
#include "base/process_model.h"

#include <cstring>

ProcessRecord CurrentProcess;

i32 FindProfileStep(const ProcessStep* steps) {
    for (u32 i = 0; i < ProcessStepCount; i++) {
        if (steps[i].Kind == Finish) return -1;
        if (steps[i].ZoneDurationMs[0] != 0) return static_cast<i32>(i);
    }
    return -1;
}

void TerminateField(char* field, size_t width) {
    if (width && !memchr(field, 0, width)) field[width - 1] = 0;
}

void TerminateHeaderTexts(ProcessHeader* h) {
    Terminate(h->FileName);
    Terminate(h->CupPartNumber);
    Terminate(h->NozzlePartNumber);
    Terminate(h->ChipPackage);
    Terminate(h->ComponentRef);
    Terminate(h->PcbDescription);
}
