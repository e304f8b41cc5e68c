// Support log text with the entry time stamps replaced, so tests can compare
// whole entries.
#pragma once

#include <string>

namespace test {

// "REQ 13.12.2026 19:43:09.123456000" becomes "REQ <time>"; likewise RES,
// ERR and MSG header lines.
inline std::string without_times(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    for (const char* tag : {"REQ ", "RES ", "ERR ", "MSG "}) {
      if (line.rfind(tag, 0) == 0 && line.size() == 4 + 29) line = std::string(tag) + "<time>";
    }
    out += line;
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace test
