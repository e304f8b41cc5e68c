/*
 * Reads JSON numbers as 64-bit integers, dropping any fraction and giving none, or the caller's
 * fallback, when the value does not fit.
 */
#include "app/data/mappers/json_numbers.h"

#include <cmath>

#include "app/utils/decimal/decimal.h"

namespace app {

std::optional<std::int64_t> json_truncated_int(const WireJson& value) {
  // Tested first because is_number_integer also holds for unsigned values; 9223372036854775808,
  // one past INT64_MAX, gives none instead of wrapping.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  // Where the number's source text is available, Decimal truncates it without the rounding of a
  // double.
  if (const auto source = json_number_source(value)) {
    const auto number = Decimal::parse(*source);
    if (!number) return std::nullopt;
    const auto whole = number->truncated_int64();
    if (!whole) return std::nullopt;
    return static_cast<std::int64_t>(*whole);
  }
  if (value.is_number_float()) {
    const double v = std::trunc(value.get<double>());
    // The bounds lie just inside the int64 range (about 9.22e18), so the cast below cannot
    // overflow; -2.7 gives -2.
    if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  return std::nullopt;
}

std::int64_t json_member_int(const WireJson& object, const char* key, std::int64_t fallback) {
  const auto it = object.find(key);
  if (it == object.end()) return fallback;
  // The fallback also covers a member that is present but unusable.
  return json_truncated_int(*it).value_or(fallback);
}

}  // namespace app
