#pragma once
// The projector's screens against golden pictures (tests/e2e/golden/, see
// tests/e2e/README.md; ZERATH_UPDATE_GOLDEN=1 rewrites them), drawn with
// Debian's DejaVu Sans so that they are the same wherever the tests run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "class/host/name_font.h"
#include "e2e/golden.h"
#include "platform/png/png_writer.h"

namespace zerath::classroom::test_support {

inline const NameFont& dejaVu() {
  static const NameFont font({kDejaVuSans});
  return font;
}

// Fails, never skips, without the font: CI installs it (scripts/setup.sh).
inline void requireDejaVu() {
  ASSERT_TRUE(std::filesystem::exists(kDejaVuSans))
      << kDejaVuSans << " is missing: install fonts-dejavu-core (scripts/setup.sh)";
  ASSERT_TRUE(dejaVu().real()) << kDejaVuSans << " does not open";
}

inline void expectGolden(const Raster& raster, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path("class-out") / std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::filesystem::path shot = dir / name;
  std::string why;
  ASSERT_TRUE(writeRasterPng(shot.string(), raster, why)) << why;
  e2e::expectMatchesGolden(shot, name);
}

}  // namespace zerath::classroom::test_support
