// The stored theme settings ("theme_customizer": {"theme": mode name}) and
// the small JSON reader they are decoded with.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

enum class ThemeMode { system, light, dark };

std::string_view theme_mode_name(ThemeMode mode);

// Decodes a JSON text; a text that is not JSON leaves both views empty.
class JSONDecoder {
 public:
  explicit JSONDecoder(std::string_view text);

  const std::optional<nlohmann::ordered_json>& json_object() const { return object_; }
  const std::optional<nlohmann::ordered_json>& json_list() const { return list_; }
  bool valid() const { return valid_; }

  // Nothing when the object lacks the key, else validate_string of its value.
  std::optional<std::string> get_string_or_null(const std::string& key) const;
  // Nothing for JSON null and for a text that is "null" in any letter case;
  // else the value's text (a JSON text as is, any other value as JSON).
  static std::optional<std::string> validate_string(const nlohmann::ordered_json& value);

  template <typename E>
  std::optional<E> get_enum_or_null(const std::string& key,
                                    const std::vector<std::pair<std::string_view, E>>& values) const {
    auto text = get_string_or_null(key);
    if (!text) return std::nullopt;
    for (const auto& [name, value] : values) {
      if (name == *text) return value;
    }
    return std::nullopt;
  }

 private:
  bool valid_ = false;
  std::optional<nlohmann::ordered_json> object_;
  std::optional<nlohmann::ordered_json> list_;
};

// The theme mode of a stored settings text. Absent, blank, null or unknown
// names give light; a text that is not JSON is logged and gives light too.
ThemeMode theme_mode_from_settings(const std::optional<std::string>& text);
// The stored text for a mode: {"theme":"dark"}.
std::string theme_settings_text(ThemeMode mode);

}  // namespace app
