#pragma once
// The raster's picture in 32-bit colours, palette applied, kept up to date
// from what was drawn: what a presenter without a scale of its own (the
// page's canvas, a headless screen) uploads.
//
// Each update converts only the pieces of rows the raster marked as drawn
// into since the last one; a change of the colours (the sky's flash) or the
// first update converts the whole surface.  Either way the picture equals a
// full conversion of the surface.
#include <array>
#include <cstdint>
#include <vector>

#include "core/raster.h"

namespace zerath {

// How a colour is laid out in its 32-bit word.
enum class ColourLayout {
  Argb,       // 0xAARRGGBB as a number (window surfaces)
  RgbaBytes,  // the bytes R, G, B, A in memory order (a canvas's ImageData)
};

using ColourWords = std::array<uint32_t, kColours>;

// The 16 colours the raster shows, opaque, in the given layout.
ColourWords colourWords(const Raster& raster, ColourLayout layout);

// Colour numbers to colours, `count` pixels.  Two pixels are looked up at a
// time in a table of the 256 pairs, which halves the loads and stores of a
// plain 16-entry lookup; `pairs` comes from pairTable.
using PairTable = std::array<uint64_t, kColours * kColours>;
PairTable pairTable(const ColourWords& colours);
void convertPixels(const uint8_t* from, int count, const PairTable& pairs, uint32_t* to);

// `pieces` runs of 16 pixels converted, as convertPixels does.  Where `to`
// starts a 64-byte line and the processor can, the colours are written
// past the cache: a window's memory is rarely in the cache when a frame
// is drawn into it, and a line written whole this way is not read first.
// finishStreaming puts the stores in memory (for another reader: the
// display's server), once after all the pieces of a frame.
constexpr int kPieceWidth = 16;
void streamPieces(const uint8_t* from, int pieces, const PairTable& pairs, uint32_t* to);
void finishStreaming();

// The whole surface converted at once, for a picture of its own.
void convertSurface(const Raster& raster, ColourLayout layout, std::vector<uint32_t>& out);

// The rows from `top` to `bottom` inclusive and the columns from `left` to
// `right` inclusive that changed.  Empty when right < left.
struct ChangedBand {
  int top = 0, bottom = 0, left = 0, right = -1;
};

class ColourFrame {
 public:
  // The rows of a band: the changes are reported as one rectangle per band.
  static constexpr int kBandHeight = 16;
  static constexpr int kBands = kScreenHeight / kBandHeight;
  using Bands = std::array<ChangedBand, kBands>;

  explicit ColourFrame(ColourLayout layout);

  // Brings the picture up to date, taking the raster's touched marks, and
  // widens `changed` by what changed (a band's rectangle grows to hold its
  // new changes), so that a presenter that uploads less often than it
  // updates can gather the changes of several updates.  Returns whether
  // anything changed.
  bool update(Raster& raster, Bands& changed);
  // Converts everything again at the next update (a presenter whose marks
  // were taken by someone else).
  void invalidate() { valid_ = false; }

  const uint32_t* pixels() const { return pixels_.data(); }

 private:
  void convertAll(const Raster& raster);
  ColourLayout layout_;
  bool valid_ = false;
  ColourWords colours_{};
  PairTable pairs_{};
  std::vector<uint32_t> pixels_;
};

}  // namespace zerath
