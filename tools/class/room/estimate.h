#pragma once
// An estimate as a participant sends it.
#include <optional>
#include <string>
#include <string_view>

namespace zerath::classroom {

// The longest estimate text taken: the program's own field holds five
// characters; a phone may add a digit or blanks.
constexpr size_t kMaxEstimateText = 8;

// Blanks trimmed, a comma counts as the decimal point, then read as the
// program reads a typed estimate: digits with at most one point, at least 0
// and below 1000.  Nothing when it is not such a number.
std::optional<double> parseEstimate(std::string_view text);
// An estimate written back as a short text ("20", "12.5").
std::string estimateText(double value);

}  // namespace zerath::classroom
