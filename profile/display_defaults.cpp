// Default curve and line styles, kept apart from string loading so both targets build them.
#include "profile/display_defaults.h"

#include <cstdio>
#include <cstring>

// Filled by FillCurveNames and copied from by ApplyDefaultCurveStyles, which adds each curve's
// colour, pen and flags. The names have to be filled first: until then the table is zeroed and the
// curves would get empty names. Slots 0 to 6 are styled as measured and in use, slots 7 to 9 as
// neither. SetDefaultLineOptions stands apart and needs no names.
char DefaultCurveNames[CurveCount][12];

static void CopyName(char* out, const char* text, const char* digit) {
    // snprintf cuts at 11 characters and always terminates, whatever the string table holds.
    snprintf(out, sizeof DefaultCurveNames[0], "%.11s%s", text ? text : "", digit);
}

void FillCurveNames(const char* topHeat, const char* bottomHeat, const char* tc, const char* user) {
    static const char* const digits[] = {"1", "2", "3", "4", "5"};
    CopyName(DefaultCurveNames[0], topHeat, "");
    CopyName(DefaultCurveNames[1], bottomHeat, "");
    // With "TC" as text, slots 2 to 6 become "TC1" to "TC5"; the next loop numbers slots 7 to 9
    // from 1 again.
    for (u32 i = 0; i < 5; i++) CopyName(DefaultCurveNames[2 + i], tc, digits[i]);
    for (u32 i = 0; i < 3; i++) CopyName(DefaultCurveNames[7 + i], user, digits[i]);
}

void ApplyDefaultCurveStyles(CurveOption* curves) {
    static const u32 colours[CurveCount] = {
        RgbColour(0, 0, 255),   RgbColour(255, 0, 0),   RgbColour(0, 80, 0), RgbColour(0, 160, 160),
        RgbColour(180, 0, 180), RgbColour(180, 0, 180), RgbColour(180, 0, 180),
        RgbColour(0, 0, 0),     RgbColour(0, 0, 0),     RgbColour(0, 0, 0),
    };
    for (u32 i = 0; i < CurveCount; i++) {
        CurveOption& c = curves[i];
        memset(&c, 0, sizeof c);
        memcpy(c.Name, DefaultCurveNames[i], sizeof DefaultCurveNames[i]);
        c.Name[sizeof c.Name - 1] = 0;
        c.Colour = colours[i];
        c.PenStyle = 0;
        c.Width = 1;
        c.Measured = i < 7 ? 1 : 0;
        c.InUse = i < 7 ? 1 : 0;
        c.Visible = 1;
    }
}

void SetDefaultLineOptions(LineStyle* lines) {
    for (u32 i = 0; i < 2; i++) {
        lines[i].Colour = RgbColour(0, 0, 0);
        lines[i].PenStyle = 2;   // dotted
        lines[i].Width = 1;
    }
}
