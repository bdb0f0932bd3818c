// The link's own state: the exchange lock and the hand-offs between the threads that wait for
// the controller and the tick thread that serves them, the head position, and the readings
// with the shifts and corrections applied to them.
#pragma once

#include <windows.h>

#include <atomic>

#include "base/types.h"

// The link's shared words: the exchange lock, the digital-input wait handed to the tick
// thread, the stepper reply hand-off and the head position.
struct LinkStateRecord {
    HANDLE LinkMutex;
    HANDLE InputWaitEvent;
    std::atomic<u32> InputWaitInput;     // non-zero while a wait is posted; written last
    std::atomic<u32> InputWaitExpected;
    std::atomic<u32> InputWaitResult;    // the time-out in ms while posted, then the result
    HANDLE StepperReplyEvent;            // created and closed by the Run window
    std::atomic<u32> StepperReplyPending;
    // Written by whichever thread drives the stepper (the GUI thread, the step and motion
    // threads), read by the others.
    std::atomic<f32> HeadPosition;      // inches from home
    // 1 once a homing has made the drive count from home: from then on a position read outside
    // the head's travel is a fault of the drive's count. 0 before the first homing and while a
    // full homing looks for home, when the drive counts from wherever it started.
    std::atomic<u32> DriveCountsFromHome;
    std::atomic<f32> StepperSpeed;
    std::atomic<u32> MoveTimeEstimate;
};
extern LinkStateRecord LinkState;

// Latest readings and the shifts and corrections applied to them.
struct TemperatureStateRecord {
    f32 CurrentReadings[15];
    // Read by every thread's temperature reading, written by the loop download.
    std::atomic<f32> TcShifts[5];
    std::atomic<f32> CjOffset;
    i32 PreheatCorrections[5];   // degrees C per zone; element 4 is 0
    i32 ReflowCorrections[5];
};
extern TemperatureStateRecord TemperatureState;

// The values of the last op 5 reply; channels 1 to 5 in degrees C after a ReadTemperatures.
// Written under the link mutex; each value is one atomic word, so that a reader outside the
// mutex (the test panel) sees whole values.
extern std::atomic<f32> RawAnalog[16];
