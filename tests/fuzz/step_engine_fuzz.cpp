// Any bytes as the process Process Run walks, followed by a script of moves: Next, Back and
// Stay with and without rights to edit and with the head anywhere (a NaN and past its travel
// among them). The step index stays inside the table, a move goes the way it was asked, leaving
// a step writes only heights of that step and its neighbours, and every motion request carries a
// target inside the head's travel.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "link/device_codec.h"
#include "process/step_engine_core.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

// Every byte of a record but its height.
bool SameButHeight(const ProcessStep& a, const ProcessStep& b) {
    ProcessStep x = a, y = b;
    x.TaughtHeight = y.TaughtHeight = 0.0f;
    return std::memcmp(&x, &y, sizeof x) == 0;
}

void CheckRequest(f32 height) {
    const u32 mils = HoldToRunTargetMils(height);
    Require(mils <= static_cast<u32>(kHeadTravel * 1000.0f + 0.5f));
    if (!(height > 0.0f) || HeightPastTravel(height)) {
        Require(mils == 0);
    } else {
        Require(std::fabs(static_cast<f32>(mils) / 1000.0f - height) <= 0.0011f);
    }
}

struct Walk {
    ProcessStep* Steps;
    i32 Index = -1;
    u32 Entered = 0;

    void Move(u32 direction, bool rights, f32 head) {
        if (direction != 2) {
            if (Index >= 0) Leave(direction, rights, head);
            const i32 next = FindNextStep(Steps, Index, direction, rights);
            Require(next >= -1 && next < static_cast<i32>(ProcessStepCount));
            if (next < 0) {   // the run is cancelled
                Index = -1;
                Entered = 0;
                return;
            }
            if (direction == 1) Require(next > Index);
            else Require(next < Index || next == 0);
            const ProcessStep& s = Steps[next];
            Require(s.Use != 0 ||
                    ((s.Kind == NozzleHeight || s.Kind == DippingHeight) && rights && next > 0 && Steps[next - 1].Use != 0));
            Index = next;
            const BackStepMove move = PlanBackStepMove(s, direction == 1 ? 1 : 0, CountAtHeight(head, s.TaughtHeight),
                                                       CountAtHeight(head, 0.0f));
            if (direction == 1 || s.ShowPrompt == 0) Require(move == BackStepMove::None);
            if (move == BackStepMove::ToHeight) {
                Require(s.TaughtHeight > 0.0f);
                CheckRequest(s.TaughtHeight);
            }
            if (move == BackStepMove::Home) Require(!(s.TaughtHeight > 0.0f));
            Entered = direction;
        }
        if (Index < 0) return;
        const u32 kind = Steps[Index].Kind;
        const StepRoute route = RouteOfStep(kind);
        if (WatchesCameraSlide(kind)) Require(route == StepRoute::CameraOut || route == StepRoute::CameraHome);
        if (kind > ReleaseComponentAlt) Require(route == StepRoute::Unknown);
    }

    void Leave(u32 direction, bool rights, f32 head) {
        std::unique_ptr<ProcessStep[]> before(new ProcessStep[ProcessStepCount]);
        std::memcpy(before.get(), Steps, sizeof(ProcessStep) * ProcessStepCount);
        const StepLeaving leaving = LeaveStep(Steps, Index, direction, Entered, head, rights);
        for (i32 i = 0; i < static_cast<i32>(ProcessStepCount); ++i) {
            const bool near = i >= Index - 1 && i <= Index + 1;
            if (near) Require(SameButHeight(before[i], Steps[i]));
            else Require(std::memcmp(&before[i], &Steps[i], sizeof(ProcessStep)) == 0);
        }
        if (leaving.StoreVision) Require(leaving.CancelMotion);
        if (leaving.StopSlideWatch) Require(WatchesCameraSlide(Steps[Index].Kind));
    }
};

f32 HeadFor(u32 choice, const ProcessStep* steps, i32 index) {
    static const f32 heads[] = {0.0f, 0.001f, 2.5f, kHeadTravel, 7.9f, -1.0f, NAN};
    if (choice < sizeof heads / sizeof heads[0]) return heads[choice];
    return index >= 0 ? steps[index].TaughtHeight : 0.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The table on the heap at its exact size, so a read past its last record is caught.
    std::unique_ptr<ProcessStep[]> steps(new ProcessStep[ProcessStepCount]);
    std::memset(steps.get(), 0, sizeof(ProcessStep) * ProcessStepCount);
    const size_t header = sizeof(ProcessHeader), table = sizeof(ProcessStep) * ProcessStepCount;
    if (size > header) std::memcpy(steps.get(), data + header, size - header < table ? size - header : table);

    for (bool fine : {false, true})
        for (bool camera : {false, true}) {
            const u32 code = JogRequestCode(fine, camera);
            Require(code >= 1 && code <= 15);
        }
    for (u32 i = 0; i < ProcessStepCount; ++i) CheckRequest(steps[i].TaughtHeight);

    // Forward through the whole process and back again, then the script after the record.
    Walk walk{steps.get()};
    for (u32 i = 0; i <= ProcessStepCount; ++i) walk.Move(1, i % 2 == 0, 2.5f);
    for (u32 i = 0; i <= ProcessStepCount; ++i) walk.Move(0, i % 3 == 0, HeadFor(i % 8, steps.get(), walk.Index));
    const size_t script = header + table;
    for (size_t at = script; at < size; ++at) {
        const u8 b = data[at];
        walk.Move(b % 3, (b >> 2) & 1, HeadFor((b >> 3) & 7, steps.get(), walk.Index));
    }
    return 0;
}
