// Storage of the current process and the profile-step search.
#include "base/process_model.h"

ProcessRecord CurrentProcess;

i32 FindProfileStep(const ProcessStep* steps) {
    for (u32 i = 0; i < ProcessStepCount; i++) {
        if (steps[i].Kind == Finish) return -1;
        if (steps[i].ZoneDurationMs[0] != 0) return static_cast<i32>(i);
    }
    return -1;
}
