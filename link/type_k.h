// Type K thermocouple conversion with the controller's linear cold-junction approximation.
// Platform-free, so that host tests can check it against the reference voltages.
#pragma once

namespace typek {

// Degrees C from the cold-junction temperature (degrees C) and the thermocouple voltage
// (millivolts), rounded to 0.01 degree. A NaN voltage or cold junction gives NaN.
double ThermocoupleKToCelsius(float coldJunction, float millivolts);

}  // namespace typek
