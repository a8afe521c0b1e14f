/*
 * Checks the glyph drawings, rows of '#' and '.' text in kGlyphRows, against glyphInk, which
 * answers whether one cell of a code has ink. A few glyphs are compared with literal drawings,
 * then every code from kFirstGlyph to kLastGlyph is compared cell by cell. With the two shown to
 * agree, the later tests use whichever is handier: the text to find duplicates, glyphInk to count
 * ink, look at single rows and probe outside the font.
 */
#include "display/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zerath {
namespace {

// The table starts at kFirstGlyph and nothing is checked here, so the code must lie between
// kFirstGlyph and kLastGlyph.
const char* const* rowsOf(int code) { return kGlyphRows[code - kFirstGlyph]; }

TEST(Font, GlyphsThatDefineTheStyleAreExact) {
  struct Case {
    int code;
    const char* rows[8];
  };
  const Case cases[] = {
      {'0',
       {".#####.", "##...##", "##..###", "##.#.##", "###..##", "##...##", ".#####.", "......."}},
      {'A',
       {"...#...", "..###..", "..###..", ".##.##.", ".#####.", "##...##", "##...##", "......."}},
      {177,
       {".#.#.#.", "#.#.#.#", ".#.#.#.", "#.#.#.#", ".#.#.#.", "#.#.#.#", ".#.#.#.", "#.#.#.#"}},
  };
  for (const Case& c : cases)
    for (int j = 0; j < kGlyphHeight; ++j) {
      EXPECT_STREQ(rowsOf(c.code)[j], c.rows[j]) << "code " << c.code << " row " << j;
      for (int k = 0; k < kGlyphWidth; ++k)
        EXPECT_EQ(glyphInk(c.code, j, k), c.rows[j][k] == '#')
            << "code " << c.code << " cell " << j << "," << k;
    }
}

// The lookup table must say exactly what the drawn rows say, for every cell.
TEST(Font, EveryRowIsSevenCellsAndLookupAgrees) {
  for (int code = kFirstGlyph; code <= kLastGlyph; ++code)
    for (int j = 0; j < kGlyphHeight; ++j) {
      const char* row = rowsOf(code)[j];
      // These checks are fatal because the next steps depend on them: strlen needs a non-null row,
      // and a row shorter than seven cells would be read past its end below.
      ASSERT_NE(row, nullptr) << "code " << code;
      ASSERT_EQ(std::strlen(row), 7u) << "code " << code << " row " << j;
      for (int k = 0; k < kGlyphWidth; ++k) {
        ASSERT_TRUE(row[k] == '#' || row[k] == '.') << "code " << code << " row " << j;
        EXPECT_EQ(glyphInk(code, j, k), row[k] == '#')
            << "code " << code << " cell " << j << "," << k;
      }
    }
}

int inkCount(int code) {
  int n = 0;
  for (int j = 0; j < kGlyphHeight; ++j)
    for (int k = 0; k < kGlyphWidth; ++k) n += glyphInk(code, j, k);
  return n;
}

bool rowHasInk(int code, int row) {
  for (int k = 0; k < kGlyphWidth; ++k)
    if (glyphInk(code, row, k)) return true;
  return false;
}

TEST(Font, VisibleCharactersHaveInkAndSpaceHasNone) {
  for (int code = 33; code <= 126; ++code) EXPECT_GT(inkCount(code), 0) << "code " << code;
  for (int code = 176; code <= 223; ++code) EXPECT_GT(inkCount(code), 0) << "code " << code;
  EXPECT_EQ(inkCount(' '), 0);
}

// Printable characters must not repeat one another, or two of them would read alike.
TEST(Font, PrintableGlyphsAreAllDifferent) {
  for (int a = 33; a <= 126; ++a)
    for (int b = a + 1; b <= 126; ++b) {
      bool same = true;
      // Stops at the first row that differs, so same stays true only when all the rows match.
      for (int j = 0; j < kGlyphHeight && same; ++j)
        same = std::strcmp(rowsOf(a)[j], rowsOf(b)[j]) == 0;
      EXPECT_FALSE(same) << "codes " << a << " and " << b;
    }
}

TEST(Font, CapitalsAndDigitsLeaveRowSevenAndDescendersReachIt) {
  for (const char* set : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789"})
    for (const char* p = set; *p; ++p) {
      // Row 7 is the last of the eight; keeping it empty leaves a gap between capitals on
      // adjoining text lines.
      EXPECT_FALSE(rowHasInk(*p, 7)) << *p;
      EXPECT_TRUE(rowHasInk(*p, 0)) << *p;
      EXPECT_TRUE(rowHasInk(*p, 6)) << *p;
    }
  for (char c : std::string("gjpqy")) EXPECT_TRUE(rowHasInk(c, 7)) << c;
}

TEST(Font, CodesAndCellsOutsideTheFontHaveNoInk) {
  for (int code : {-1, 0, 29, 255, 256, 1000})
    for (int j = 0; j < kGlyphHeight; ++j)
      for (int k = 0; k < kGlyphWidth; ++k) EXPECT_FALSE(glyphInk(code, j, k)) << code;
  // The full block has ink everywhere inside its cell, and nowhere beyond it.
  EXPECT_EQ(inkCount(219), kGlyphWidth * kGlyphHeight);
  // A cell is 8 rows by 7 columns, so column 7 is already outside while row 7 is not. Running i
  // from -1 to 8 also covers cells outside in both directions, such as (-1, -1) and (8, 7).
  for (int i = -1; i <= 8; ++i) {
    EXPECT_FALSE(glyphInk(219, -1, i));
    EXPECT_FALSE(glyphInk(219, 8, i));
    EXPECT_FALSE(glyphInk(219, i, -1));
    EXPECT_FALSE(glyphInk(219, i, 7));
  }
}

}  // namespace
}  // namespace zerath
