// Reading integers from JSON replies.
#pragma once

#include <cstdint>
#include <optional>

#include "app/data/models/wire_json.h"

namespace app {

// A JSON number (also one kept as its source text by parse_wire_json)
// truncated toward zero; none for anything else and for numbers beyond the
// signed 64-bit range.
std::optional<std::int64_t> json_truncated_int(const WireJson& value);

// The member as json_truncated_int, or `fallback` when it is missing or not
// a number.
std::int64_t json_member_int(const WireJson& object, const char* key, std::int64_t fallback);

}  // namespace app
