#include "display/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/font.h"

namespace zerath {
namespace {

// Records every pixel set, and can change the drawing colour in the middle
// of a text to show which colour the text uses.
class RecordingRaster : public Raster {
 public:
  struct Put {
    int x, y, colour;
  };
  std::vector<Put> puts;
  int colourAfterFirstPut = -1;
  void putPixel(int x, int y, int colour) override {
    puts.push_back({x, y, colour});
    if (colourAfterFirstPut >= 0 && puts.size() == 1) setColor(colourAfterFirstPut);
    Raster::putPixel(x, y, colour);
  }
};

// The surface a text must give: background colour everywhere, ink of
// character i in the cell whose top-left pixel is (sx + 8i, sy).
std::vector<int> expectedSurface(int sx, int sy, const std::string& text, int ink, int background) {
  std::vector<int> s(kScreenWidth * kScreenHeight, background);
  auto put = [&](int x, int y) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) s[y * kScreenWidth + x] = ink;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<unsigned char>(text[i]);
    const int cx = sx + 8 * static_cast<int>(i);
    for (int j = 0; j < kGlyphHeight; ++j) {
      for (int k = 0; k < kGlyphWidth; ++k)
        if (glyphInk(code, j, k)) put(cx + k, sy + j);
      if (code == 177 && glyphInk(code, j, 1)) put(cx + 7, sy + j);
    }
  }
  return s;
}

void expectSurface(const Raster& r, const std::vector<int>& expected) {
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (r.getPixel(x, y) != expected[y * kScreenWidth + x] && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << r.getPixel(x, y) << ", expected "
                      << expected[y * kScreenWidth + x];
  EXPECT_EQ(wrong, 0);
}

TEST(DrawText, PlacesCharacterCellsEightApartFromTheTopLeft) {
  const std::string text = "Az0 q!";
  Raster r;
  r.setColor(15);
  drawText(r, 100, 50, text);
  expectSurface(r, expectedSurface(100, 50, text, 15, 0));
  // Character i stays inside columns x+8i..x+8i+6 and rows y..y+7.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (r.getPixel(x, y) != 0) {
        EXPECT_TRUE(y >= 50 && y <= 57 && x >= 100 && (x - 100) % 8 != 7 && x < 100 + 8 * 6)
            << x << "," << y;
      }
}

TEST(DrawText, CodesWithoutGlyphDrawNothingButAdvance) {
  const std::string text =
      std::string("\x01") + "A" + std::string(1, '\xff') + " B" + std::string(1, '\0') + "C";
  Raster r;
  drawText(r, 10, 10, text);
  expectSurface(r, expectedSurface(10, 10, text, 15, 0));
  EXPECT_EQ(r.getPixel(10 + 8 + 3, 10), 15);   // the apex of "A" in the second cell
  EXPECT_EQ(r.getPixel(10 + 48, 10 + 3), 15);  // the left stroke of "C" in the seventh cell
}

TEST(DrawText, UsesTheColourOfTheStartAndChangesNoState) {
  RecordingRaster r;
  r.setColor(9);
  r.colourAfterFirstPut = 4;
  drawText(r, 300, 300, "MW");
  ASSERT_FALSE(r.puts.empty());
  for (const auto& p : r.puts) EXPECT_EQ(p.colour, 9);
  EXPECT_EQ(r.getColor(), 4);  // only the test's own change
  EXPECT_EQ(r.getLineThickness(), 1);
}

TEST(DrawText, SetsOnlyInkSoTheBackgroundShowsThrough) {
  Raster r;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) r.putPixel(x, y, 6);
  r.setColor(12);
  drawText(r, 0, 0, "Hello, sky");
  expectSurface(r, expectedSurface(0, 0, "Hello, sky", 12, 6));
}

TEST(DrawText, EmptyTextAndSpacesDrawNothing) {
  for (const char* text : {"", " ", "     "}) {
    RecordingRaster r;
    drawText(r, 10, 10, text);
    EXPECT_TRUE(r.puts.empty()) << '"' << text << '"';
  }
}

// Within a cell the pixels go column by column, top to bottom in a column.
TEST(DrawText, DrawsColumnByColumn) {
  RecordingRaster r;
  drawText(r, 0, 0, "A");
  std::vector<std::pair<int, int>> expected;
  for (int k = 0; k < kGlyphWidth; ++k)
    for (int j = 0; j < kGlyphHeight; ++j)
      if (glyphInk('A', j, k)) expected.emplace_back(k, j);
  ASSERT_EQ(r.puts.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.puts[i].x, expected[i].first) << i;
    EXPECT_EQ(r.puts[i].y, expected[i].second) << i;
  }
}

TEST(DrawText, OnlyTheMediumShadeInksTheEighthColumn) {
  for (int code = 0; code <= 255; ++code) {
    RecordingRaster r;
    drawText(r, 0, 0, std::string(1, static_cast<char>(code)));
    bool eighth = false;
    for (const auto& p : r.puts) eighth |= p.x == 7;
    EXPECT_EQ(eighth, code == 177) << "code " << code;
  }
  // A run of shades is one even checkerboard with no seam between the cells.
  Raster r;
  drawText(r, 0, 0, std::string(3, '\xb1'));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 24; ++x) EXPECT_EQ(r.getPixel(x, y), (x + y) % 2 ? 15 : 0) << x << "," << y;
}

TEST(DrawText, TextOffTheSurfaceIsClipped) {
  struct Case {
    int16_t x, y;
  };
  const std::string text = "Clip me 0123";
  for (const Case& c : {Case{-13, -3}, Case{630, 475}, Case{-32768, -32768}, Case{32767, 32767},
                        Case{-32768, 200}, Case{600, -5}}) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
    Raster r;
    drawText(r, c.x, c.y, text);
    expectSurface(r, expectedSurface(c.x, c.y, text, 15, 0));
  }
  // A long text at the edges of the coordinate range.
  Raster r;
  const std::string longText(255, '#');
  drawText(r, -32768, -32768, longText);
  drawText(r, 32767, 32767, longText);
  drawText(r, 320, 240, longText);
  expectSurface(r, expectedSurface(320, 240, longText, 15, 0));
}

}  // namespace
}  // namespace zerath
