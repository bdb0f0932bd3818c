// The calibration procedures without Win32: their types, step lists and page defaults, and the
// building of the calibration process in CurrentProcess. The window and the profile window are
// reached through a CalWizardHost, so the same code runs in the program and in native tests.
#pragma once

#include "process/calibration_wizard_core.h"
#include "base/process_model.h"

// AppState.CalibrationType: the procedure chosen on System Setup's calibration page.
enum CalibrationTypeValue : u32 {
    CalibrationNone = 0,
    CalibrationOptical = 3,
    CalibrationFlowReflowHead = 4,
    CalibrationFlowPreheater = 5,
    CalibrationTempReflowHead = 6,
    CalibrationTempPreheater = 7,
    CalibrationThermoCouples = 8,
    CalibrationHeadAlignment = 9,
};

// A procedure's fixed list of step kinds, ended by -1.
struct CalibrationStepList {
    u32 Type;
    const i32* Kinds;
};
enum : u32 { CalibrationProcedureCount = 7, CalibrationLongestList = 20 };
extern const CalibrationStepList CalibrationStepLists[CalibrationProcedureCount];
// The list of the type, or null for a type that is no calibration.
const i32* FindCalibrationStepList(u32 type);

// What the intro page of a type shows: its prompt, the window beside the wizard and whether the
// preheater radios are offered.
struct CalibrationIntro {
    u32 Type;
    u32 PromptId;
    u32 ShowsProfileWindow;   // 1 profile window, 0 the calibration placeholder
    u32 PreheaterRadios;
};
// The intro of the type, or null for a type that is no calibration.
const CalibrationIntro* FindCalibrationIntro(u32 type);

// "no taught height"
constexpr f32 CalNoTaughtHeight = -0.0001f;

namespace CalWizard {
// The defaults of the record's Kind (already set): the common ones, then those of the kind.
void InitStep(ProcessStep* step);

// The table part of BuildCalibrationSteps: CurrentProcess cleared, its header set for the type,
// the tabs deleted, one record per list entry with its defaults, and a tab for every record
// that has one.
// Returns the number of tabs made (0 for a type that is no calibration).
u32 BuildCalibrationTable(u32 type);

// Next on the intro page: the heaters off, the preheater chosen and its corrections, the
// calibration process built, and the first page shown.
void BuildCalibrationSteps();
}  // namespace CalWizard
