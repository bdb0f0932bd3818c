// Type K thermocouple voltages from the standard reference functions (reference junction at
// 0 degrees C), kept apart from the program's own table so that the simulator checks the
// program's conversion instead of agreeing with it.
#pragma once

namespace sim {

// Thermocouple voltage in millivolts at this temperature, from the reference polynomials of
// -270 to 0 and 0 to 1372 degrees C (with the exponential term of the upper range); beyond
// either end, a straight line with the end's slope.
double TypeKMillivolts(double celsius);

// The temperature whose voltage this is, from the reference inverse polynomials
// (-5.891 to 54.886 mV, within about 0.06 degree of the forward functions); below -5.891 mV,
// where no inverse polynomial is given, the forward function is solved by bisection.
double TypeKCelsius(double millivolts);

// What a thermocouple at this temperature sends when its cold junction is at coldJunction:
// the difference of the two junctions' voltages.
double TypeKReadingMillivolts(double celsius, double coldJunction);

}  // namespace sim
