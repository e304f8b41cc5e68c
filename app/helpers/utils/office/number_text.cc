/*
 * Converts doubles to text and decimal text back to doubles. double_to_text takes the shortest
 * scientific digits from the standard library and lays them out according to where the decimal
 * point falls; number_cell_text and format_decimal then trim what that layout adds. format_decimal
 * goes through parse_double_text first, so a text outside that grammar comes back as it was.
 */
#include "app/helpers/utils/office/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/helpers/utils/office/text_codec.h"

namespace app {

std::string double_to_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // The sign of a zero has to be read with signbit: the value < 0 test further down is false for
  // -0.0 and would drop the minus.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest round-trip digits in scientific form: d[.ddd]e[+-]xx.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  const int exp10 = std::atoi(std::string(sci.substr(e + 1)).c_str());

  // value = 0.digits x 10^n
  const int k = static_cast<int>(digits.size());
  // 1.5e-6 gives digits "15" and n = -5, written 0.0000015; 1.5e-7 gives n = -6 and falls through
  // to exponent form.
  const int n = exp10 + 1;
  std::string out = value < 0 ? "-" : "";
  // No digit lies right of the point: 1200 has digits "12" and n = 4, so two zeros are added
  // before ".0".
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += exp10 >= 0 ? '+' : '-';
    // Writing the exponent from the integer drops the zero padding of to_chars, so e-07 becomes
    // e-7.
    out += std::to_string(std::abs(exp10));
  }
  return out;
}

std::string number_cell_text(double value) {
  if (std::isfinite(value) && value == std::trunc(value)) {
    // 2^63 is exactly representable; everything below it converts exactly.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
      return std::to_string(static_cast<std::int64_t>(value));
    }
    std::string text = double_to_text(value);
    // Integral values outside the 64-bit range get here: 1e19 loses its ".0", while 1e+21 has no
    // such ending and stays.
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
  }
  return double_to_text(value);
}

std::optional<double> parse_double_text(std::string_view text) {
  std::string_view s = office_text::trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    // from_chars accepts no leading plus, so the sign is removed here and a minus is applied to
    // the result, which also turns "-0" into -0.0.
    s.remove_prefix(1);
  }
  if (s == "NaN") return std::nan("");
  if (s == "Infinity") return negative ? -HUGE_VAL : HUGE_VAL;

  // Grammar check first: from_chars alone would also take "inf", "nan" and
  // hexadecimal forms.
  std::size_t i = 0, digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." pass this check and
  // "." does not.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;

  double value = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value untouched here; overflow reads as infinity
    // and underflow as zero, as a decimal-to-double conversion rounds.
    std::size_t epos = s.find_first_of("eE");
    const bool tiny = epos != std::string_view::npos && s.substr(epos + 1).starts_with('-');
    value = tiny ? 0.0 : HUGE_VAL;
  } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string format_decimal(std::string_view text) {
  const auto value = parse_double_text(text);
  if (!value) return std::string(text);
  std::string shortest = double_to_text(*value);
  // NaN, Infinity and forms such as 1e+21 have no point and so no fraction to strip.
  if (shortest.find('.') == std::string::npos) return shortest;
  // Only a plain fraction loses its trailing zeros; stripping zeros off an
  // exponent ("1.5e-10") would change the number.
  if (shortest.find('e') != std::string::npos) return shortest;
  while (shortest.back() == '0') shortest.pop_back();
  // "5.0" has become "5." by now; the point itself stops the loop above from eating zeros of the
  // integer part.
  if (shortest.back() == '.') shortest.pop_back();
  return shortest;
}

}  // namespace app
