#pragma once
// The built-in 7 x 8 bitmap font: one glyph for each code 30..254.
#include <cstdint>

namespace zerath {

constexpr int kFirstGlyph = 30;
constexpr int kLastGlyph = 254;
constexpr int kGlyphWidth = 7;
constexpr int kGlyphHeight = 8;

// Cell (row, column) of the glyph of code c: true for ink.  Codes without a
// glyph (0..29, 255) have no ink.
bool glyphInk(int code, int row, int column);

// The glyph rows as drawn in the source, '#' for ink and '.' for none: 225
// glyphs of 8 rows of 7 characters, code 30 first.
extern const char* const kGlyphRows[225][8];

}  // namespace zerath
