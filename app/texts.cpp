// Texts of the string table.
#include "app/texts.h"

#include <cstdio>

#include "app/app_state.h"

// Resolves a string id against the loaded resource library or, without one, the running program,
// with a caller's text as fallback.
int LoadText(UINT id, char* buffer, int size) {
    if (size <= 0) return 0;
    HMODULE module = AppWindows.ResourceModule ? AppWindows.ResourceModule : GetModuleHandleA(nullptr);
    int length = LoadStringA(module, id, buffer, size);
    if (length <= 0) {
        // Callers may use the buffer even when they ignore the 0.
        buffer[0] = '\0';
        return 0;
    }
    return length;
}

int LoadTextOr(UINT id, const char* english, char* buffer, int size) {
    int length = LoadText(id, buffer, size);
    if (length > 0) return length;
    return std::snprintf(buffer, size, "%s", english);
}
