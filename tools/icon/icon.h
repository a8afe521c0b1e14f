#pragma once
// The program's icon: a meteor with its train over a few stars on the night
// sky, and the letter z of the program's font, drawn with the program's own
// raster at any size from 16 to 256 pixels.
#include <cstdint>
#include <vector>

namespace zerath::icon {

constexpr int kSmallest = 16;
constexpr int kLargest = 256;

// The icon of size x size pixels as RGB, 8 bits each, row by row.
std::vector<uint8_t> drawIcon(int size);

}  // namespace zerath::icon
