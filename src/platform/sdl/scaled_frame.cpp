#include "platform/sdl/scaled_frame.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/window_scale.h"

namespace zerath {

Placement placeFrame(int destWidth, int destHeight) {
  Placement p;
  p.scale = windowScale(destWidth, destHeight);
  p.left = std::max(0, (destWidth - p.scale * kScreenWidth) / 2);
  p.top = std::max(0, (destHeight - p.scale * kScreenHeight) / 2);
  return p;
}

namespace {

uint32_t* rowOf(const Destination& dst, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(dst.pixels) +
                                     static_cast<ptrdiff_t>(y) * dst.pitchBytes);
}

// The first and one past the last column in which two rows differ.
bool changedSpan(const uint8_t* a, const uint8_t* b, int& x0, int& x1) {
  if (std::memcmp(a, b, kScreenWidth) == 0) return false;
  x0 = 0;
  while (a[x0] == b[x0]) ++x0;
  x1 = kScreenWidth;
  while (a[x1 - 1] == b[x1 - 1]) --x1;
  return true;
}

}  // namespace

// One source row, columns x0 to x1 - 1, as scale x scale blocks; clipped to
// a destination smaller than the picture.
void ScaledFrame::drawRow(const uint8_t* src, int y, int x0, int x1, const Destination& dst) const {
  const Placement& p = placement_;
  const int top = p.top + y * p.scale;
  const int right = std::min(dst.width, p.left + x1 * p.scale);
  for (int dy = 0; dy < p.scale && top + dy < dst.height; ++dy) {
    uint32_t* out = rowOf(dst, top + dy);
    if (dy > 0) {  // the rows of a block are alike: copy the first
      const int from = p.left + x0 * p.scale;
      if (right > from)
        std::memcpy(out + from, rowOf(dst, top) + from, static_cast<size_t>(right - from) * 4);
      continue;
    }
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = colours_[src[x] & 15];
      const int at = p.left + x * p.scale;
      for (int dx = 0; dx < p.scale && at + dx < right; ++dx) out[at + dx] = c;
    }
  }
}

std::vector<DirtyRect> ScaledFrame::drawAll(const Raster& raster, const Destination& dst) {
  for (int y = 0; y < dst.height; ++y) std::fill_n(rowOf(dst, y), dst.width, 0xff000000u);
  const uint8_t* src = raster.pixels().data();
  for (int y = 0; y < kScreenHeight; ++y) drawRow(src + y * kScreenWidth, y, 0, kScreenWidth, dst);
  return {DirtyRect{0, 0, dst.width, dst.height}};
}

std::vector<DirtyRect> ScaledFrame::draw(const Raster& raster,
                                         const std::array<uint32_t, kColours>& colours,
                                         const Destination& dst) {
  const Placement placement = placeFrame(dst.width, dst.height);
  const uint8_t* src = raster.pixels().data();
  std::vector<DirtyRect> rects;
  if (!valid_ || placement != placement_ || colours != colours_ || dst.width != width_ ||
      dst.height != height_) {
    placement_ = placement;
    colours_ = colours;
    width_ = dst.width;
    height_ = dst.height;
    rects = drawAll(raster, dst);
  } else {
    const int s = placement_.scale;
    for (int y = 0; y < kScreenHeight; ++y) {
      int x0 = 0, x1 = 0;
      const size_t at = static_cast<size_t>(y) * kScreenWidth;
      if (!changedSpan(src + at, shown_.data() + at, x0, x1)) continue;
      drawRow(src + at, y, x0, x1, dst);
      DirtyRect r{placement_.left + x0 * s, placement_.top + y * s, (x1 - x0) * s, s};
      DirtyRect* last = rects.empty() ? nullptr : &rects.back();
      if (last && last->y + last->h == r.y) {  // the band goes on: widen it
        const int left = std::min(last->x, r.x);
        const int right = std::max(last->x + last->w, r.x + r.w);
        last->x = left;
        last->w = right - left;
        last->h += s;
      } else {
        rects.push_back(r);
      }
    }
    for (DirtyRect& r : rects) {  // never report beyond a small destination
      r.w = std::max(0, std::min(r.w, dst.width - r.x));
      r.h = std::max(0, std::min(r.h, dst.height - r.y));
    }
    std::erase_if(rects, [](const DirtyRect& r) { return r.w == 0 || r.h == 0; });
  }
  std::memcpy(shown_.data(), src, shown_.size());
  valid_ = true;
  return rects;
}

}  // namespace zerath
