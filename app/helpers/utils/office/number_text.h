// How numbers become text across the application: the shortest decimal that
// reads back as the same double, written the way the server-facing texts and
// spreadsheet previews expect ("5.0", "0.1", "1e+21", "1.5e-7").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// Shortest round-trip text of `value`. Integral values keep one fractional
// zero ("5.0"); magnitudes from 1e21 up and below 1e-6 use exponent form
// ("1e+21", "1.5e-7"); otherwise plain digits. Non-finite values are "NaN",
// "Infinity" and "-Infinity"; negative zero is "-0.0".
std::string double_to_text(double value);

// A spreadsheet number as a cell shows it: integral values without a
// fraction ("12", "-3"; exact within the signed 64-bit range), everything
// else as double_to_text.
std::string number_cell_text(double value);

// Reads a decimal text as a double: optional surrounding white space, an
// optional sign, then digits with an optional fraction and exponent, or
// "NaN" / "Infinity". Anything else gives no value.
std::optional<double> parse_double_text(std::string_view text);

// Display form of a decimal quantity text: the shortest round-trip form
// without trailing fractional zeros ("5.000" -> "5", "12.50" -> "12.5").
// Texts that are not numbers come back unchanged; exponent forms keep their
// exponent intact ("1.5e-10" stays "1.5e-10").
std::string format_decimal(std::string_view text);

}  // namespace app
