/*
 * Turns a UTF-8 name into grey pixels on the program's raster. The text is decoded to code points,
 * split into runs of one face and one direction, put in visual order, shaped by HarfBuzz and
 * rendered by FreeType glyph by glyph. Drawing and measuring share the same layout, so a measured
 * width is the width draw returns. When no font file opens, both take a simpler path with cells of
 * 8 pixels. The FreeType and HarfBuzz handles are made once in the constructor and live as long as
 * the NameFont.
 */
#include "class/host/name_font.h"

#include <fribidi.h>
#include <ft2build.h>
#include <hb-ft.h>
#include <hb.h>
#include FT_FREETYPE_H

#include <sys/stat.h>
#include <algorithm>
#include <cmath>

#include "display/text.h"

namespace zerath::classroom {

namespace {

// The brightness of each colour number (6-bit), as the grey palette sets it.
constexpr int kLevel[16] = {0, 0, 1, 2, 4, 6, 9, 12, 16, 20, 25, 30, 36, 42, 49, 63};

// The colour number whose brightness comes nearest to `coverage` of colour's.
int greyFor(int coverage, int colour) {
  // Full ink in colour 15 is 63, so a coverage of 128 wants 31.6; the nearest level is 30, and the
  // result is 11. The search stops at colour, so an edge is not brighter than the ink, and a tie
  // goes to the darker number.
  const double want = kLevel[colour] * coverage / 255.0;
  int best = 0;
  for (int i = 1; i <= colour; ++i)
    if (std::fabs(kLevel[i] - want) < std::fabs(kLevel[best] - want)) best = i;
  return best;
}

// Expects valid UTF-8. The lead byte gives the length and its low bits, and each following byte
// adds six: C3 A9 gives 3 * 64 + 0x29 = 0xE9. The bound in the inner loop keeps a sequence cut off
// at the end from reading past the text.
std::vector<uint32_t> codePoints(std::string_view text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A glyph placed on the line: its face (-1 for the placeholder box), its
// glyph index and its pen position in 1/64 pixel.
struct Placed {
  // A face of -2 marks the last entry of a layout, whose x is the width of the line.
  int face;
  unsigned glyph;
  // x counts from the left of the line, and y upward from the baseline.
  long x, y;
};

}  // namespace

// The order matters: the first face that has a character draws it, and the first that opens sets
// the line height. The list is empty when none of the files is installed, which leads NameFont to
// the bitmap font.
std::vector<std::string> debianNameFonts() {
  const std::string noto = "/usr/share/fonts/truetype/noto/";
  std::vector<std::string> out = {kDejaVuSans};
  for (const char* f : {"NotoSans-Regular.ttf", "NotoSansHebrew-Regular.ttf",
                        "NotoSansArabic-Regular.ttf", "NotoSansArmenian-Regular.ttf",
                        "NotoSansGeorgian-Regular.ttf", "NotoSansDevanagari-Regular.ttf",
                        "NotoSansThai-Regular.ttf", "NotoSansEthiopic-Regular.ttf"})
    out.push_back(noto + f);
  out.push_back("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
  std::erase_if(out, [](const std::string& p) { return !isFile(p); });
  return out;
}

// faces and shapers run in parallel: the same index names a FreeType face and the HarfBuzz font
// made from it, and Placed::face is that index.
struct NameFont::Faces {
  FT_Library library = nullptr;
  std::vector<FT_Face> faces;
  std::vector<hb_font_t*> shapers;
  int pixels = 11;
  int ascender = 0, height = 0;

  // Released in reverse order of making: the shapers refer to the faces, and the faces belong to
  // the library. library is null when FreeType did not start.
  ~Faces() {
    for (hb_font_t* f : shapers) hb_font_destroy(f);
    for (FT_Face f : faces) FT_Done_Face(f);
    if (library) FT_Done_FreeType(library);
  }

  // The face that has the character, the previous one for marks and
  // joiners that belong to it; -1 when none has it.
  int faceFor(uint32_t c, int previous) const {
    // A space, combining mark, joiner or variation selector stays with the face before it, so that
    // a run is not cut and the shaper sees a mark together with its letter. If that face lacks the
    // character, the ordinary search follows.
    if (previous >= 0 && (c == ' ' || (c >= 0x300 && c <= 0x36F) || c == 0x200C || c == 0x200D ||
                          (c >= 0xFE00 && c <= 0xFE0F)))
      if (FT_Get_Char_Index(faces[static_cast<size_t>(previous)], c) != 0) return previous;
    for (size_t i = 0; i < faces.size(); ++i)
      if (FT_Get_Char_Index(faces[i], c) != 0) return static_cast<int>(i);
    return -1;
  }

  // Six tenths of an em in 1/64 pixel: at 11 pixels, 11 * 64 * 6 / 10 = 422, a little over 6
  // pixels.
  int boxAdvance() const { return pixels * 64 * 6 / 10; }

  // The glyphs of the line in visual order, pen positions from 0.
  std::vector<Placed> layout(const std::vector<uint32_t>& text) const {
    // An empty text gives just the closing entry at 0, so callers can read back() without a check.
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    // The direction of the line comes from its first strongly directed letter, so a Hebrew name
    // runs right to left without being told.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // 0 means failure; then every character gets level 0 and the text is laid out left to right.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction,
                                            levels.data()) == 0)
      std::fill(levels.begin(), levels.end(), 0);
    // Runs of one level and one face, in logical order.
    struct Run {
      size_t start, length;
      int level, face;
    };
    std::vector<Run> runs;
    int previous = -1;
    for (size_t i = 0; i < text.size(); ++i) {
      const int face = faceFor(text[i], previous);
      previous = face;
      // HarfBuzz shapes one font and one direction at a time, so a change in either starts a new
      // run.
      if (!runs.empty() && runs.back().level == levels[i] && runs.back().face == face)
        ++runs.back().length;
      else
        runs.push_back({i, 1, levels[i], face});
    }
    // Reordered as the bidirectional algorithm's rule L2 does: from the
    // highest level down to the lowest odd one, every stretch at that level
    // or above is reversed.
    int highest = 0, lowestOdd = 255;
    // With no odd level, lowestOdd stays 255 and the loop below does nothing: the text is all left
    // to right.
    for (const Run& r : runs) {
      highest = std::max(highest, r.level);
      if (r.level % 2 == 1) lowestOdd = std::min(lowestOdd, r.level);
    }
    // Runs A, B, C, D at levels 0, 1, 2, 1: level 2 turns C alone, level 1 turns B C D, and the
    // order becomes A D C B.
    for (int level = highest; level >= lowestOdd; --level)
      for (size_t i = 0; i < runs.size();) {
        if (runs[i].level < level) {
          ++i;
          continue;
        }
        size_t j = i;
        while (j < runs.size() && runs[j].level >= level) ++j;
        // Whole runs change places here; the order of glyphs inside a run is left to the shaper.
        std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
        i = j;
      }
    std::vector<Placed> out;
    long pen = 0;
    for (const Run& r : runs) {
      if (r.face < 0) {
        // No face has these characters, so each code point gets a box of its own and nothing is
        // shaped.
        for (size_t k = 0; k < r.length; ++k, pen += boxAdvance()) out.push_back({-1, 0, pen, 0});
        continue;
      }
      hb_buffer_t* buffer = hb_buffer_create();
      // The whole text is passed with the run as a part of it, so the shaper sees the neighbours
      // on both sides and Arabic letters at the edge of a run can take their joined forms.
      hb_buffer_add_utf32(buffer, text.data(), static_cast<int>(text.size()),
                          static_cast<unsigned>(r.start), static_cast<int>(r.length));
      hb_buffer_guess_segment_properties(buffer);
      // The guess supplies script and language, but the direction must be that of the level:
      // digits in a right-to-left name have an even level and run left to right.
      hb_buffer_set_direction(buffer, r.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_shape(shapers[static_cast<size_t>(r.face)], buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
      // HarfBuzz gives a right-to-left run's glyphs left to right already.
      for (unsigned g = 0; g < count; ++g) {
        // After shaping, codepoint holds a glyph index, no longer a character. The offsets move
        // this glyph alone, as for a mark over a letter; only the advance moves the pen.
        out.push_back({r.face, info[g].codepoint, pen + pos[g].x_offset, pos[g].y_offset});
        pen += pos[g].x_advance;
      }
      hb_buffer_destroy(buffer);
    }
    out.push_back({-2, 0, pen, 0});  // the line's end
    return out;
  }

  void box(Raster& raster, int x, int top, int colour) const {
    // At 11 pixels the advance is 6 whole pixels and the box 4 wide, which leaves a gap on both
    // sides. It stands between the top of the line and the baseline.
    const int w = boxAdvance() / 64 - 2, h = ascender - 1;
    for (int i = 0; i < w; ++i) {
      raster.putPixel(x + 1 + i, top + 1, colour);
      raster.putPixel(x + 1 + i, top + h, colour);
    }
    for (int j = 1; j <= h; ++j) {
      raster.putPixel(x + 1, top + j, colour);
      raster.putPixel(x + w, top + j, colour);
    }
  }

  void glyph(Raster& raster, const Placed& p, int x, int y, int colour) const {
    FT_Face face = faces[static_cast<size_t>(p.face)];
    // A glyph that fails to load is left out, but its advance is already in the layout, so the
    // others keep their places.
    if (FT_Load_Glyph(face, p.glyph, FT_LOAD_RENDER) != 0) return;
    const FT_Bitmap& b = face->glyph->bitmap;
    // Adding 32 before the shift rounds to the nearest pixel: 100/64 becomes 2.
    const int left = x + static_cast<int>((p.x + 32) >> 6) + face->glyph->bitmap_left;
    // Font heights grow upward and raster rows downward, so both are subtracted from the baseline,
    // which lies ascender rows below y.
    const int top = y + ascender - static_cast<int>((p.y + 32) >> 6) - face->glyph->bitmap_top;
    for (unsigned row = 0; row < b.rows; ++row)
      for (unsigned col = 0; col < b.width; ++col) {
        // Rows are pitch bytes apart, which can be more than width.
        const int coverage = b.buffer[static_cast<long>(row) * b.pitch + col];
        const int grey = greyFor(coverage, colour);
        const int px = left + static_cast<int>(col), py = top + static_cast<int>(row);
        // Empty coverage leaves the background alone. Rows outside the line are cut, because
        // glyphs of the other faces can be taller than the main face, which sets the height.
        if (grey == 0 || py < y || py >= y + height) continue;
        // Where two glyphs meet, the brighter ink stays.
        if (grey > raster.getPixel(px, py)) raster.putPixel(px, py, grey);
      }
  }
};

NameFont::NameFont(const std::vector<std::string>& files, int pixels)
    : faces_(std::make_unique<Faces>()) {
  faces_->pixels = pixels;
  // On failure no face is loaded, and real() then sends every call to the bitmap font.
  if (FT_Init_FreeType(&faces_->library) != 0) return;
  for (const std::string& file : files) {
    FT_Face face = nullptr;
    if (FT_New_Face(faces_->library, file.c_str(), 0, &face) != 0) continue;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
      FT_Done_Face(face);
      continue;
    }
    faces_->faces.push_back(face);
    // Made after the pixel size is set, because HarfBuzz takes its scale from the face's size at
    // this moment; otherwise the advances would not fit the rendered glyphs.
    faces_->shapers.push_back(hb_ft_font_create_referenced(face));
  }
  if (faces_->faces.empty()) return;
  // The metrics of the first face serve the whole line. Both parts are rounded up to whole pixels,
  // and FreeType's descender is negative, hence the sign: 653 and -166 in 1/64 pixel give 11 and
  // 3, a height of 14.
  const FT_Size_Metrics& m = faces_->faces.front()->size->metrics;
  faces_->ascender = static_cast<int>((m.ascender + 63) >> 6);
  faces_->height = faces_->ascender + static_cast<int>((-m.descender + 63) >> 6);
}

// Defined here because Faces is an incomplete type in the header, and unique_ptr needs the whole
// type to delete it.
NameFont::~NameFont() = default;

bool NameFont::real() const { return !faces_->faces.empty(); }

int NameFont::lineHeight() const { return real() ? faces_->height : 8; }

namespace {

// The bitmap font: ASCII as it draws it, every other character a box.
int drawBitmap(Raster* raster, int x, int y, std::string_view text, int colour) {
  // With a null raster nothing is drawn and only the width is counted, 8 pixels a character, so
  // five characters give 40.
  int pen = x;
  for (uint32_t c : codePoints(text)) {
    if (raster != nullptr && c >= 0x20 && c < 0x7F) {
      raster->setColor(colour);
      drawText(*raster, static_cast<int16_t>(pen), static_cast<int16_t>(y),
               std::string(1, static_cast<char>(c)));
    } else if (raster != nullptr) {
      // The box fills columns 1 to 6 of its cell, so neighbouring boxes stay apart; control
      // characters get one too.
      for (int i = 1; i <= 6; ++i) {
        raster->putPixel(pen + i, y, colour);
        raster->putPixel(pen + i, y + 7, colour);
        raster->putPixel(pen + 1, y + i, colour);
        raster->putPixel(pen + 6, y + i, colour);
      }
    }
    pen += 8;
  }
  return pen - x;
}

}  // namespace

int NameFont::draw(Raster& raster, int x, int y, std::string_view text, int colour) const {
  if (!real()) return drawBitmap(&raster, x, y, text, colour);
  const std::vector<Placed> placed = faces_->layout(codePoints(text));
  for (const Placed& p : placed) {
    // The closing entry, with face -2, matches neither test and draws nothing.
    if (p.face == -1) faces_->box(raster, x + static_cast<int>(p.x >> 6), y, colour);
    if (p.face >= 0) faces_->glyph(raster, p, x, y, colour);
  }
  // The width is rounded up: a single box at 11 pixels, 422/64, counts as 7.
  return static_cast<int>((placed.back().x + 63) >> 6);
}

int NameFont::width(std::string_view text) const {
  if (!real()) return drawBitmap(nullptr, 0, 0, text, 0);
  return static_cast<int>((faces_->layout(codePoints(text)).back().x + 63) >> 6);
}

}  // namespace zerath::classroom
