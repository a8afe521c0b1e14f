/*
 * Turns a participant's typed estimate into a checked number, and a number back into short text.
 */
#include "class/room/estimate.h"

#include <cstdio>

#include "activities/dialogue.h"
#include "activities/prompt.h"

namespace zerath::classroom {

std::optional<double> parseEstimate(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Measured after trimming, so outer blanks do not count towards the limit.
  if (text.empty() || text.size() > kMaxEstimateText) return std::nullopt;
  std::string entry;
  for (char c : text) {
    if (c == ',') c = '.';
    // Signs and exponents stop here: "-5" and "1e2" give nothing, while "12,5" goes on as "12.5".
    if (c != '.' && (c < '0' || c > '9')) return std::nullopt;
    entry += c;
  }
  std::optional<double> value = convertEntry(entry, NumberKind::Decimal);
  if (!value || !isValidEstimate(*value)) return std::nullopt;
  return value;
}

std::string estimateText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace zerath::classroom
