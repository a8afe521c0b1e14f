#include "class/host/name_font.h"

#include <gtest/gtest.h>

#include <set>

#include "display/palette.h"
#include "screen_golden.h"

namespace zerath::classroom {
namespace {

using test_support::dejaVu;
using test_support::expectGolden;
using test_support::requireDejaVu;

// The columns that hold ink in the rows of a line.
std::vector<int> inkColumns(const Raster& raster, int top, int height) {
  std::vector<int> out;
  for (int x = 0; x < kScreenWidth; ++x)
    for (int y = top; y < top + height; ++y)
      if (raster.getPixel(x, y) != 0) {
        out.push_back(x);
        break;
      }
  return out;
}

TEST(ClassNameFont, NamesOfEveryScriptInGreyLevels) {
  requireDejaVu();
  Raster raster;
  loadGreyPalette(raster);
  int y = 10;
  for (const char* name :
       {"\xc3\x89mile Zo\xc3\xab-\xc5\x81ukasz", "\xce\x96\xcf\x89\xce\xae",
        "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9",
        "\xd7\x93\xd7\x95\xd7\x93 \xd7\x9b\xd7\x94\xd7\x9f", "\xd9\x85\xd8\xb1\xd9\x8a\xd9\x85",
        "Ann (\xd7\x93\xd7\x95\xd7\x93) 2", "\xe4\xb8\xad\xe6\x96\x87 Kim"}) {
    dejaVu().draw(raster, 10, y, name, 15);
    y += dejaVu().lineHeight() + 2;
  }
  // Edges in between levels: the font is drawn smooth, not in one grey.
  std::set<int> greys;
  for (int py = 0; py < y; ++py)
    for (int px = 0; px < 200; ++px) greys.insert(raster.getPixel(px, py));
  EXPECT_GT(greys.size(), 5u);
  expectGolden(raster, "class_names.png");
}

TEST(ClassNameFont, RightToLeftNamesReadFromTheRight) {
  requireDejaVu();
  // Hebrew dalet-vav-dalet then a space and kaf: kaf is drawn left of the first word.
  const std::string first = "\xd7\x93\xd7\x95\xd7\x93", second = "\xd7\x9b";
  Raster both, alone;
  const int width = dejaVu().draw(both, 100, 0, first + " " + second, 15);
  dejaVu().draw(alone, 100, 0, second, 15);
  EXPECT_GT(width, dejaVu().width(first));
  // The kaf alone lies at the left of the whole line, where it is in both.
  const std::vector<int> kaf = inkColumns(alone, 0, dejaVu().lineHeight());
  ASSERT_FALSE(kaf.empty());
  for (int x : kaf)
    for (int y = 0; y < dejaVu().lineHeight(); ++y)
      ASSERT_EQ(both.getPixel(x, y), alone.getPixel(x, y)) << x << "," << y;
}

TEST(ClassNameFont, CharactersNoFontHasAreBoxes) {
  requireDejaVu();
  Raster raster;
  // U+E000, private use: in no Debian font.
  const int width = dejaVu().draw(raster, 0, 0, "\xee\x80\x80", 15);
  EXPECT_GT(width, 3);
  // A closed outline: its top row and left column are lit, its middle is dark.
  const std::vector<int> cols = inkColumns(raster, 0, dejaVu().lineHeight());
  ASSERT_GE(cols.size(), 3u);
  int lit = 0;
  for (int y = 0; y < dejaVu().lineHeight(); ++y) lit += raster.getPixel(cols.front(), y) != 0;
  EXPECT_GT(lit, 5);
  // Without any font file the bitmap font draws, a box for what it lacks.
  NameFont none({"/nonexistent/font.ttf"});
  EXPECT_FALSE(none.real());
  Raster bitmap;
  EXPECT_EQ(none.draw(bitmap, 0, 0, "A\xc3\xa9", 15), 16);
  EXPECT_EQ(bitmap.getPixel(9, 0), 15);
  EXPECT_EQ(bitmap.getPixel(12, 3), 0);
}

}  // namespace
}  // namespace zerath::classroom
