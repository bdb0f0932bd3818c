// Installation tool: tvk-service-login LEVEL, with the password on standard input (so that it
// appears in no command line), stores that service level's hashed password in the settings.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tests/tools/service_provision.h"

int main(int argc, char** argv) {
    int level = argc == 2 ? std::atoi(argv[1]) : 0;
    if (level != 2 && level != 3) {
        std::fprintf(stderr, "usage: tvk-service-login 2|3 < password\n");
        return 2;
    }
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    int console = GetConsoleMode(input, &mode);
    if (console)
        std::fprintf(stderr, "Service password for level %d: ", level);
    char password[UserTextChars + 1];
    PasswordLineResult read = ReadPasswordLine(input, password);
    if (console)
        std::fprintf(stderr, "\n");
    if (read == PasswordLineTooLong) {
        std::fprintf(stderr, "tvk-service-login: password longer than %d characters\n",
                     UserTextChars);
        return 2;
    }
    if (read == PasswordLineEmpty) {
        std::fprintf(stderr, "tvk-service-login: empty password\n");
        return 2;
    }
    int ok = ProvisionServicePassword(level, password);
    SecureZeroMemory(password, sizeof password);
    if (!ok) {
        std::fprintf(stderr, "tvk-service-login: could not write the setting\n");
        return 1;
    }
    std::printf("service level %d stored\n", level);
    return 0;
}
