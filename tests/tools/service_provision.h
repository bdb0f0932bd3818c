// Installation tooling: writes the hashed service passwords into the settings.
#pragma once

#include <windows.h>

#include "base/user_file.h"

// Hashes the password and stores its record as the service setting of level 2 or 3.
// Returns 1, or 0 for another level, a failed hash or a failed write.
int ProvisionServicePassword(int level, const char* password);

enum PasswordLineResult {
    PasswordLineRead = 0,
    PasswordLineEmpty = 1,     // no line, or an empty one
    PasswordLineTooLong = 2,   // longer than UserTextChars: the dialog could not take it
};

// Reads one line from input into password (UserTextChars + 1 bytes) without its line
// end. On a console nothing typed is echoed, and the console's mode is restored afterwards.
PasswordLineResult ReadPasswordLine(HANDLE input, char* password);
