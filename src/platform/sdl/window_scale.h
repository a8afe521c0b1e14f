#pragma once
// How large the window opens: the 640 x 480 surface at the largest whole
// multiple that fits the desktop's usable area, never below 1.
#include <algorithm>

#include "core/raster.h"

namespace zerath {

constexpr int windowScale(int usableWidth, int usableHeight) {
  return std::max(1, std::min(usableWidth / kScreenWidth, usableHeight / kScreenHeight));
}

}  // namespace zerath
