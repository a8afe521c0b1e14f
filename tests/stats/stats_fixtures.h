#pragma once
// Results-file texts shared by the tests of zerath-stats.
#include <string>

namespace zerath::stats::test_support {

// The example block of the results file: three estimates, CR LF line ends.
inline std::string exampleBlock(const std::string& date = "2026/3/9  9:4:7") {
  const char* lines[] = {
      "parameters: -s 1 -r 2.0 -v 50 -rp -50 50 -pt 3 -st 300",
      "----------+-----------+-----------",
      "simulated | estimated | rel. error",
      "----------+-----------+-----------",
      "   12.3   |   10.0    |   -19.0%",
      "    3.2   |    4.0    |    24.6%",
      "   41.9   |   35.0    |   -16.4%",
      "----------+-----------+-----------",
      "mean error        :  -3.6%",
      "mean squared error:  20.3%",
      "",
  };
  std::string text = "date      : " + date + "\r\n";
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// The same text with LF line ends only.
inline std::string withoutCarriageReturns(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace zerath::stats::test_support
