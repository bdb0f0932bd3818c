// Which language library the program asks for, and how its texts are filled.
#include <gtest/gtest.h>

#include <cstring>

#include "base/language_library.h"

TEST(LanguageLibrary, TheSettingThenTheUsersLanguage) {
    struct { u16 setting, user; const char* name; } cases[] = {
        {0, 0x0409, "TvkRes409.dll"},
        {0, 0x0407, "TvkRes407.dll"},
        {0, 0x040a, "TvkRes00a.dll"},   // every variant of primary language 0x0a shares one
        {0, 0x080a, "TvkRes00a.dll"},
        {0, 0x0c0a, "TvkRes00a.dll"},
        {0, 0x0804, "TvkRes804.dll"},
        {0x040c, 0x0407, "TvkRes40c.dll"},   // the setting wins over the user's language
        {0x000a, 0x0409, "TvkRes00a.dll"},
        {0x040a, 0x0409, "TvkRes40a.dll"},   // a set variant is taken as it stands
    };
    for (auto& c : cases) {
        char name[32];
        LanguageLibraryName(c.setting, c.user, name, sizeof name);
        EXPECT_STREQ(name, c.name) << std::hex << c.setting << " " << c.user;
    }
}

// A translation's texts fill only their "%s": nothing else in them is taken for a specifier.
TEST(LanguageLibrary, TextsAreFilledNotFormatted) {
    const char* one[] = {"Process Run"};
    const char* two[] = {"10:11:12", "Jan  2 2026"};
    struct { const char* text; const char* const* fill; size_t count; const char* out; } cases[] = {
        {"Please finish or cancel %s before closing the program.", one, 1,
         "Please finish or cancel Process Run before closing the program."},
        {"Built:  %s  %s", two, 2, "Built:  10:11:12  Jan  2 2026"},
        {"100%% of %s", one, 1, "100% of Process Run"},
        {"%n%d %x %p %s %s", one, 1, "%n%d %x %p Process Run %s"},
        {"%s%s%s%s", two, 2, "10:11:12Jan  2 2026%s%s"},
        {"trailing %", one, 1, "trailing %"},
        {"no fill", nullptr, 0, "no fill"},
        {"", one, 1, ""},
    };
    for (auto& c : cases) {
        char out[128];
        FillLibraryText(c.text, c.fill, c.count, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.text;
    }
    // Cut to the buffer, ended inside it, also in the middle of a fill.
    char small[12];
    std::memset(small, 'x', sizeof small);
    FillLibraryText("Cancel %s now", one, 1, small, sizeof small);
    EXPECT_STREQ(small, "Cancel Proc");
    FillLibraryText("anything", one, 1, small, 1);
    EXPECT_STREQ(small, "");
}
