// The reply of a batch operation: rows changed and per-item errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/data/models/wire_json.h"

namespace app {

struct BatchResultDto {
  std::int64_t count = 0;
  std::vector<std::string> errors;

  // {"count", "errors"}, both always written.
  WireJson to_json() const;
  // "count" must be a number (truncated to an integer) and "errors" a list of
  // texts; anything else, or a body that is not an object, throws
  // WireFormatError.
  static BatchResultDto from_json(const WireJson& json);
  bool operator==(const BatchResultDto&) const = default;
};

}  // namespace app
