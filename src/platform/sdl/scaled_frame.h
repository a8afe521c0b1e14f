#pragma once
// The raster drawn straight into a 32-bit window surface at a whole-number
// scale by the processor, redrawing only what changed since the last frame,
// so that the window needs no OpenGL.
#include <array>
#include <cstdint>
#include <vector>

#include "core/colour_frame.h"
#include "core/raster.h"

namespace zerath {

// A rectangle of the destination, in its pixels.
struct DirtyRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where the picture lies in a destination of the given size: the largest
// whole scale that fits (at least 1), centred; the rest is a black border.
struct Placement {
  int scale = 1, left = 0, top = 0;
  bool operator==(const Placement&) const = default;
};
Placement placeFrame(int destWidth, int destHeight);

// A 32-bit destination: the caller's pixel memory, rows pitchBytes apart.
struct Destination {
  void* pixels = nullptr;
  int width = 0, height = 0, pitchBytes = 0;
};

// The picture is sent to the display in tiles of this many pixels: a frame
// sends only the tiles that were drawn into.
constexpr int kTileWidth = Raster::kTouchWidth;
constexpr int kTileHeight = 8;

// The raster's colour numbers, row after row, as a frame shows them.
using FramePixels = std::array<uint8_t, kScreenWidth * kScreenHeight>;

class ScaledFrame {
 public:
  // Draws the picture into dst with the colours given as destination pixel
  // values and returns the rectangles that changed.  Everything is drawn
  // (border included) on the first call, after invalidate(), and when the
  // destination's size or the colours changed.  Otherwise only the pieces
  // of rows that `touched` marks (Raster::takeTouched, taken since the last
  // frame: the raster marks only pieces whose pixels changed) are drawn,
  // and the rectangles are the tiles that hold them, neighbours in a row of
  // tiles joined: a sky of many small meteors then costs the display a
  // small part of the picture.  The rectangles are kept until the next call.
  const std::vector<DirtyRect>& draw(const FramePixels& pixels, const Raster::TouchMarks& touched,
                                     const std::array<uint32_t, kColours>& colours,
                                     const Destination& dst);
  void invalidate() { valid_ = false; }

 private:
  void drawAll(const FramePixels& pixels, const Destination& dst);
  void drawTouched(const uint8_t* src, const Raster::TouchMarks& touched, const Destination& dst);
  void drawPiece(const uint8_t* src, int y, int x0, const Destination& dst) const;
  void drawRow(const uint8_t* src, int y, const Destination& dst) const;
  void addTiles(int tileRow, int first, int last, const Destination& dst);

  bool valid_ = false;
  Placement placement_;
  int width_ = 0, height_ = 0;
  std::array<uint32_t, kColours> colours_{};
  PairTable pairs_{};  // of colours_, for whole rows at scale 1
  // The last frame's rectangles; its memory serves every frame.
  std::vector<DirtyRect> rects_;
};

}  // namespace zerath
