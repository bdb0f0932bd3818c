// Process Run's step engine without its window: where Next and Back stop, and the heights a
// step keeps when it is left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "process/step_engine_core.h"

namespace {

struct Steps {
    ProcessStep s[ProcessStepCount];
    Steps() { std::memset(s, 0, sizeof s); }
};

TEST(StepEngine, NextAndBackStopAtRecordsInUseAndAnEngineersUnusedHeight) {
    Steps t;
    t.s[2].Use = 1;
    t.s[3].Kind = NozzleHeight;     // unused, after a record in use
    t.s[5].Kind = DippingHeight;    // unused, after an unused record
    t.s[7].Use = 1;
    t.s[8].Kind = ComponentHeight;  // unused: everybody passes it
    t.s[29].Use = 1;
    struct Case { i32 from; u32 direction; bool rights; i32 next; } cases[] = {
        {-1, 1, false, 2}, {2, 1, false, 7}, {2, 1, true, 3}, {3, 1, true, 7}, {7, 1, true, 29},
        {29, 1, true, -1}, {29, 0, false, 7}, {7, 0, true, 3}, {3, 0, true, 2}, {2, 0, true, -1},
        {-1, 0, false, -1}, {40, 0, false, 29}, {40, 1, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNextStep(t.s, c.from, c.direction, c.rights), c.next)
            << c.from << " " << c.direction << " " << c.rights;
    t.s[0].Use = 1;
    EXPECT_EQ(FindNextStep(t.s, 2, 0, false), 0);
    EXPECT_EQ(FindNextStep(t.s, 0, 0, false), 0) << "Back on the first record stays on it";
}

TEST(StepEngine, LeavingAStepKeepsTheHeightsItsKindAndTheRightsSay) {
    Steps t;
    for (u32 i = 0; i < ProcessStepCount; ++i) t.s[i].TaughtHeight = 1.0f + i;
    // The second nozzle height moves the record after it by as much as it moved itself.
    t.s[4].Kind = SecondNozzleHeight;
    StepLeaving l = LeaveStep(t.s, 4, 1, 1, 2.0f, true);
    EXPECT_TRUE(l.CancelMotion);
    EXPECT_FLOAT_EQ(t.s[4].TaughtHeight, 2.0f);
    EXPECT_FLOAT_EQ(t.s[3].TaughtHeight, 2.0f);
    EXPECT_FLOAT_EQ(t.s[5].TaughtHeight, 6.0f - 3.0f);
    EXPECT_FLOAT_EQ(t.s[6].TaughtHeight, 7.0f);
    // Without rights nothing is kept.
    t.s[10].Kind = NozzleHeight;
    LeaveStep(t.s, 10, 1, 1, 0.5f, false);
    EXPECT_FLOAT_EQ(t.s[10].TaughtHeight, 11.0f);
    EXPECT_FLOAT_EQ(t.s[9].TaughtHeight, 10.0f);
    // The first record has no record before it, the last none after it.
    t.s[0].Kind = CameraSettings;
    l = LeaveStep(t.s, 0, 1, 1, 0.25f, true);
    EXPECT_TRUE(l.StoreVision);
    EXPECT_FLOAT_EQ(t.s[0].TaughtHeight, 0.25f);
    t.s[29].Kind = SecondNozzleHeight;
    LeaveStep(t.s, 29, 0, 1, 0.75f, true);
    EXPECT_FLOAT_EQ(t.s[28].TaughtHeight, 0.75f);
    // Other steps keep the head's height only when left forward after being entered forward.
    t.s[15].Kind = CameraOut;
    l = LeaveStep(t.s, 15, 0, 1, 3.5f, true);
    EXPECT_TRUE(l.StopSlideWatch);
    EXPECT_FLOAT_EQ(t.s[15].TaughtHeight, 16.0f);
    LeaveStep(t.s, 15, 1, 1, 3.5f, true);
    EXPECT_FLOAT_EQ(t.s[15].TaughtHeight, 3.5f);
}

TEST(StepEngine, TheWayBackToAHeightAsksOnlyForOneInsideTheTravel) {
    ProcessStep r = {};
    r.ShowPrompt = 1;
    r.TaughtHeight = 2.5f;
    EXPECT_EQ(PlanBackStepMove(r, 1, false, false), BackStepMove::None);
    EXPECT_EQ(PlanBackStepMove(r, 0, true, false), BackStepMove::None);
    EXPECT_EQ(PlanBackStepMove(r, 0, false, false), BackStepMove::ToHeight);
    r.TaughtHeight = NAN;
    EXPECT_EQ(PlanBackStepMove(r, 0, false, false), BackStepMove::Home);
    EXPECT_EQ(PlanBackStepMove(r, 0, false, true), BackStepMove::None);
    r.ShowPrompt = 0;
    EXPECT_EQ(PlanBackStepMove(r, 0, false, false), BackStepMove::None);

    const struct { f32 height; u32 mils; bool past; } heights[] = {
        {2.5f, 2500, false}, {7.8f, 7799, false}, {7.81f, 0, true}, {INFINITY, 0, true},
        {NAN, 0, false}, {-1.0f, 0, false}, {0.0f, 0, false}};
    for (auto h : heights) {
        EXPECT_NEAR(static_cast<double>(HoldToRunTargetMils(h.height)), h.mils, 1.0) << h.height;
        EXPECT_EQ(HeightPastTravel(h.height), h.past) << h.height;
    }
}

}  // namespace
