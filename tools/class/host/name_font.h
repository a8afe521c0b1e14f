#pragma once
// Participants' names on the projector, in a real font: any script the
// font covers, right-to-left names in reading order, drawn in the
// program's grey levels at its resolution.  Without a font file the
// program's own bitmap font draws them, every character beyond ASCII a
// placeholder box.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/raster.h"

namespace zerath::classroom {

// Debian's fonts for names, best first: DejaVu Sans (Latin, Greek,
// Cyrillic, Hebrew, Arabic), then Noto faces for what it lacks.
std::vector<std::string> debianNameFonts();
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class NameFont {
 public:
  // The faces of `files` that open (the first is the main one, the others
  // fill in characters it lacks), at `pixels` to the em.  With none, the
  // bitmap font.
  explicit NameFont(const std::vector<std::string>& files, int pixels = 11);
  ~NameFont();
  NameFont(const NameFont&) = delete;
  NameFont& operator=(const NameFont&) = delete;

  // Whether a font file opened (false: the bitmap font draws).
  bool real() const;
  // Draws `text` (valid UTF-8) in colour `colour` with the top of its line
  // at y and its left at x; returns its width in pixels.  Ink lies within
  // the rows y .. y + lineHeight() - 1.
  int draw(Raster& raster, int x, int y, std::string_view text, int colour) const;
  int width(std::string_view text) const;
  int lineHeight() const;

 private:
  struct Faces;
  std::unique_ptr<Faces> faces_;
};

}  // namespace zerath::classroom
