#pragma once
// PNG files of the raster (palette applied) and of plain RGB and RGBA images.
#include <cstdint>
#include <string>
#include <vector>

#include "core/raster.h"

namespace zerath {

bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string& why);
bool writeRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string& why);
bool writeRasterPng(const std::string& path, const Raster& raster, std::string& why);
// Reads an 8-bit RGB or RGBA PNG back as RGB (for tests and comparisons).
bool readRgbPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb,
                std::string& why);

}  // namespace zerath
