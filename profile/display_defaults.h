// Default names and styles of the ten curves and the two guide-line kinds.
#pragma once

#include "profile/profile_model.h"

// Curve names as loaded from the string table: 11 characters and the terminator each.
extern char DefaultCurveNames[CurveCount][12];

// Builds the ten names from the four loaded texts ("Top Heat", "Bottom Heat", "TC", "User");
// the numbered ones get their digit appended, and every name is cut to 11 characters.
void FillCurveNames(const char* topHeat, const char* bottomHeat, const char* tc, const char* user);

// Fills the ten curves with the default styles and the names in DefaultCurveNames.
void ApplyDefaultCurveStyles(CurveOption* curves);

// Both line kinds: black, dotted, width 1.
void SetDefaultLineOptions(LineStyle* lines);

// Win32 side: loads strings 125, 129, 115 and 116 of the language module into
// DefaultCurveNames (the English texts where a string is missing).
void LoadCurveNames();

// LoadCurveNames, then ApplyDefaultCurveStyles.
void SetDefaultCurveOptions(CurveOption* curves);
