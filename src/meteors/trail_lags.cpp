#include "meteors/meteor.h"

namespace zerath {

// Colour step n of a class-b meteor lags trailLags[kHeadLagIndex - (b - n)].
const std::array<uint16_t, 15> trailLags = {32, 28, 24, 21, 18, 15, 12, 10, 8, 6, 4, 3, 2, 1, 0};

// Entry n is the lag at which a bright meteor's train shows colour n.
const std::array<uint16_t, 16> brightTrailLags = {140, 115, 95, 80, 67, 55, 44, 35,
                                                  27,  20,  15, 11, 7,  4,  2,  0};

}  // namespace zerath
