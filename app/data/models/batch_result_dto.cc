/*
 * Writes a batch result as JSON and reads it back strictly. Reading checks the shape of the whole
 * body first, then converts the count by the way its number is held, then the errors. The first
 * mismatch throws, so a caller never gets a half-filled result.
 */
#include "app/data/models/batch_result_dto.h"

#include <cmath>

#include "app/data/mappers/json_numbers.h"

namespace app {

WireJson BatchResultDto::to_json() const {
  return {{"count", count}, {"errors", errors}};
}

BatchResultDto BatchResultDto::from_json(const WireJson& json) {
  if (!json.is_object()) throw WireFormatError("batch result: the reply is not a JSON object");
  const auto count = json.find("count");
  if (count == json.end() || !(count->is_number() || json_number_source(*count)))
    throw WireFormatError("batch result: \"count\" is not a number");
  const auto errors = json.find("errors");
  if (errors == json.end() || !errors->is_array())
    throw WireFormatError("batch result: \"errors\" is not a list");
  BatchResultDto dto;
  if (!count->is_number()) {
    const auto whole = json_truncated_int(*count);
    if (!whole) throw WireFormatError("batch result: \"count\" is out of range");
    dto.count = *whole;
  } else if (count->is_number_float()) {
    // Truncation goes towards zero: 3.7 gives 3 and -3.7 gives -3. The limit lies just under the
    // largest int64 value, about 9.22e18, so the cast below stays defined; NaN and infinity are
    // refused too.
    const double v = std::trunc(count->get<double>());
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
      throw WireFormatError("batch result: \"count\" is out of range");
    dto.count = static_cast<std::int64_t>(v);
  } else if (count->is_number_unsigned()) {
    const auto v = count->get<std::uint64_t>();
    // A larger value would turn negative in the signed count.
    if (v > static_cast<std::uint64_t>(INT64_MAX))
      throw WireFormatError("batch result: \"count\" is out of range");
    dto.count = static_cast<std::int64_t>(v);
  } else {
    dto.count = count->get<std::int64_t>();
  }
  for (const auto& e : *errors) {
    if (!e.is_string()) throw WireFormatError("batch result: an error is not a text");
    dto.errors.push_back(e.get<std::string>());
  }
  return dto;
}

}  // namespace app
