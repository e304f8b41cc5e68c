/*
 * Splits an optional clock instant into the seconds and nanos of a Timestamp.
 */
#include "app/data/api/proto_time.h"

namespace app {

google::protobuf::Timestamp date_to_timestamp(std::optional<std::chrono::system_clock::time_point> instant) {
  google::protobuf::Timestamp ts;
  if (!instant) return ts;
  const long long micros =
      std::chrono::duration_cast<std::chrono::microseconds>(instant->time_since_epoch()).count();
  long long seconds = micros / 1'000'000;
  long long rest = micros % 1'000'000;
  // Division truncates toward zero: -1 microsecond gives 0 and -1, corrected to second -1 with
  // 999,999,000 nanos.
  if (rest < 0) {
    rest += 1'000'000;
    --seconds;
  }
  ts.set_seconds(seconds);
  ts.set_nanos(static_cast<int>(rest * 1000));
  return ts;
}

}  // namespace app
