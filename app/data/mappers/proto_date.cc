/*
 * Converts protocol timestamps to local dates, giving none for the zero timestamp and for values
 * out of range.
 */
#include "app/data/mappers/proto_date.h"

namespace app {

std::optional<DateTime> ts_to_date(const google::protobuf::Timestamp& ts) {
  if (ts.seconds() == 0 && ts.nanos() == 0) return std::nullopt;
  std::int64_t micros = 0;
  // Overflow is caught before the range is compared. For example, 1 s and 1500 ns give 1000001
  // microseconds.
  if (__builtin_mul_overflow(ts.seconds(), std::int64_t{1'000'000}, &micros) ||
      __builtin_add_overflow(micros, std::int64_t{ts.nanos() / 1000}, &micros) || micros > kMaxDateMicros ||
      micros < -kMaxDateMicros) {
    return std::nullopt;
  }
  return DateTime::local(micros);
}

}  // namespace app
