/*
 * Turns the raster's colour indices into 32-bit pixels, two at a time through a table of all
 * colour pairs. ColourFrame keeps a converted copy of the screen: update compares the shown
 * colours with those of its last conversion, then converts either everything or just the touched
 * pieces, and widens the caller's bands to match. convertSurface converts a whole raster afresh
 * without such a copy. Code that uses streamPieces calls finishStreaming before the pixels are
 * handed on.
 */
#include "core/colour_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zerath {

// The last band must end exactly on the last row, since update walks every row of every band.
static_assert(kScreenHeight % ColourFrame::kBandHeight == 0);
static_assert(kScreenWidth % 2 == 0);
static_assert(kPieceWidth == Raster::kTouchWidth);

ColourWords colourWords(const Raster& raster, ColourLayout layout) {
  ColourWords words{};
  for (int c = 0; c < kColours; ++c) {
    const Rgb6 v = raster.shownColour(c);
    const uint32_t r = to8Bit(v.red), g = to8Bit(v.green), b = to8Bit(v.blue);
    words[static_cast<size_t>(c)] = layout == ColourLayout::Argb
                                        ? 0xff000000u | r << 16 | g << 8 | b
                                        : 0xff000000u | b << 16 | g << 8 | r;
  }
  return words;
}

// Entry first + 16 * second holds the colour of `first` in its low half, so
// that on a little-endian machine the word of the first pixel comes first
// in memory; a big-endian machine wants the halves the other way round.
PairTable pairTable(const ColourWords& colours) {
  PairTable pairs{};
  constexpr bool little = std::endian::native == std::endian::little;
  for (int second = 0; second < kColours; ++second) {
    for (int first = 0; first < kColours; ++first) {
      const uint64_t a = colours[static_cast<size_t>(first)];
      const uint64_t b = colours[static_cast<size_t>(second)];
      pairs[static_cast<size_t>(first + kColours * second)] = little ? a | b << 32 : b | a << 32;
    }
  }
  return pairs;
}

void convertPixels(const uint8_t* from, int count, const PairTable& pairs, uint32_t* to) {
  int i = 0;
  for (; i + 2 <= count; i += 2) {
    // Index 3 followed by index 5 looks up entry 3 + 16 * 5 = 83. The masks keep stray high bits
    // from reaching past the table.
    const uint64_t pair = pairs[(from[i] & 15u) | (from[i + 1] & 15u) << 4];
    std::memcpy(to + i, &pair, sizeof pair);
  }
  if (i < count) to[i] = static_cast<uint32_t>(pairs[from[i] & 15u] & 0xffffffffu);
}

void streamPieces(const uint8_t* from, int pieces, const PairTable& pairs, uint32_t* to) {
#ifdef __SSE2__
  // Streaming stores bypass the cache and fault on an address that is not 16-byte aligned; a
  // destination off a 64-byte boundary takes the ordinary path below. Each store writes four
  // pixels, so the pixel count must be a multiple of four.
  if (reinterpret_cast<uintptr_t>(to) % 64 == 0) {
    for (int i = 0; i < pieces * kPieceWidth; i += 4) {
      const uint64_t lo = pairs[(from[i] & 15u) | (from[i + 1] & 15u) << 4];
      const uint64_t hi = pairs[(from[i + 2] & 15u) | (from[i + 3] & 15u) << 4];
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo)));
    }
    return;
  }
#endif
  convertPixels(from, pieces * kPieceWidth, pairs, to);
}

void finishStreaming() {
#ifdef __SSE2__
  // Streaming stores are weakly ordered; without the fence another thread could see a later
  // "ready" signal before the pixels.
  _mm_sfence();
#endif
}

void convertSurface(const Raster& raster, ColourLayout layout, std::vector<uint32_t>& out) {
  out.resize(raster.pixels().size());
  convertPixels(raster.pixels().data(), static_cast<int>(out.size()),
                pairTable(colourWords(raster, layout)), out.data());
}

ColourFrame::ColourFrame(ColourLayout layout)
    : layout_(layout), pixels_(static_cast<size_t>(kScreenWidth) * kScreenHeight) {}

void ColourFrame::convertAll(const Raster& raster) {
  convertPixels(raster.pixels().data(), static_cast<int>(pixels_.size()), pairs_, pixels_.data());
}

namespace {
void widen(ChangedBand& band, int top, int bottom, int left, int right) {
  // right below left marks an empty band, which takes the new range as it is. Otherwise the band
  // grows to enclose both, so changes from several updates add up.
  if (band.right < band.left) {
    band = {top, bottom, left, right};
    return;
  }
  band = {std::min(band.top, top), std::max(band.bottom, bottom), std::min(band.left, left),
          std::max(band.right, right)};
}
}  // namespace

bool ColourFrame::update(Raster& raster, Bands& changed) {
  const Raster::TouchMarks marks = raster.takeTouched();
  const ColourWords colours = colourWords(raster, layout_);
  // A new colour alters pixels whose index was never touched, so the marks are not enough here and
  // the whole frame is redone.
  if (!valid_ || colours != colours_) {
    colours_ = colours;
    pairs_ = pairTable(colours);
    convertAll(raster);
    valid_ = true;
    for (int b = 0; b < kBands; ++b)
      widen(changed[static_cast<size_t>(b)], b * kBandHeight, (b + 1) * kBandHeight - 1, 0,
            kLastColumn);
    return true;
  }
  const uint8_t* source = raster.pixels().data();
  bool any = false;
  for (int b = 0; b < kBands; ++b) {
    int top = kScreenHeight, bottom = -1;
    uint64_t columns = 0;
    for (int y = b * kBandHeight; y < (b + 1) * kBandHeight; ++y) {
      const uint64_t rowMarks = marks[static_cast<size_t>(y)];
      if (rowMarks == 0) continue;
      top = std::min(top, y);
      bottom = y;
      // The marks of all rows are merged, so the reported rectangle may include pieces not
      // converted this time; their pixels still hold from earlier.
      columns |= rowMarks;
      const size_t row = static_cast<size_t>(y) * kScreenWidth;
      // Neighbouring pieces in one call: a bar or a long line marks many.
      for (uint64_t m = rowMarks; m != 0;) {
        const int first = std::countr_zero(m);
        // With m = 0b1101100, first is 2 and run is 2: pieces 2 and 3 are converted together, and
        // 0b1100000 remains for the next round.
        const int run = std::countr_one(m >> first);
        const size_t at = row + static_cast<size_t>(first) * Raster::kTouchWidth;
        convertPixels(source + at, run * Raster::kTouchWidth, pairs_, pixels_.data() + at);
        // A run that reaches bit 63 ends the row here, because shifting a 64-bit value by 64 is
        // undefined.
        m = run + first >= 64 ? 0 : m & ~((uint64_t{1} << (first + run)) - 1);
      }
    }
    if (columns == 0) continue;
    any = true;
    const int left = std::countr_zero(columns) * Raster::kTouchWidth;
    const int right = (63 - std::countl_zero(columns) + 1) * Raster::kTouchWidth - 1;
    widen(changed[static_cast<size_t>(b)], top, bottom, left, right);
  }
  return any;
}

}  // namespace zerath
