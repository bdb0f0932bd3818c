// Default curve and line styles: the first-run "CurveOptions" and "LineOptions" values.
#include <gtest/gtest.h>

#include <cstring>

#include "profile/display_defaults.h"

// FillCurveNames has to run before ApplyDefaultCurveStyles, which copies the prepared names into
// the curves. The 0xAB fill makes a field that was left unset visible.
TEST(CurveDefaults, NamesColoursAndFlagsByCurve) {
    FillCurveNames("Top Heat", "Bottom Heat", "TC", "User");
    CurveOption curves[CurveCount];
    memset(curves, 0xAB, sizeof curves);
    ApplyDefaultCurveStyles(curves);
    struct Row { const char* name; u32 colour; u32 measured; };
    const Row rows[CurveCount] = {
        {"Top Heat", 0xFF0000, 1},    {"Bottom Heat", 0x0000FF, 1}, {"TC1", 0x005000, 1},
        {"TC2", 0xA0A000, 1},         {"TC3", 0xB400B4, 1},         {"TC4", 0xB400B4, 1},
        {"TC5", 0xB400B4, 1},         {"User1", 0, 0},              {"User2", 0, 0},
        {"User3", 0, 0},
    };
    for (u32 i = 0; i < CurveCount; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(curves[i].Name, rows[i].name);
        EXPECT_EQ(curves[i].Colour, rows[i].colour);
        EXPECT_EQ(curves[i].PenStyle, 0u);
        EXPECT_EQ(curves[i].Width, 1u);
        EXPECT_EQ(curves[i].Measured, rows[i].measured);
        // Measured curves start in use and user curves don't, though all ten start visible.
        EXPECT_EQ(curves[i].InUse, rows[i].measured);
        EXPECT_EQ(curves[i].Visible, 1u);
        // The setting is a raw dump: bytes after the name's terminator must not carry old memory.
        for (size_t k = strlen(rows[i].name); k < sizeof curves[i].Name; k++) EXPECT_EQ(curves[i].Name[k], 0);
    }
}

// The number is added before the cut to eleven characters, so a long base name loses it and the
// five thermocouple curves share one text. A later fill replaces the earlier names completely, and
// an empty base leaves just the number, as with "1".
TEST(CurveDefaults, LongTranslatedNamesAreCutToElevenCharacters) {
    FillCurveNames("Oberseitenheizung", "B", "Thermoelement", "Benutzerkurve");
    EXPECT_STREQ(DefaultCurveNames[0], "Oberseitenh");
    EXPECT_STREQ(DefaultCurveNames[1], "B");
    EXPECT_STREQ(DefaultCurveNames[2], "Thermoeleme");   // the digit falls off with the rest
    EXPECT_STREQ(DefaultCurveNames[9], "Benutzerkur");
    FillCurveNames("", "", "TC", "");
    EXPECT_STREQ(DefaultCurveNames[6], "TC5");
    EXPECT_STREQ(DefaultCurveNames[7], "1");
}

TEST(LineDefaults, BlackDottedWidthOne) {
    LineStyle lines[2];
    // The fill is non-zero so that the expected colour 0 has to come from the function.
    memset(lines, 0xCD, sizeof lines);
    SetDefaultLineOptions(lines);
    for (const LineStyle& l : lines) {
        EXPECT_EQ(l.Colour, 0u);
        EXPECT_EQ(l.PenStyle, 2u);
        EXPECT_EQ(l.Width, 1u);
    }
}
