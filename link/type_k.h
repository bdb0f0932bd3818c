// Type K thermocouple conversion with the controller's linear cold-junction approximation.
// Platform-free: the product converts readings with it and the simulator produces them.
#pragma once

namespace typek {

// Degrees C from the cold-junction temperature (degrees C) and the thermocouple voltage
// (millivolts), rounded to 0.01 degree. A NaN voltage or cold junction gives NaN.
double ThermocoupleKToCelsius(float coldJunction, float millivolts);

// The thermocouple voltage (millivolts) that converts back to the given temperature at the
// given cold-junction temperature; the inverse of the conversion above, used by the simulator.
double CelsiusToThermocoupleK(double coldJunction, double celsius);

}  // namespace typek
