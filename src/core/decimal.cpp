#include "core/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zerath {

namespace {

// Past these powers of ten every value overflows a double, or rounds to 0
// (the largest double is below 1.8e308, the smallest subnormal 4.9e-324).
constexpr long kOverflowMagnitude = 310;
constexpr long kUnderflowMagnitude = -330;
// The significand of a double and the exponent of its smallest bit.
constexpr int kMantissaBits = 53;
constexpr int kMinBitExponent = -1074;

// A non-negative integer of any size, little-endian 32-bit limbs.
class BigUint {
 public:
  explicit BigUint(uint32_t v = 0) {
    if (v) limbs_.push_back(v);
  }

  void mulAdd(uint32_t factor, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t& limb : limbs_) {
      const uint64_t t = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) limbs_.push_back(static_cast<uint32_t>(carry));
  }

  void shiftLeft(int bits) {
    if (limbs_.empty() || bits <= 0) return;
    const size_t words = static_cast<size_t>(bits / 32);
    const int rest = bits % 32;
    limbs_.insert(limbs_.begin(), words, 0);
    if (rest == 0) return;
    uint32_t carry = 0;
    for (size_t i = words; i < limbs_.size(); ++i) {
      const uint32_t limb = limbs_[i];
      limbs_[i] = (limb << rest) | carry;
      carry = limb >> (32 - rest);
    }
    if (carry) limbs_.push_back(carry);
  }

  void shiftRightOne() {
    for (size_t i = 0; i < limbs_.size(); ++i) {
      const uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0;
      limbs_[i] = (limbs_[i] >> 1) | high;
    }
    trim();
  }

  // Subtracts other, which must not be larger.
  void subtract(const BigUint& other) {
    int64_t borrow = 0;
    for (size_t i = 0; i < limbs_.size(); ++i) {
      int64_t t = int64_t{limbs_[i]} - borrow - (i < other.limbs_.size() ? other.limbs_[i] : 0);
      borrow = t < 0;
      limbs_[i] = static_cast<uint32_t>(t + (borrow << 32));
    }
    trim();
  }

  int compare(const BigUint& other) const {
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() < other.limbs_.size() ? -1 : 1;
    for (size_t i = limbs_.size(); i-- > 0;)
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
    return 0;
  }

  int bitLength() const {
    if (limbs_.empty()) return 0;
    int bits = static_cast<int>(limbs_.size() - 1) * 32;
    for (uint32_t top = limbs_.back(); top; top >>= 1) ++bits;
    return bits;
  }

  bool isZero() const { return limbs_.empty(); }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<uint32_t> limbs_;
};

BigUint powerOfTen(long n) {
  BigUint p(1);
  for (long i = 0; i < n; ++i) p.mulAdd(10, 0);
  return p;
}

// floor(num / den) for a quotient below 2^64; num keeps the remainder.
uint64_t divide(BigUint& num, BigUint den, int quotientBits) {
  den.shiftLeft(quotientBits - 1);
  uint64_t q = 0;
  for (int bit = quotientBits - 1; bit >= 0; --bit) {
    if (num.compare(den) >= 0) {
      num.subtract(den);
      q |= uint64_t{1} << bit;
    }
    den.shiftRightOne();
  }
  return q;
}

// The double nearest to num / den (both non-zero).
double nearestDouble(BigUint num, BigUint den) {
  // Scale so that the quotient has 54 or 55 bits: the significand and at
  // least one bit below it.
  int e = num.bitLength() - den.bitLength() - (kMantissaBits + 1);
  if (e < 0)
    num.shiftLeft(-e);
  else
    den.shiftLeft(e);
  uint64_t q = divide(num, den, kMantissaBits + 3);
  bool sticky = !num.isZero();
  while (q >> (kMantissaBits + 1)) {
    sticky |= (q & 1) != 0;
    q >>= 1;
    ++e;
  }
  // value = (q + rest) x 2^e with q of 54 bits; drop the bits below the
  // double's last one, more of them in the subnormal range.
  const int drop = std::max(1, kMinBitExponent - e);
  if (drop > kMantissaBits + 1) return 0.0;  // below half the smallest subnormal
  uint64_t m = q >> drop;
  const uint64_t rest = q & ((uint64_t{1} << drop) - 1);
  const uint64_t half = uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (sticky || (m & 1)))) ++m;
  return std::ldexp(static_cast<double>(m), e + drop);
}

}  // namespace

bool decimalToDouble(std::string_view digits, long exponent10, double& value) {
  BigUint mantissa;
  long scale = exponent10;  // the power of ten of the mantissa's last digit
  long leading = 0;         // digits from the first significant one to the point
  bool point = false, significant = false;
  for (const char c : digits) {
    if (c == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (c != '0') significant = true;
    mantissa.mulAdd(10, static_cast<uint32_t>(c - '0'));  // leading zeros leave it 0
    if (point) --scale;
    // Digits of the integer part from the first significant one on, less
    // the zeros of the fraction before it.
    if (significant && !point) ++leading;
    if (!significant && point) --leading;
  }
  if (!significant) {
    value = 0.0;
    return true;
  }
  // leading + exponent10 - 1 is the power of ten of the leading digit.
  const long magnitude = leading + exponent10;
  if (magnitude > kOverflowMagnitude) return false;
  if (magnitude < kUnderflowMagnitude) {
    value = 0.0;
    return true;
  }
  BigUint den(1);
  if (scale >= 0)
    for (long i = 0; i < scale; ++i) mantissa.mulAdd(10, 0);
  else
    den = powerOfTen(-scale);
  value = nearestDouble(mantissa, den);
  return std::isfinite(value);
}

}  // namespace zerath
