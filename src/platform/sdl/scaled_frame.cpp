#include "platform/sdl/scaled_frame.h"

#include <algorithm>
#include <bit>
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

static_assert(kScreenHeight % kTileHeight == 0);
constexpr int kTilesAcross = kScreenWidth / kTileWidth;

}  // namespace

// One source row as scale x scale blocks; clipped to a destination smaller
// than the picture.
void ScaledFrame::drawRow(const uint8_t* src, int y, const Destination& dst) const {
  const Placement p = placement_;
  const int top = p.top + y * p.scale;
  const int from = p.left;
  const int right = std::min(dst.width, p.left + kScreenWidth * p.scale);
  if (right <= from || top >= dst.height) return;
  // Locals, so that the stores into the destination cannot make the
  // compiler read the colours and the placement again for every pixel.
  const std::array<uint32_t, kColours> colours = colours_;
  uint32_t* first = rowOf(dst, top);
  uint32_t* out = first + from;
  if (p.scale == 1) {
    convertPixels(src, right - from, pairs_, out);
  } else {
    for (int x = 0, at = from; x < kScreenWidth && at < right; ++x) {
      const uint32_t c = colours[src[x] & 15];
      for (int dx = 0; dx < p.scale && at < right; ++dx, ++at) *out++ = c;
    }
  }
  // The rows of a block are alike: copy the first.
  for (int dy = 1; dy < p.scale && top + dy < dst.height; ++dy)
    std::memcpy(rowOf(dst, top + dy) + from, first + from, static_cast<size_t>(right - from) * 4);
}

// Tiles first to last of a row of tiles as one rectangle of the destination,
// clipped to it; nothing when it lies outside.
void ScaledFrame::addTiles(int tileRow, int first, int last, const Destination& dst) {
  const int s = placement_.scale;
  DirtyRect r{placement_.left + first * kTileWidth * s, placement_.top + tileRow * kTileHeight * s,
              (last - first + 1) * kTileWidth * s, kTileHeight * s};
  r.w = std::min(r.w, dst.width - r.x);
  r.h = std::min(r.h, dst.height - r.y);
  if (r.w > 0 && r.h > 0) rects_.push_back(r);
}

// Draws the piece of row y from column x0, which the raster marked as
// changed since the last frame.  At scale 1 the whole piece goes in eight
// stores of two pixels, past the cache (the window's memory is rarely in
// it); at a larger scale each pixel fills its block.
void ScaledFrame::drawPiece(const uint8_t* src, int y, int x0, const Destination& dst) const {
  const uint8_t* now = src + static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x0);
  const Placement p = placement_;
  const int top = p.top + y * p.scale;
  if (p.scale == 1 && top < dst.height && p.left + x0 + kTileWidth <= dst.width) {
    streamPieces(now, 1, pairs_, rowOf(dst, top) + p.left + x0);
    return;
  }
  const int rows = std::min(p.scale, dst.height - top);
  for (int k = 0; k < kTileWidth; ++k) {
    const uint32_t c = colours_[now[k] & 15];
    const int left = p.left + (x0 + k) * p.scale;
    const int width = std::min(p.scale, dst.width - left);
    for (int dy = 0; dy < rows; ++dy) {
      uint32_t* out = rowOf(dst, top + dy) + left;
      for (int dx = 0; dx < width; ++dx) out[dx] = c;
    }
  }
}

// Draws the marked pieces of every row and reports the tiles that hold
// them, row of tiles by row of tiles.
void ScaledFrame::drawTouched(const uint8_t* src, const Raster::TouchMarks& touched,
                              const Destination& dst) {
  for (int tileRow = 0; tileRow < kScreenHeight / kTileHeight; ++tileRow) {
    uint64_t tiles = 0;
    for (int y = tileRow * kTileHeight; y < (tileRow + 1) * kTileHeight; ++y) {
      const uint64_t rowChanges = touched[static_cast<size_t>(y)];
      tiles |= rowChanges;
      for (uint64_t marks = rowChanges; marks != 0; marks &= marks - 1)
        drawPiece(src, y, std::countr_zero(marks) * kTileWidth, dst);
    }
    for (int t = 0; t < kTilesAcross;) {
      if (!(tiles >> t & 1)) {
        ++t;
        continue;
      }
      const int start = t;
      while (t < kTilesAcross && (tiles >> t & 1)) ++t;
      addTiles(tileRow, start, t - 1, dst);
    }
  }
  finishStreaming();  // before the display reads the window's memory
}

void ScaledFrame::drawAll(const FramePixels& pixels, const Destination& dst) {
  for (int y = 0; y < dst.height; ++y) std::fill_n(rowOf(dst, y), dst.width, 0xff000000u);
  const uint8_t* src = pixels.data();
  for (int y = 0; y < kScreenHeight; ++y) drawRow(src + y * kScreenWidth, y, dst);
  rects_.push_back(DirtyRect{0, 0, dst.width, dst.height});
}

const std::vector<DirtyRect>& ScaledFrame::draw(const FramePixels& pixels,
                                                const Raster::TouchMarks& touched,
                                                const std::array<uint32_t, kColours>& colours,
                                                const Destination& dst) {
  const Placement placement = placeFrame(dst.width, dst.height);
  rects_.clear();
  if (!valid_ || placement != placement_ || colours != colours_ || dst.width != width_ ||
      dst.height != height_) {
    placement_ = placement;
    if (colours != colours_ || !valid_) pairs_ = pairTable(colours);
    colours_ = colours;
    width_ = dst.width;
    height_ = dst.height;
    drawAll(pixels, dst);
  } else {
    drawTouched(pixels.data(), touched, dst);
  }
  valid_ = true;
  return rects_;
}

}  // namespace zerath
