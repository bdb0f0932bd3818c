// Installation tool: tvk-service-login LEVEL, with the password on standard input (so that it
// appears in no command line), stores that service level's hashed password in the settings.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/tools/service_provision.h"

int main(int argc, char** argv) {
    int level = argc == 2 ? std::atoi(argv[1]) : 0;
    if (level != 2 && level != 3) {
        std::fprintf(stderr, "usage: tvk-service-login 2|3 < password\n");
        return 2;
    }
    char password[256] = "";
    if (!std::fgets(password, sizeof password, stdin))
        return 2;
    password[std::strcspn(password, "\r\n")] = 0;
    if (!password[0]) {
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
