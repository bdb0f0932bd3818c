// Type K thermocouple conversion with the controller's linear cold-junction approximation.
#include "link/type_k.h"

#include <cmath>

namespace typek {
namespace {

// One grid point of the conversion. The search and the interpolation need the rows in strictly
// rising order of microvolts.
struct Row {
    double celsius;
    double microvolts;
};

// Reference junction at 0 degrees C; a sentinel row at each end bounds every search.
const Row kTable[] = {
    {-32767, -65534},
    {-270, -6458}, {-265, -6452}, {-260, -6442}, {-255, -6426}, {-250, -6404}, {-245, -6378},
    {-240, -6344}, {-235, -6306}, {-230, -6262}, {-225, -6214}, {-220, -6158}, {-215, -6100},
    {-210, -6036}, {-205, -5966}, {-200, -5892},
    {-190, -5730}, {-180, -5550}, {-170, -5354}, {-160, -5142}, {-150, -4912}, {-140, -4670},
    {-130, -4410}, {-120, -4138}, {-110, -3852}, {-100, -3554},
    {-90, -3242}, {-80, -2920}, {-70, -2586}, {-60, -2244}, {-50, -1890}, {-40, -1528},
    {-30, -1156}, {-20, -778}, {-10, -392}, {0, 0},
    {10, 398}, {20, 798}, {30, 1204}, {40, 1612}, {50, 2022}, {60, 2436}, {70, 2850},
    {80, 3266}, {90, 3682}, {100, 4096},
    {110, 4508}, {120, 4920}, {130, 5328}, {140, 5734}, {150, 6138}, {160, 6540}, {170, 6940},
    {180, 7338}, {190, 7738}, {200, 8138},
    {210, 8538}, {220, 8938}, {230, 9342}, {240, 9746}, {250, 10152}, {260, 10560},
    {270, 10970}, {280, 11382}, {290, 11794}, {300, 12208},
    {310, 12624}, {320, 13040}, {330, 13456}, {340, 13874}, {350, 14292}, {360, 14712},
    {370, 15132}, {380, 15552}, {390, 15974}, {400, 16396},
    {410, 16818}, {420, 17242}, {430, 17664}, {440, 18088}, {450, 18514}, {460, 18938},
    {470, 19364}, {480, 19788}, {490, 20214}, {500, 20640},
    {510, 21066}, {520, 21494}, {530, 21920}, {540, 22346}, {550, 22772}, {560, 23198},
    {570, 23624}, {580, 24050}, {590, 24476}, {600, 24902},
    {620, 25752}, {640, 26600}, {660, 27446}, {680, 28288}, {700, 29128}, {720, 29966},
    {740, 30800}, {760, 31630}, {780, 32456}, {800, 33278},
    {820, 34096}, {840, 34910}, {860, 35718}, {880, 36524}, {900, 37326}, {920, 38122},
    {940, 38916}, {960, 39704}, {980, 40488}, {1000, 41270},
    {1020, 42046}, {1040, 42818}, {1060, 43586}, {1080, 44350}, {1100, 45108}, {1120, 45864},
    {1140, 46612}, {1160, 47356}, {1180, 48096}, {1200, 48828},
    {1220, 49556}, {1240, 50276}, {1260, 50990}, {1280, 51698}, {1300, 52398}, {1320, 53094},
    {1340, 53782}, {1360, 54466},
    {1372, 54876},
    {32767, 65534},
};
const int kRows = sizeof(kTable) / sizeof(kTable[0]);
// Catches a row lost or added while editing the table; it does not check the order or the values.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 136, "134 grid rows and two sentinels");

// Microvolts of the cold junction itself, linear around 25 degrees C.
double ColdJunctionMicrovolts(double coldJunction) {
    // The slope is 40.5 microvolts per degree: 25 degrees gives 1000, 0 degrees gives -12.5.
    return 1000.0 - (25.0 - coldJunction) * 4050.0 / 100.0;
}

}  // namespace

// Adds the cold junction's own voltage to the measured one, which refers the sum to 0 degrees as
// the table does, then interpolates between the two neighbouring rows. For example, a junction at
// 25 and 0 mV give 1000 microvolts, between 798 (20 degrees) and 1204 (30 degrees): 20 + 202 * 10
// / 406 = 24.975, rounded to 24.98.
double ThermocoupleKToCelsius(float coldJunction, float millivolts) {
    double e = ColdJunctionMicrovolts(coldJunction) + static_cast<double>(millivolts) * 1000.0;
    // An open thermocouple can report anything; a NaN matches no row of the table.
    if (std::isnan(e)) return NAN;
    // Keeps the sum below the upper sentinel's 65534, so the search ends on a row that really
    // bounds it.
    if (e > 65000.0) e = 65000.0;
    // Starts at 1 so that row - 1 exists. A voltage equal to a grid point stops with that point as
    // the upper row and yields its temperature.
    int row = 1;
    while (row < kRows - 1 && kTable[row].microvolts < e) ++row;
    const Row& lo = kTable[row - 1];
    const Row& hi = kTable[row];
    double t = lo.celsius +
               (e - lo.microvolts) * (hi.celsius - lo.celsius) / (hi.microvolts - lo.microvolts);
    // Adding 0.5 before floor rounds halves upwards, for negative temperatures too: -12.5
    // hundredths become -12.
    return std::floor(t * 100.0 + 0.5) / 100.0;
}

}  // namespace typek
