#pragma once
// The program's icon: a meteor with its train over a few stars on the night
// sky, and the letter z of the program's font, drawn with the program's own
// raster at any size from 16 to 256 pixels.
#include <cstdint>
#include <vector>

namespace zerath::icon {

constexpr int kSmallest = 16;
constexpr int kLargest = 256;

// The icon of size x size pixels as RGBA, 8 bits each, row by row: a tile
// of night sky with rounded corners, transparent around it.
std::vector<uint8_t> drawIcon(int size);

}  // namespace zerath::icon
