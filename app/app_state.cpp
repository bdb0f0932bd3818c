// Storage for the program-wide state records.
#include "app/app_state.h"

AppWindowsRecord AppWindows;
AppStateRecord AppState;
AppSettingsRecord AppSettings;
LinkStateRecord LinkState;
TemperatureStateRecord TemperatureState;
