/*
 * Computes with a big integer and a count of fraction digits. Parsing brings a text into that
 * form; sums and comparisons first raise both sides to the larger scale with units_at, and
 * products add the scales. Digits are rounded away only in to_fixed and divided, while
 * normalized() drops trailing zeros for the display texts and the integer test.
 */
#include "app/utils/decimal/decimal.h"

#include <algorithm>
#include <limits>

#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

using Int = boost::multiprecision::cpp_int;

// Longer texts are no quantity; refusing them bounds the work of a parse.
constexpr std::size_t kMaxTextLength = 1024;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

Int power_of_ten(int exponent) {
  Int result = 1;
  for (int i = 0; i < exponent; ++i) result *= 10;
  return result;
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view raw) {
  const std::string text = trim_ascii(raw);
  if (text.empty() || text.size() > kMaxTextLength) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  std::string digits;
  int fraction_digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      digits.push_back(c);
      if (point) ++fraction_digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "+" do
  // not.
  if (digits.empty()) return std::nullopt;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    if (i >= text.size()) return std::nullopt;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      // Tested after each digit, so exponent stays below 40970 and cannot overflow however many
      // digits follow.
      if (exponent > kMaxExponent) return std::nullopt;
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;

  // A leading zero would make the big integer read the digits as octal.
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  // For all zeros the search finds nothing and the minimum keeps the last digit: "000" becomes
  // "0", "007" becomes "7".
  const std::string significant = digits.substr(first);
  // "2.5e-7" has digits 25 and scale 1 + 7 = 8; "1.5e3" has digits 15 and scale 1 - 3 = -2, which
  // is multiplied out to 1500 below.
  long scale = fraction_digits - exponent;
  // The value's own text (to_string) must read back, so it may not be
  // longer than a text the parser takes.
  const long whole_digits = static_cast<long>(significant.size()) + std::max(0L, -scale);
  // Sign, digits and point are counted before any power of ten is built, so a refused value costs
  // little. "-0.05" has one significant digit and scale 2: 1 + max(1, 3) + 1 = 5.
  const long plain_length = (negative && significant != "0" ? 1 : 0) +
                            (scale > 0 ? std::max(whole_digits, scale + 1) + 1 : whole_digits);
  if (plain_length > static_cast<long>(kMaxTextLength)) return std::nullopt;
  Int units(significant);
  if (negative) units = -units;
  if (scale < 0) {
    units *= power_of_ten(static_cast<int>(-scale));
    scale = 0;
  }
  return Decimal(std::move(units), static_cast<int>(scale));
}

Decimal Decimal::parse_or_zero(std::string_view text) {
  return parse(text).value_or(Decimal());
}

Decimal::Int Decimal::units_at(int scale) const {
  // A scale below scale_ would not shrink the value: power_of_ten gives 1 for a negative exponent,
  // so callers pass the larger scale.
  return units_ * power_of_ten(scale - scale_);
}

int Decimal::compare(const Decimal& other) const {
  const int scale = std::max(scale_, other.scale_);
  const Int a = units_at(scale);
  const Int b = other.units_at(scale);
  return a < b ? -1 : (a > b ? 1 : 0);
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
  const int c = compare(other);
  return c < 0 ? std::strong_ordering::less
               : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

Decimal Decimal::operator-() const {
  return Decimal(-units_, scale_);
}

Decimal Decimal::operator+(const Decimal& other) const {
  const int scale = std::max(scale_, other.scale_);
  return Decimal(units_at(scale) + other.units_at(scale), scale);
}

Decimal Decimal::operator-(const Decimal& other) const {
  return *this + (-other);
}

Decimal Decimal::operator*(const Decimal& other) const {
  // 1.5 * 0.25 is 15 * 25 = 375 with scale 1 + 2 = 3, which is 0.375.
  return Decimal(units_ * other.units_, scale_ + other.scale_);
}

bool Decimal::is_integer() const {
  return normalized().scale_ == 0;
}

Decimal Decimal::normalized() const {
  Int units = units_;
  int scale = scale_;
  // Stops at scale 0, so zeros of the whole part stay: 1500 with scale 3 becomes 15 with scale 1,
  // but 100 with scale 0 is kept.
  while (scale > 0 && units % 10 == 0) {
    units /= 10;
    --scale;
  }
  if (units.is_zero()) scale = 0;
  return Decimal(std::move(units), scale);
}

std::string Decimal::to_string() const {
  std::string digits = Int(boost::multiprecision::abs(units_)).str();
  if (scale_ > 0) {
    if (digits.size() <= static_cast<std::size_t>(scale_)) {
      // Pads until one digit stands before the point: 5 with scale 3 gets 3 + 1 - 1 = 3 zeros,
      // "0005", and then reads "0.005".
      digits.insert(0, static_cast<std::size_t>(scale_) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(scale_), 1, '.');
  }
  return units_.sign() < 0 ? "-" + digits : digits;
}

std::string Decimal::to_fixed(int digits) const {
  digits = std::max(0, digits);
  if (digits >= scale_) return Decimal(units_at(digits), digits).to_string();
  const Int divisor = power_of_ten(scale_ - digits);
  const Int magnitude = boost::multiprecision::abs(units_);
  Int rounded = magnitude / divisor;
  // Rounding the magnitude sends halves away from zero for both signs. 1.005 to 2 digits: 1005 /
  // 10 is 100, remainder 5, and 5 * 2 reaches 10, so 101 gives "1.01".
  if ((magnitude % divisor) * 2 >= divisor) rounded += 1;
  return Decimal(units_.sign() < 0 && !rounded.is_zero() ? Int(-rounded) : rounded, digits).to_string();
}

Decimal Decimal::divided(unsigned long long divisor, int digits) const {
  digits = std::max(0, digits);
  // Both powers of ten go in before the one division, so rounding happens once. 200 / 3 to 2
  // digits: 20000 / 3 is 6666, remainder 2, and 4 >= 3 makes it 6667, or 66.67.
  const Int numerator = boost::multiprecision::abs(units_) * power_of_ten(digits);
  const Int denominator = power_of_ten(scale_) * Int(divisor);
  Int rounded = numerator / denominator;
  if ((numerator % denominator) * 2 >= denominator) rounded += 1;
  return Decimal(units_.sign() < 0 ? Int(-rounded) : rounded, digits);
}

std::optional<long long> Decimal::truncated_int64() const {
  // Big integer division drops the remainder, so -2.7 gives -2; the range is tested before
  // narrowing.
  const Int whole = units_ / power_of_ten(scale_);
  if (whole > std::numeric_limits<long long>::max() || whole < std::numeric_limits<long long>::min())
    return std::nullopt;
  return static_cast<long long>(whole);
}

std::string Decimal::to_plain_display() const {
  const Decimal n = normalized();
  if (n.is_zero()) return "0";
  return n.to_string();
}

std::string Decimal::to_display() const {
  const Decimal n = normalized();
  if (n.is_zero()) return "0";
  const std::string digits = Int(boost::multiprecision::abs(n.units_)).str();
  // The value is digits × 10^-scale; its leading digit stands at 10^exponent.
  const long exponent = static_cast<long>(digits.size()) - 1 - n.scale_;
  // 0.0000025 is 25 with scale 7, exponent 2 - 1 - 7 = -6, and stays plain; 0.00000025 has
  // exponent -7 and becomes "2.5e-7".
  if (exponent >= -6) return n.to_string();
  std::string mantissa = digits.substr(0, 1);
  if (digits.size() > 1) mantissa += "." + digits.substr(1);
  return (n.sign() < 0 ? "-" : "") + mantissa + "e" + std::to_string(exponent);
}

}  // namespace app
