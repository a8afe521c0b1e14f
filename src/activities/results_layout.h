#pragma once
// The fixed lines and labels of a block of the results file.  The program
// writes blocks with them and zerath-stats reads blocks back by them, so
// the two cannot drift apart.
#include <string_view>

namespace zerath::results_layout {

constexpr std::string_view kLineEnd = "\r\n";

// "date      : Y/Mo/D  h:mi:s"
constexpr std::string_view kDateLabel = "date      : ";
constexpr std::string_view kDateSeparator = "/";
constexpr std::string_view kDateTimeGap = "  ";
constexpr std::string_view kTimeSeparator = ":";

// "parameters: -s speed -r ..."; the speed comes first.
constexpr std::string_view kParametersLabel = "parameters: ";
constexpr std::string_view kSpeedOption = "-s ";

// The table heading: rule, header, rule; the same rule closes the rows.
constexpr std::string_view kRule = "----------+-----------+-----------";
constexpr std::string_view kHeader = "simulated | estimated | rel. error";

// A row: lead, simulated, gap, estimated, gap, percent, sign.  A value
// wider than its field pushes the rest of the row to the right, so a
// reader finds the columns by their bar, not by position.
constexpr std::string_view kRowLead = "   ";
constexpr std::string_view kAfterSimulated = "   |   ";
constexpr std::string_view kAfterEstimated = "    |   ";
constexpr char kColumnBar = '|';
constexpr std::string_view kPercentSign = "%";

constexpr std::string_view kMeanLabel = "mean error        : ";
constexpr std::string_view kRmsLabel = "mean squared error: ";

// Field widths and decimals of the reals of a block.
struct FixedFormat {
  int width, decimals;
};
constexpr FixedFormat kRateFormat{4, 1};
constexpr FixedFormat kPercentFormat{5, 1};
constexpr FixedFormat kPopulationIndexFormat{3, 1};
constexpr FixedFormat kRadiantFormat{3, 0};
constexpr FixedFormat kTrainDurationFormat{1, 0};

}  // namespace zerath::results_layout
