// A server text that stands for "none" when it is empty.
#pragma once

#include <optional>
#include <string>

namespace app {

inline std::optional<std::string> non_empty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace app
