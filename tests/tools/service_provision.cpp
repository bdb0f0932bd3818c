// Writes a service password's salted hash into the settings; the password itself is not kept.
#include "tests/tools/service_provision.h"

#include "base/password_hash.h"
#include "base/settings_store.h"
#include "base/users.h"

int ProvisionServicePassword(int level, const char* password) {
    if (level != 2 && level != 3)
        return 0;
    PasswordHashRecord record;
    if (!HashPassword(password, &record))
        return 0;
    u8 bytes[PasswordRecordSize];
    EncodePasswordRecord(record, bytes);
    int written = WriteRegistryValue(ServicePasswordSetting[level - 2], bytes, sizeof bytes);
    SecureZeroMemory(&record, sizeof record);
    return written;
}

PasswordLineResult ReadPasswordLine(HANDLE input, char* password) {
    DWORD mode = 0;
    int console = GetConsoleMode(input, &mode);
    if (console)
        SetConsoleMode(input, (mode | ENABLE_LINE_INPUT) & ~DWORD(ENABLE_ECHO_INPUT));
    // Byte by byte to the line end, so that nothing after it is taken and a long line is seen
    // whole; a console hands over its line only once Enter was pressed.
    size_t length = 0;
    int tooLong = 0;
    for (;;) {
        char c;
        DWORD got = 0;
        if (!ReadFile(input, &c, 1, &got, nullptr) || got == 0 || c == '\n')
            break;
        if (length < size_t(UserTextChars))
            password[length++] = c;
        else if (c != '\r')
            tooLong = 1;
    }
    if (length && password[length - 1] == '\r')
        --length;
    password[length] = 0;
    if (console)
        SetConsoleMode(input, mode);
    if (tooLong) {
        SecureZeroMemory(password, UserTextChars + 1);
        return PasswordLineTooLong;
    }
    return length ? PasswordLineRead : PasswordLineEmpty;
}
