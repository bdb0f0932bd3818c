// The reflow-head stepper and the camera, both reached through the controller: stepper text
// lines with their replies, and VISCA packets with the camera's messages.
#pragma once

#include "app/app_state.h"
#include "link/stepper_text.h"

// ---- Stepper ------------------------------------------------------------------------------

// The drive's last reply as read: 06, length n, n text bytes, check byte.
extern u8 StepperReplyBuffer[100];

// 1 when the line was acknowledged and the drive's reply echoes it, 0 after its report, 101
// when the link is closed by a fatal error.
u32 SendStepperCommand(const char* line);
u32 ReadMessageStatus(u8* flags);
u32 ReadStepperReply();
// Tick thread: fetches a waiting stepper reply; 1 when the status read failed.
u32 PollStepperReply();
u32 InitStepper();
u32 SetStepperSpeed(f32 speed);
u32 MoveStepperRelative(u32 direction, f32 distance);
u32 EstimateMoveTime(f32 distance);
u32 MoveReflowHead(u32 mode, f32 value);
u32 ReadStepperPosition(f32* position);
u32 IsReflowHeadAt(f32 height);
u32 HomeReflowHead();
u32 RehomeReflowHead();

// The longest a stepper line may wait for its reply: the longest move there is (the whole
// travel at the slow speed) with room to spare.
constexpr u32 kStepperReplyWaitMs = 90000;

// ---- Camera -------------------------------------------------------------------------------

extern u8 CameraReplyBuffer[100];
extern u8 CameraCompletionBuffer[100];
extern u8* CameraReplyTarget;
extern u32 LastCameraPowerOn;

u32 SendCameraCommand(const u8* packet, u8 length, u32 noCompletion, u8* reply, u8* completion);
u32 ReadCameraReply(u8* buffer);
u32 PollCameraReply();
u32 SetCameraFocus(f32 position);
u32 SetCameraZoom(f32 position);
u32 SetLampLevel(f32 level, u32 which);
u32 SetCameraPower(u32 on);
u32 CameraPowerOn();
u32 InitCamera();
