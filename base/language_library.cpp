// The file name of the language resource library, and the filling of its texts.
#include "base/language_library.h"

#include <cstdio>
#include <cstring>

void LanguageLibraryName(u16 language, u16 userLanguage, char* name, size_t size) {
    if (language)
        snprintf(name, size, "TvkRes%03x.dll", language);
    else if ((userLanguage & 0xFF) == 0x0a)
        snprintf(name, size, "TvkRes%03x.dll", 10);
    else
        snprintf(name, size, "TvkRes%x.dll", userLanguage);
}

void FillLibraryText(const char* text, const char* const* fill, size_t count, char* out, size_t size) {
    if (size == 0) return;
    size_t n = 0, used = 0;
    auto put = [&](const char* s, size_t length) {
        size_t room = size - 1 - n;
        if (length > room) length = room;
        std::memcpy(out + n, s, length);
        n += length;
    };
    for (const char* p = text; *p && n + 1 < size; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put("%", 1);
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && used < count) {
            put(fill[used], std::strlen(fill[used]));
            ++used;
            ++p;
        } else {
            put(p, 1);
        }
    }
    out[n] = '\0';
}
