#pragma once
// The one drawing core: a 640 x 480 surface of colour numbers 0..15 with a
// 16-entry palette of 6-bit RGB values.  Every pixel the program shows is
// set here; the window and the headless backend only present it.
//
// Rules every caller may rely on:
// - x runs 0..639 left to right, y 0..479 top to bottom.
// - line sets both end points and every pixel between them; with thickness 3
//   it is three pixels wide across its main direction.
// - Everything outside the surface is clipped away without error.
// - bar fills both corners inclusive, in the fill colour.
// - circle draws a closed outline of the given radius around the centre.
// - The palette is applied only when the surface is presented, so changing
//   an entry recolours every pixel of that colour at once.
//
// The drawing operations are virtual so that a test can record the calls
// while still drawing through this class.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zerath {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// The right-most column and the lowest row.
constexpr int kLastColumn = kScreenWidth - 1;
constexpr int kLastRow = kScreenHeight - 1;
constexpr int kColours = 16;
// The two line thicknesses of setLineStyle.
constexpr int kThinLine = 1;
constexpr int kThickLine = 3;

struct Rgb6 {
  uint8_t red = 0, green = 0, blue = 0;  // 0..63
  bool operator==(const Rgb6&) const = default;
};

// A 6-bit component as shown in 8 bits: 63 is pure white.
constexpr uint8_t to8Bit(uint8_t v6) { return static_cast<uint8_t>((v6 * 255 + 31) / 63); }

class Raster {
 public:
  Raster();
  virtual ~Raster() = default;

  virtual void clearViewPort();
  // The colour and the thickness are plain settings, not drawing: a meteor
  // sets them for every segment it paints.
  void setColor(int colour) { colour_ = colour & 15; }
  int getColor() const { return colour_; }
  // Style is always solid; only the thickness (1 or 3) matters.
  void setLineStyle(int thickness) { thickness_ = thickness; }
  int getLineThickness() const { return thickness_; }
  virtual void line(int x1, int y1, int x2, int y2);
  virtual void circle(int x, int y, int radius);
  virtual void putPixel(int x, int y, int colour);
  virtual void bar(int x1, int y1, int x2, int y2);
  virtual void setFillPattern(const std::array<uint8_t, 8>& pattern, int colour);
  virtual void setRgbPalette(int entry, int red, int green, int blue);
  virtual void setPalette(int colour, int entry);

  // Colour number at (x, y); 0 outside the surface.
  int getPixel(int x, int y) const;
  const std::array<uint8_t, kScreenWidth * kScreenHeight>& pixels() const { return pixels_; }
  // The 6-bit colour that colour number c shows with (after setPalette mapping).
  Rgb6 shownColour(int colour) const;
  // The whole surface with the palette applied: 640*480*3 bytes, RGB, 8 bits each.
  void toRgb(std::vector<uint8_t>& out) const;
  // Bumped by every change of pixels or palette, so a presenter can skip
  // frames where nothing changed.
  uint64_t version() const { return version_; }

  // Which pieces of kTouchWidth pixels of each row may have changed since
  // the last call, bit k of row y for columns k * kTouchWidth onwards; the
  // marks are cleared.  Lines, circles and pixels mark a piece only where
  // they changed a pixel of it; a bar and a cleared surface mark all they
  // cover.  A presenter redraws only those pieces instead of comparing the
  // whole surface with the last frame it showed.
  static constexpr int kTouchWidth = 16;
  using TouchMarks = std::array<uint64_t, kScreenHeight>;
  TouchMarks takeTouched();

 protected:
  void plot(int x, int y, int colour) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      set(static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x), x, y,
          static_cast<uint8_t>(colour & 15));
  }
  // Pixel `at` (column x of row y) takes colour c, and its piece is marked
  // when that changed it: a meteor repaints most of its trail in the colour
  // it already has, and a presenter then looks only at what changed.
  void set(size_t at, int x, int y, uint8_t c) {
    touched_[static_cast<size_t>(y)] |= uint64_t{pixels_[at] != c} << (x / kTouchWidth);
    pixels_[at] = c;
  }

 private:
  void lineOnSurface(int x1, int y1, int x2, int y2);

  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels_{};
  std::array<Rgb6, kColours> palette_{};
  std::array<uint8_t, kColours> colourToEntry_{};
  int colour_ = 15;
  int thickness_ = 1;
  int fillColour_ = 0;
  std::array<uint8_t, 8> fillPattern_{};
  uint64_t version_ = 0;
  TouchMarks touched_{};
};

}  // namespace zerath
