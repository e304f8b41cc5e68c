#include <google/protobuf/duration.pb.h>
#include <google/protobuf/timestamp.pb.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "app/data/api/proto_json.h"

namespace {

google::protobuf::Duration duration(std::int64_t seconds, std::int32_t nanos) {
  google::protobuf::Duration d;
  d.set_seconds(seconds);
  d.set_nanos(nanos);
  return d;
}

// The most negative seconds and nanoseconds (a fuzz run's input) have no
// positive counterpart in their types; their text is still exact.
TEST(ProtoLogJson, DurationsAtTheLimitsOfTheirFields) {
  constexpr auto kMinSeconds = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMinNanos = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(app::proto_to_log_json(duration(kMinSeconds, -1)), "-9223372036854775808.000000001s");
  EXPECT_EQ(app::proto_to_log_json(duration(kMinSeconds, kMinNanos)), "-9223372036854775808.2147483648s");
  EXPECT_EQ(app::proto_to_log_json(duration(-5, -500'000'000)), "-5.500s");
  EXPECT_EQ(app::proto_to_log_json(duration(std::numeric_limits<std::int64_t>::max(), 1'000)),
            "9223372036854775807.000001s");
}

}  // namespace
