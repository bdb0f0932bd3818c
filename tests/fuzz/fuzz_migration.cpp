// Migration values of any shape: each line is the value of the next key, as the private-profile
// reader would hand it over (a terminated text of at most 254 characters).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "link/migration_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HardwareSettingsObject hw;
    hw.ApplyHardwareDefaults();
    size_t pos = 0;
    for (int key = 0; key < migration::KeyCount && pos <= size; ++key) {
        size_t end = pos;
        while (end < size && data[end] != '\n') ++end;
        size_t n = end - pos < 254 ? end - pos : 254;
        // Exactly sized, so a read past the terminator shows.
        char* text = static_cast<char*>(std::malloc(n + 1));
        std::memcpy(text, data + pos, n);
        text[n] = '\0';
        HardwareSettings before = hw.Record;
        if (!migration::ApplyValue(hw, key, text) && std::memcmp(&before, &hw.Record, sizeof before) != 0)
            std::abort();
        std::free(text);
        pos = end + 1;
    }
    // Whatever was applied, every getter stays inside its field.
    if (hw.GetTopGain() > 10.0f || hw.GetTopZoneAdjustReflow() > 200 || hw.GetLargeBottomZoneAdjustRamp() < -125)
        std::abort();
    return 0;
}
