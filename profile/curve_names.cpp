// Curve names from the language module's string table, for the default curve styles.
#include <windows.h>

#include "app/app_state.h"
#include "profile/display_defaults.h"

// A string missing from the module (or no module yet, as in the first-run defaults of a
// component test) falls back to the English text, so a curve never loses its name.
static void LoadText(UINT id, const char* english, char* out, int size) {
    if (LoadStringA(AppWindows.ResourceModule, id, out, size) <= 0) lstrcpynA(out, english, size);
}

void LoadCurveNames() {
    char topHeat[12], bottomHeat[12], tc[12], user[12];
    LoadText(125, "Top Heat", topHeat, sizeof topHeat);
    LoadText(129, "Bottom Heat", bottomHeat, sizeof bottomHeat);
    LoadText(115, "TC", tc, sizeof tc);
    LoadText(116, "User", user, sizeof user);
    FillCurveNames(topHeat, bottomHeat, tc, user);
}

void SetDefaultCurveOptions(CurveOption* curves) {
    LoadCurveNames();
    ApplyDefaultCurveStyles(curves);
}
