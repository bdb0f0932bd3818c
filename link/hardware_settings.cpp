// The one hardware settings object of the run: its registry copy and the controller's copy.
#include <cstring>

#include "base/error_report.h"
#include "base/settings_store.h"
#include "link/hardware_record.h"
#include "link/link.h"

namespace {
constexpr const char* HardwareValue = "Hardware";
}

HardwareSettingsObject* GetHardwareSettings() {
    static HardwareSettingsObject* object = nullptr;
    if (!object) {
        object = new HardwareSettingsObject();
        object->LoadHardwareSettings();
    }
    return object;
}

u32 HardwareSettingsObject::LoadHardwareSettings() {
    std::memset(&Record, 0, sizeof Record);
    u32 count = sizeof Record;
    if (!ReadRegistryValue(HardwareValue, &Record, &count)) SetHardwareDefaults();
    u32 result = 1;
    // In the fatal state (101) nothing more can be done; it counts as done.
    if (ControllerCopySize) result = ReadHardwareFromController(reinterpret_cast<u8*>(&Record)) != 0;
    // Either copy may come from elsewhere (a controller moved between stations, an older
    // program): a heater is never given too little air on its word.
    if (RaiseStarvedAirflows(&Record)) ReportError(3, 16);
    return result;
}

u32 HardwareSettingsObject::SaveHardwareSettings() {
    if (!WriteRegistryValue(HardwareValue, &Record, sizeof Record)) return 0;
    if (!ControllerCopySize) return 1;
    return WriteHardwareToController(reinterpret_cast<const u8*>(&Record));
}

u32 HardwareSettingsObject::SetHardwareDefaults() {
    ApplyHardwareDefaults();
    return WriteRegistryValue(HardwareValue, &Record, sizeof Record);
}
