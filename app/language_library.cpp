// The file name of the language resource library.
#include "app/language_library.h"

#include <cstdio>

void LanguageLibraryName(u16 language, u16 userLanguage, char* name, size_t size) {
    if (language)
        snprintf(name, size, "TvkRes%03x.dll", language);
    else if ((userLanguage & 0xFF) == 0x0a)
        snprintf(name, size, "TvkRes%03x.dll", 10);
    else
        snprintf(name, size, "TvkRes%x.dll", userLanguage);
}
