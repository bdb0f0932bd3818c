// The file name of the language resource library the program loads at start. Platform-free.
#pragma once

#include <cstddef>

#include "app/types.h"

// "TvkRes%03x.dll" for a non-zero "Language" setting; else, for the user's language, the one
// library of primary language 0x0a ("TvkRes00a.dll") for every variant of it, or
// "TvkRes%x.dll" with the full identifier.
void LanguageLibraryName(u16 language, u16 userLanguage, char* name, size_t size);
