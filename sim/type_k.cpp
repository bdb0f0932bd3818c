// Type K thermocouple voltages from the standard reference polynomials.
#include "sim/type_k.h"

#include <cmath>

namespace sim {
namespace {

// E(t) in millivolts, t in degrees C.
const double kBelowZero[] = {
    0.000000000000E+00,  0.394501280250E-01,  0.236223735980E-04,  -0.328589067840E-06,
    -0.499048287770E-08, -0.675090591730E-10, -0.574103274280E-12, -0.310888728940E-14,
    -0.104516093650E-16, -0.198892668780E-19, -0.163226974860E-22};
const double kAboveZero[] = {
    -0.176004136860E-01, 0.389212049750E-01,  0.185587700320E-04,  -0.994575928740E-07,
    0.318409457190E-09,  -0.560728448890E-12, 0.560750590590E-15,  -0.320207200030E-18,
    0.971511471520E-22,  -0.121047212750E-25};
const double kA0 = 0.118597600000E+00;
const double kA1 = -0.118343200000E-03;
const double kA2 = 0.126968600000E+03;

// t(E) in degrees C, E in millivolts.
const double kInverseBelowZero[] = {0.0000000E+00,  2.5173462E+01,  -1.1662878E+00,
                                    -1.0833638E+00, -8.9773540E-01, -3.7342377E-01,
                                    -8.6632643E-02, -1.0450598E-02, -5.1920577E-04};
const double kInverseLow[] = {0.000000E+00,  2.508355E+01,  7.860106E-02,  -2.503131E-01,
                              8.315270E-02,  -1.228034E-02, 9.804036E-04,  -4.413030E-05,
                              1.057734E-06,  -1.052755E-08};
const double kInverseHigh[] = {-1.318058E+02, 4.830222E+01,  -1.646031E+00, 5.464731E-02,
                               -9.650715E-04, 8.802193E-06,  -3.110810E-08};

template <int N>
double Polynomial(const double (&c)[N], double x) {
    double sum = 0.0;
    for (int i = N - 1; i >= 0; --i) sum = sum * x + c[i];
    return sum;
}

}  // namespace

namespace {

double WithinRange(double celsius) {
    if (celsius < 0.0) return Polynomial(kBelowZero, celsius);
    double d = celsius - kA2;
    return Polynomial(kAboveZero, celsius) + kA0 * std::exp(kA1 * d * d);
}

}  // namespace

double TypeKMillivolts(double celsius) {
    // Beyond its ends the lower polynomial turns back; a straight line on keeps the voltage
    // rising with the temperature, so a test that drives a channel off the range still sees
    // the direction it asked for.
    const double kLow = -270.0, kHigh = 1372.0, kStep = 0.5;
    if (celsius < kLow)
        return WithinRange(kLow) + (celsius - kLow) * (WithinRange(kLow + kStep) - WithinRange(kLow)) / kStep;
    if (celsius > kHigh)
        return WithinRange(kHigh) + (celsius - kHigh) * (WithinRange(kHigh) - WithinRange(kHigh - kStep)) / kStep;
    return WithinRange(celsius);
}

double TypeKCelsius(double millivolts) {
    if (millivolts >= 20.644) return Polynomial(kInverseHigh, millivolts);
    if (millivolts >= 0.0) return Polynomial(kInverseLow, millivolts);
    if (millivolts >= -5.891) return Polynomial(kInverseBelowZero, millivolts);
    // The curve flattens towards -270 C; the forward function is monotonic there.
    double lo = -400.0, hi = -200.0;
    for (int i = 0; i < 60; ++i) {
        double mid = (lo + hi) / 2.0;
        (TypeKMillivolts(mid) < millivolts ? lo : hi) = mid;
    }
    return (lo + hi) / 2.0;
}

double TypeKReadingMillivolts(double celsius, double coldJunction) {
    return TypeKMillivolts(celsius) - TypeKMillivolts(coldJunction);
}

}  // namespace sim
