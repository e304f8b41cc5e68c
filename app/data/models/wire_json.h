// The JSON form of wire models: snake_case keys, dates by date_to_json,
// absent values left out, everything else always written.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// A reply body read so that no number passes through binary floating
// point: a number with a fraction or an exponent, or a whole number too long
// for 64 bits, is kept as the text the server wrote ("1990.10" stays
// "1990.10"), held as a binary value of subtype kWireNumberTextSubtype; whole
// numbers that fit stay integers. A body that is not JSON is discarded
// (is_discarded()).
inline constexpr std::uint64_t kWireNumberTextSubtype = 0x4e;
WireJson parse_wire_json(std::string_view text);

// The source text of a number kept by parse_wire_json, else nothing.
std::optional<std::string> json_number_source(const WireJson& value);

// A value's plain text form: a text as it is, a number as its digits (as
// written, when kept by parse_wire_json), none and null as "", anything
// else as JSON.
inline std::string json_text_form(const WireJson& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  if (auto source = json_number_source(value)) return *source;
  return value.dump(-1, ' ', false, WireJson::error_handler_t::replace);
}

// The member's text form; "" when it is missing.
inline std::string json_member_text(const WireJson& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? std::string() : json_text_form(*it);
}

}  // namespace app
