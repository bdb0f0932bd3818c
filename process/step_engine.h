// Process Run's step engine on its own thread: moving between the steps of the current process,
// preparing the Run window for each and calling its step function.
#pragma once

#include <windows.h>

#include "base/process_model.h"

DWORD WINAPI StepThread(LPVOID);

void DoStep(u32 direction);
void LoadStep(u32 direction);
void UnloadStep(u32 direction);
u32 PrepareBackStepHeight(ProcessStep record, u32 nextFlag);
void ShowMotionModeRadios(u32 cameraFlag);
void ShowMotionModeControls(u32 cameraFlag);
void LogStepDirection(const char* name, u32 direction);

// The current record of the run, or null before the first step.
ProcessStep* CurrentStepRecord();
ProcessStep* PreviousStepRecord();

// Step functions: 1 to go on, 0 to cancel the run.
u32 StepInitSystem(u32 direction);
u32 StepCupAndNozzle(u32 direction);
u32 StepCameraOut(u32 direction);
u32 StepInitCamera(u32 direction);
u32 StepCameraSettings(u32 direction);
u32 StepCameraHome(u32 direction);
u32 StepMoveNozzle(u32 direction);
u32 StepMoveNozzle2(u32 direction);
u32 StepNozzleBackstep(u32 direction);
u32 StepReleaseHeadLock(u32 direction);
u32 StepProfile(u32 direction);
u32 StepReflowHome(u32 direction);
u32 StepPreReleaseComponent(u32 direction);
u32 StepReleaseComponent(u32 direction);
u32 StepPlaceFixture(u32 direction);
u32 StepPickupComponent(u32 direction);
u32 StepPickupComponent2(u32 direction);
u32 StepMoveComponent(u32 direction);
u32 StepReleaseComponent2(u32 direction);
u32 StepVacuumTubeNeutral(u32 direction);

// Removes the copy of the instruction document that the cup-and-nozzle step showed.
void RemoveStepDocument();
