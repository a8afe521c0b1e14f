#pragma once
// How large the window opens and where: the 640 x 480 surface at the
// largest whole multiple whose window, with the frame the window manager
// puts around it, fits the desktop's usable area (the screen without its
// panels), never below 1; the framed window centred in that area.
#include <algorithm>

#include "core/raster.h"

namespace zerath {

// The window manager's frame around the window's inside, in pixels.
struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// A rectangle of the desktop: its top left corner and its size.
struct DesktopArea {
  int x = 0, y = 0, width = 0, height = 0;
};

constexpr int windowScale(int usableWidth, int usableHeight, WindowFrame frame = {}) {
  const int width = usableWidth - frame.left - frame.right;
  const int height = usableHeight - frame.top - frame.bottom;
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

// Where the window's inside of width x height goes so that the window with
// its frame lies in the middle of the usable area; where it is larger than
// the area, its top left corner stays inside, so that the title bar can
// be reached.
struct WindowPosition {
  int x = 0, y = 0;
  friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

constexpr WindowPosition windowPosition(DesktopArea usable, WindowFrame frame, int width,
                                        int height) {
  const int outerWidth = width + frame.left + frame.right;
  const int outerHeight = height + frame.top + frame.bottom;
  return {usable.x + std::max(0, (usable.width - outerWidth) / 2) + frame.left,
          usable.y + std::max(0, (usable.height - outerHeight) / 2) + frame.top};
}

}  // namespace zerath
