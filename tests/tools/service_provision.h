// Installation tooling: writes the hashed service passwords into the settings.
#pragma once

// Hashes the password and stores its record as the service setting of level 2 or 3.
// Returns 1, or 0 for another level, a failed hash or a failed write.
int ProvisionServicePassword(int level, const char* password);
