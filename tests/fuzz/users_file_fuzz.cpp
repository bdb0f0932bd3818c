// Any bytes read as a user list must give a list that is bounded, terminated, grants no level
// beyond engineer and no login with an empty password.
#include <cstdlib>
#include <cstring>

#include "base/user_file.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static UserFileContents out;
    ParseUserFile(data, size, &out);
    if (out.Count < 0 || out.Count > MaxUsers)
        std::abort();
    for (int i = 0; i < MaxUsers; ++i) {
        const UserEntry& e = out.Entries[i];
        if (!std::memchr(e.Login, 0, UserTextSize) || (e.Level != 0 && e.Level != 1))
            std::abort();
        PasswordFieldKind kind = ClassifyPasswordField(e.Password);
        if (kind == PasswordClear && (!std::memchr(e.Password, 0, UserTextSize) || !e.Password[0]))
            std::abort();
        if (i >= out.Count && (e.Login[0] || e.Level))
            std::abort();
    }
    static u8 image[UserFileSize];
    FormatUserFile(out, image);
    static UserFileContents again;
    if (!ParseUserFile(image, sizeof image, &again) ||
        std::memcmp(&again, &out, sizeof out) != 0)
        std::abort();
    return 0;
}
