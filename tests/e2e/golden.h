#pragma once
// Golden PNGs: a screen compared exactly with the expected picture under
// tests/e2e/golden/.  With ZERATH_UPDATE_GOLDEN=1 the expected picture is
// rewritten from the actual one instead; on a mismatch a difference image
// is written beside the actual one (ACTUAL.diff.png: differing pixels red,
// the rest the actual picture dimmed).
#include <filesystem>
#include <string>

namespace zerath::e2e {

void expectMatchesGolden(const std::filesystem::path& actual, const std::string& goldenName);

}  // namespace zerath::e2e
