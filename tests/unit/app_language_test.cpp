// Which language library the program asks for.
#include <gtest/gtest.h>

#include "app/language_library.h"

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
