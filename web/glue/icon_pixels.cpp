// The icon's pixels for the page's build, which runs the program's own
// icon drawing in node (write_icons.mjs) to make the web app's icons.
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/icon.h"

// Writes the icon of size x size pixels as RGBA bytes into out
// (4 x size x size bytes); false for a size the icon is not drawn at.
extern "C" bool zerath_icon_rgba(int size, uint8_t* out) {
  if (size < zerath::icon::kSmallest || size > zerath::icon::kLargest) return false;
  const std::vector<uint8_t> rgba = zerath::icon::drawIcon(size);
  std::memcpy(out, rgba.data(), rgba.size());
  return true;
}
