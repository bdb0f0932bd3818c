// Process Run's step engine without its window: the record a move stops at, what each record's
// step does, the heights kept when a step is left and the way back to a step's height.
// Platform-free: the step thread acts on what these give, and the fuzzers drive them natively.
#pragma once

#include "base/process_model.h"

// The next record in the direction of travel (1 Next, else Back) from index from (-1 before
// the first step) that the run stops at, or -1 when none lies that way: the search ends at the
// first and the last record. A record in use stops it; so does an unused nozzle or dipping
// height after a record in use, for a user with rights to edit.
i32 FindNextStep(const ProcessStep* steps, i32 from, u32 direction, bool rightsToEdit);

// What the step engine does on a record of each kind.
enum class StepRoute : u32 {
    Unknown,             // no step of its own: the run is cancelled
    InitSystem, CupAndNozzle, CameraOut, InitCamera, CameraSettings, CameraHome,
    MoveNozzle,          // the first move, then the second
    MoveNozzle2, NozzleBackstep,
    EngineerHeight,      // a height page an engineer stops at when it is unused
    ComponentHeight,     // a height page everybody passes when it is unused
    ReleaseHeadLock, Profile, ReflowHome, PreRelease, Release, Finish, PlaceFixture,
    Pickup, Pickup2, MoveComponent,
    SecondPreRelease,    // entered backward: goes on back
    Confirm,             // Back and Next only
    Release2, VacuumTubeNeutral,
};
StepRoute RouteOfStep(u32 kind);

// Whether a record of kind watches the camera slide while it is shown.
bool WatchesCameraSlide(u32 kind);

// What leaving a record asks of the windows beside the heights it stored.
struct StepLeaving {
    bool StopSlideWatch;
    bool StoreVision;     // the vision window stores its settings into the record
    bool CancelMotion;
};

// Leaves record index of steps (which must lie in the table) in direction with the head at
// head inches: stores the heights the record and its neighbours keep, as the kind and the
// user's rights say. Only the record and the records either side of it are written.
StepLeaving LeaveStep(ProcessStep* steps, i32 index, u32 direction, u32 enteredDirection, f32 head,
                      bool rightsToEdit);

// How a record entered backward brings the head back to its height first.
enum class BackStepMove : u32 {
    None,       // entered forward, no prompt, or the head stands there already
    ToHeight,   // to record.TaughtHeight, inches below home
    Home,       // a height at or below zero (or no number) is home
};
// headAtTaught and headAtHome: whether the head stands at the record's height and at home.
BackStepMove PlanBackStepMove(const ProcessStep& record, u32 nextFlag, bool headAtTaught, bool headAtHome);

// The target of a hold-to-run request, in mils below home: 0 (home) for a height at or below
// zero or no number, and for one past the head's travel, which no request may carry.
u32 HoldToRunTargetMils(f32 height);
// A height a request must refuse: past the end of the head's travel.
bool HeightPastTravel(f32 height);

// The motion service code of the jog controls: fine or coarse, camera or nozzle.
u32 JogRequestCode(bool fine, bool camera);
