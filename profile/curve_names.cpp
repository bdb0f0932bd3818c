// Curve names from the language module's string table, for the default curve styles.
#include <windows.h>

#include "base/app_state.h"
#include "base/texts.h"
#include "profile/display_defaults.h"

// A string missing from the module (or no module yet, as in the first-run defaults of a
// component test) falls back to the English text, so a curve never loses its name.
void LoadCurveNames() {
    char topHeat[12], bottomHeat[12], tc[12], user[12];
    LoadTextOr(125, "Top Heat", topHeat, sizeof topHeat);
    LoadTextOr(129, "Bottom Heat", bottomHeat, sizeof bottomHeat);
    LoadTextOr(115, "TC", tc, sizeof tc);
    LoadTextOr(116, "User", user, sizeof user);
    FillCurveNames(topHeat, bottomHeat, tc, user);
}

void SetDefaultCurveOptions(CurveOption* curves) {
    LoadCurveNames();
    ApplyDefaultCurveStyles(curves);
}
