// The reflow-head stepper and the block camera, both reached through the controller.
#pragma once

#include "base/app_state.h"
#include "link/device_codec.h"

// ---- Stepper -------------------------------------------------------------------------------

// The last op 16 reply as read: 06, length n, n text bytes (not terminated), check byte.
extern u8 StepperReplyBuffer[100];

// 1 when the line was acknowledged and the drive echoed it, 0 after a report, 101 when the
// link has failed. Test with InnerExchangeOk.
u32 SendStepperCommand(const char* line);
u32 ReadMessageStatus(u8* flags);
u32 ReadStepperReply();
// The tick thread's share of the reply hand-off: 1 when the status read failed, else 0.
u32 PollStepperReply();
// 1 once after a line is sent whose reply the tick thread is to look for at once, besides its
// 100 ms polls: every line while a wizard is open, and a move's end wait's position reads.
u32 StepperReplyDue(u32 wizardOpen);
// The tick thread's wait between its ticks: 1 when a line asked for an early look before ms
// had passed, 0 when they passed.
u32 WaitForTickOrReplyLook(u32 ms);

u32 InitStepper();
u32 SetStepperSpeed(f32 speed);                 // 0 or 112
u32 MoveStepperRelative(u32 direction, f32 distance);
u32 EstimateMoveTime(f32 distance);
u32 MoveReflowHead(u32 mode, f32 value);        // 0, 108, 101 or a link result
u32 ReadStepperPosition(f32* position);         // 0 or 101
u32 IsReflowHeadAt(f32 height);
// The drive takes a move and answers at once; the move then runs on. A move is over when the
// drive's counter stands within 0.002 of its target, looked for once the time the move needs
// at the current speed has passed; it is late after twice that time and 2 s.
struct MoveWatch {
    f32 Target;
    u32 Start;    // tick count when the drive took the move
    u32 NeedMs;
};
enum MoveLook : u32 { MoveRunning = 0, MoveArrived = 1, MoveLate = 2, MoveLinkLost = 3 };
// Starts watching a move of `distance` inches (either sign) whose line has just had its echo.
void WatchMove(MoveWatch* watch, f32 target, f32 distance);
// One look, for a caller that must not be held by the move (the motion service): before its
// time nothing is read; after it, the position (in *position unless it is null).
u32 LookAtMove(const MoveWatch& watch, f32* position);
// Waits for the end of a move of distance inches (positive down, negative up): 0; 108 when it
// is late, or when a move down met the end-of-travel switch and was stopped there (not
// reported: the caller knows what failed); 101 when the link failed.
u32 WaitForHeadAt(f32 target, f32 distance);
u32 HomeReflowHead();
u32 RehomeReflowHead();

// ---- Camera --------------------------------------------------------------------------------

extern u8 CameraReplyBuffer[100];
extern u8 CameraCompletionBuffer[100];
extern u8* CameraReplyTarget;
extern u32 LastCameraPowerOn;

// 0, 110 (camera error or no usable message) or 101.
u32 SendCameraCommand(const u8* packet, u8 length, u32 noCompletion, u8* reply, u8* completion);
u32 ReadCameraReply(u8* buffer);
u32 PollCameraReply();
u32 SetCameraFocus(f32 position);
u32 SetCameraZoom(f32 position);
u32 SetLampLevel(f32 level, u32 which);
u32 SetCameraPower(u32 on);
u32 CameraPowerOn();
u32 InitCamera();
