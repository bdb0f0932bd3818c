// The profile window's settings: the curve and line styles, and their first-run values.
#pragma once

#include "profile/profile_model.h"

u32 ReadCurveOptions(CurveOption* curves);   // CurveOption[10]
u32 WriteCurveOptions(const CurveOption* curves);
u32 ReadLineOptions(LineStyle* lines);       // LineStyle[2]
u32 WriteLineOptions(const LineStyle* lines);

// Writes the default curve and line styles; registered with the settings store, whose first-run
// defaults end with them. 1 when both were written.
u32 WriteDefaultProfileOptions();
