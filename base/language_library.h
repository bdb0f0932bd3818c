// The file name of the language resource library the program loads at start, and the filling
// of its texts. Platform-free.
#pragma once

#include <cstddef>

#include "base/types.h"

// "TvkRes%03x.dll" for a non-zero "Language" setting; else, for the user's language, the one
// library of primary language 0x0a ("TvkRes00a.dll") for every variant of it, or
// "TvkRes%x.dll" with the full identifier.
void LanguageLibraryName(u16 language, u16 userLanguage, char* name, size_t size);

// Copies a text of the language library into out (size bytes, always ended), each "%s" filled
// with the next of the count texts in fill and each "%%" made "%". Every other '%', and a "%s"
// past the last fill text, is copied as it stands: a translation's text is no format, and a
// stray specifier in it must show, not read arguments that were never passed.
void FillLibraryText(const char* text, const char* const* fill, size_t count, char* out, size_t size);
