// Exact decimal numbers for quantities and money. The wire carries them as
// decimal texts; Decimal reads such a text into an unscaled integer and a
// count of fraction digits, so sums, differences, products and comparisons
// are exact ("0.1" + "0.2" is "0.3") and nothing passes through binary
// floating point.
//
// The parser takes an optional sign, digits with at most one "." and an
// optional exponent ("2.5e-7"), with surrounding white space. It refuses
// everything else: empty texts, a decimal comma, NaN, infinities, hex,
// digit group separators, exponents beyond kMaxExponent, and texts or
// values whose plain text (to_string) is over 1024 characters, so every
// value parsed reads back from its own text.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class Decimal {
 public:
  // Exponents (and so fraction digits) are bounded so that a hostile text
  // such as "1e999999999" cannot ask for gigabytes of digits.
  static constexpr int kMaxExponent = 4096;

  Decimal() = default;
  explicit Decimal(long long value) : units_(value) {}

  static std::optional<Decimal> parse(std::string_view text);
  // The parsed value, or zero when the text does not parse.
  static Decimal parse_or_zero(std::string_view text);

  // Plain decimal text keeping the fraction digits the value carries
  // ("2.500" + "1" is "3.500"); never an exponent.
  std::string to_string() const;
  // For display: no trailing fraction zeros and no trailing point ("5.000"
  // is "5", "-0" is "0"); non-zero values below 1e-6 in exponent form
  // ("1e-7", "2.5e-7").
  std::string to_display() const;
  // For a field the user edits: like to_display, but always in plain digits
  // ("1e-7" is "0.0000001"), since a field's filter keeps digits and the
  // point only.
  std::string to_plain_display() const;
  // Plain text with exactly `digits` fraction digits (none: no point),
  // rounded half away from zero: 24 with 3 gives "24.000", 1.005 with 2
  // gives "1.01".
  std::string to_fixed(int digits) const;

  // The value divided by `divisor` (not zero), rounded half away from zero
  // to exactly `digits` fraction digits: 200 / 3 to 2 digits is 66.67.
  Decimal divided(unsigned long long divisor, int digits) const;
  // The whole part (truncated toward zero); none outside the 64-bit range.
  std::optional<long long> truncated_int64() const;

  bool is_zero() const { return units_.is_zero(); }
  bool is_integer() const;
  int sign() const { return units_.sign(); }
  // Fraction digits kept.
  int scale() const { return scale_; }

  Decimal operator-() const;
  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  Decimal operator*(const Decimal& other) const;
  Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
  Decimal& operator-=(const Decimal& other) { return *this = *this - other; }

  // By value: 2.50 equals 2.5.
  bool operator==(const Decimal& other) const { return compare(other) == 0; }
  std::strong_ordering operator<=>(const Decimal& other) const;

 private:
  using Int = boost::multiprecision::cpp_int;
  Decimal(Int units, int scale) : units_(std::move(units)), scale_(scale) {}
  int compare(const Decimal& other) const;
  // The same value with `scale` fraction digits (scale >= scale_).
  Int units_at(int scale) const;
  // Without trailing fraction zeros.
  Decimal normalized() const;

  Int units_;      // the value times 10^scale_
  int scale_ = 0;  // fraction digits, never negative
};

}  // namespace app
