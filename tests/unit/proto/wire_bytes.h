#pragma once

#include <string>
#include <string_view>

namespace test {

// Golden wire bytes as written in the tables: hexadecimal bytes separated by
// spaces, with 'text' standing for the bytes of that text (no spaces inside),
// so "0A 01 'u'" is the three bytes 0A 01 75. A malformed token fails the test
// that uses it.
std::string wire_bytes(std::string_view notation);

// The same bytes as upper-case hexadecimal separated by spaces, for readable
// failure messages.
std::string wire_hex(std::string_view bytes);

}  // namespace test
