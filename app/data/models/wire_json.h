// The JSON form of wire models: snake_case keys, dates by date_to_json,
// absent values left out, everything else always written.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/domain/entities/date_time.h"

namespace app {

using WireJson = nlohmann::ordered_json;

// A reply body of the wrong shape: not a JSON object where one is needed, a
// member of another type, a required member missing or unreadable.
class WireFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `key` only when the value is present.
template <typename T>
void put_optional(WireJson& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}
inline void put_optional(WireJson& json, const char* key, const std::optional<DateTime>& value) {
  if (value) json[key] = date_to_json_text(*value);
}

// A value's plain text form: a text as it is, a number as its digits, none
// and null as "", anything else as JSON.
inline std::string json_text_form(const WireJson& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump(-1, ' ', false, WireJson::error_handler_t::replace);
}

// The member's text form; "" when it is missing.
inline std::string json_member_text(const WireJson& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? std::string() : json_text_form(*it);
}

}  // namespace app
