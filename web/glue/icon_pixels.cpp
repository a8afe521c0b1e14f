// The icon's pixels for the page's build, which runs the icon tool's own
// drawing in node (write_icons.mjs) to make the web app's icons.
#include <cstdint>
#include <cstring>
#include <vector>

#include "icon/icon.h"

// Writes the icon of size x size pixels as RGB bytes into out
// (3 x size x size bytes); false for a size the icon is not drawn at.
extern "C" bool zerath_icon_rgb(int size, uint8_t* out) {
  if (size < zerath::icon::kSmallest || size > zerath::icon::kLargest) return false;
  const std::vector<uint8_t> rgb = zerath::icon::drawIcon(size);
  std::memcpy(out, rgb.data(), rgb.size());
  return true;
}
