// Storage for the link's own state.
#include "link/link_state.h"

LinkStateRecord LinkState;
TemperatureStateRecord TemperatureState;
