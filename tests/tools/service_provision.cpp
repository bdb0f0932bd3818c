// Writes a service password's salted hash into the settings; the password itself is not kept.
#include "tests/tools/service_provision.h"

#include <windows.h>

#include "app/password_hash.h"
#include "app/settings_store.h"
#include "app/users.h"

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
