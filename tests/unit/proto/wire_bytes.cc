/*
 * Converts between the byte notation of the test tables and raw byte strings. wire_bytes cuts the
 * notation at spaces and decodes token by token, stopping at the first bad one; wire_hex prints
 * bytes back as hex and does not restore quoted text.
 */
#include "tests/unit/proto/wire_bytes.h"

#include <gtest/gtest.h>

namespace test {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string wire_bytes(std::string_view notation) {
  std::string out;
  size_t pos = 0;
  while (pos < notation.size()) {
    if (notation[pos] == ' ') {
      ++pos;
      continue;
    }
    size_t end = notation.find(' ', pos);
    if (end == std::string_view::npos) end = notation.size();
    std::string_view token = notation.substr(pos, end - pos);
    pos = end;
    // Needs two quotes, so a lone ' falls through to the hex check and is reported.
    if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') {
      out.append(token.substr(1, token.size() - 2));
      continue;
    }
    int hi = token.size() == 2 ? hex_digit(token[0]) : -1;
    int lo = token.size() == 2 ? hex_digit(token[1]) : -1;
    if (hi < 0 || lo < 0) {
      ADD_FAILURE() << "bad golden token '" << token << "' in: " << notation;
      return out;
    }
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

std::string wire_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // unsigned keeps c >> 4 within 0 to 15 for bytes from 80 up.
  for (unsigned char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 0x0F]);
  }
  return out;
}

}  // namespace test
