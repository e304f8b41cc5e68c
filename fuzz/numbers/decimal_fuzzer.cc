// Exact decimals against a reference: Boost.Multiprecision's rationals over
// big integers. The input is two texts separated by a line feed. What parses
// has the reference's value, reads back from its own text unchanged, and
// sums, differences, products, comparisons and rounding agree with the
// reference.
#include <boost/multiprecision/cpp_int.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/utils/decimal/decimal.h"
#include "fuzz/fuzz_check.h"

namespace {

using boost::multiprecision::cpp_int;
using boost::multiprecision::cpp_rational;

cpp_int ten_to(long n) {
  return boost::multiprecision::pow(cpp_int(10), static_cast<unsigned>(n));
}

// [sign] digits [. digits] [e [sign] digits], surrounded by ASCII white
// space: the value of a text the decimal parser accepted.
cpp_rational reference_value(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  cpp_int digits = 0;
  long fraction = 0;
  bool point = false;
  for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    digits = digits * 10 + (text[i] - '0');
    if (point) ++fraction;
  }
  long exponent = 0;
  if (i < text.size()) {
    ++i;  // e or E
    bool exponent_negative = false;
    if (text[i] == '+' || text[i] == '-') exponent_negative = text[i++] == '-';
    for (; i < text.size(); ++i) exponent = exponent * 10 + (text[i] - '0');
    if (exponent_negative) exponent = -exponent;
  }
  const long shift = exponent - fraction;
  cpp_rational value =
      shift >= 0 ? cpp_rational(digits * ten_to(shift)) : cpp_rational(digits, ten_to(-shift));
  return negative ? cpp_rational(-value) : value;
}

// Rounded to `digits` fraction digits, half away from zero.
cpp_rational reference_fixed(const cpp_rational& value, int digits) {
  const cpp_int scale = ten_to(digits);
  const cpp_rational scaled = cpp_rational(boost::multiprecision::abs(value) * scale);
  const cpp_int whole = boost::multiprecision::numerator(scaled) / boost::multiprecision::denominator(scaled);
  const cpp_rational rest = scaled - cpp_rational(whole);
  const cpp_int rounded = rest * 2 >= 1 ? cpp_int(whole + 1) : whole;
  const cpp_rational magnitude(rounded, scale);
  return value < 0 ? cpp_rational(-magnitude) : magnitude;
}

cpp_rational parsed_value(const std::string& text) {
  const auto again = app::Decimal::parse(text);
  FUZZ_CHECK(again.has_value());
  return reference_value(text);
}

// One parsed value: its text reads back unchanged and keeps the value.
void check_one(const app::Decimal& d, const cpp_rational& value) {
  const std::string text = d.to_string();
  FUZZ_CHECK(text.find_first_not_of("-0123456789.") == std::string::npos);
  const auto again = app::Decimal::parse(text);
  FUZZ_CHECK(again && again->to_string() == text && *again == d);
  FUZZ_CHECK(parsed_value(text) == value);
  FUZZ_CHECK(d.sign() == (value > 0) - (value < 0));
  FUZZ_CHECK(reference_value(d.to_display()) == value);
  FUZZ_CHECK(d.is_integer() == (boost::multiprecision::denominator(value) == 1));
  for (const int digits : {0, 2, 3}) {
    const std::string fixed = d.to_fixed(digits);
    FUZZ_CHECK(reference_value(fixed) == reference_fixed(value, digits));
    const auto point = fixed.find('.');
    FUZZ_CHECK(digits == 0 ? point == std::string::npos : fixed.size() - point - 1 == std::size_t(digits));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto cut = input.find('\n');
  const std::string_view first = input.substr(0, cut);
  const std::string_view second = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  const auto a = app::Decimal::parse(first);
  if (!a) return 0;
  // Exponents near the limit make huge integers; the values stay exact but
  // the reference's work grows with them.
  const cpp_rational va = reference_value(first);
  check_one(*a, va);
  const auto b = app::Decimal::parse(second);
  if (!b) return 0;
  const cpp_rational vb = reference_value(second);
  check_one(*b, vb);

  // Results may be longer than the parser takes; the reference reads them.
  FUZZ_CHECK(reference_value((*a + *b).to_string()) == va + vb);
  FUZZ_CHECK(reference_value((*a - *b).to_string()) == va - vb);
  FUZZ_CHECK(reference_value((*a * *b).to_string()) == va * vb);
  FUZZ_CHECK((*a < *b) == (va < vb));
  FUZZ_CHECK((*a == *b) == (va == vb));
  return 0;
}
