// Decimal text to double: the nearest double, halves to even, at the edges
// of the double's range too.  glibc's strtod (in the "C" locale, which the
// tests never leave) rounds correctly and serves as the reference.
#include "core/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace zerath {
namespace {

// The value of text by the reference, in the same grammar ("5." and ".5" work).
double reference(const std::string& digits, long exponent) {
  std::string text = digits + "e" + std::to_string(exponent);
  if (text[0] == '.') text.insert(text.begin(), '0');
  return std::strtod(text.c_str(), nullptr);
}

void expectSameBits(double a, double b, const std::string& what) {
  uint64_t ba = 0, bb = 0;
  std::memcpy(&ba, &a, sizeof a);
  std::memcpy(&bb, &b, sizeof b);
  EXPECT_EQ(ba, bb) << what << ": " << a << " vs " << b;
}

TEST(Decimal, EdgesOfRoundingAndRange) {
  struct Case {
    const char* digits;
    long exponent;
  };
  const Case cases[] = {
      {"0", 0},
      {".", 0},
      {"5.", 0},
      {".5", 0},
      {"2.5", 0},
      {"0.1", 0},
      {"100", -2},
      {"0.000", 7},
      {"9007199254740993", 0},                         // 2^53 + 1: a tie, to the even 2^53
      {"9007199254740995", 0},                         // a tie, to the even 2^53 + 4
      {"9007199254740993000000000000000000001", -21},  // just past the tie: up
      {"2.2250738585072011", -308},                    // the largest subnormal's neighbourhood
      {"4.9406564584124654", -324},                    // the smallest subnormal
      {"2.4703282292062327", -324},                    // just below half of it: 0
      {"2.4703282292062328", -324},                    // just above half of it: the smallest
      {"1.7976931348623157", 308},                     // the largest double
      {"3.0000000000000000000000000001", 0},
      {"0.30000000000000001665334536937734810635447502136230468749", 0},
      {"0.30000000000000001665334536937734810635447502136230468751", 0},
  };
  for (const Case& c : cases) {
    double value = -1;
    ASSERT_TRUE(decimalToDouble(c.digits, c.exponent, value)) << c.digits;
    expectSameBits(value, reference(c.digits, c.exponent),
                   std::string(c.digits) + "e" + std::to_string(c.exponent));
  }
}

TEST(Decimal, OverflowFailsUnderflowIsZeroBadTextFails) {
  double value = -1;
  EXPECT_FALSE(decimalToDouble("1.7976931348623159", 308, value));  // rounds past the largest
  EXPECT_FALSE(decimalToDouble("1", 100000000, value));
  EXPECT_FALSE(decimalToDouble("0.001", 312, value));
  ASSERT_TRUE(decimalToDouble("1", -100000000, value));
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(decimalToDouble("0.0000000001", 100000000 - 10, value));
  for (const char* bad : {"1.2.3", "1e5", "-1", "+1", " 1", "1,5", "inf"})
    EXPECT_FALSE(decimalToDouble(bad, 0, value)) << bad;
}

// Random digit strings with random point positions and exponents across the
// whole range, subnormals included.
TEST(Decimal, AgreesWithTheReferenceOnRandomText) {
  std::mt19937_64 random(20261222);
  for (int n = 0; n < 20000; ++n) {
    std::string digits;
    const int length = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + random() % 10);
    if (random() % 2) digits.insert(random() % (digits.size() + 1), 1, '.');
    const long exponent = static_cast<long>(random() % 680) - 350;
    double value = -1;
    const double expected = reference(digits, exponent);
    const bool converted = decimalToDouble(digits, exponent, value);
    if (std::isinf(expected)) {
      EXPECT_FALSE(converted) << digits << "e" << exponent;
      continue;
    }
    ASSERT_TRUE(converted) << digits << "e" << exponent;
    expectSameBits(value, expected, digits + "e" + std::to_string(exponent));
  }
}

}  // namespace
}  // namespace zerath
