// Instants sent to the server as protocol Timestamps.
#pragma once

#include <google/protobuf/timestamp.pb.h>

#include <chrono>
#include <optional>

namespace app {

// No instant gives an empty Timestamp. Otherwise the instant to the
// microsecond: whole seconds rounded toward the past and a non-negative
// nanosecond part, so instants before 1970 stay exact too.
google::protobuf::Timestamp date_to_timestamp(std::optional<std::chrono::system_clock::time_point> instant);

}  // namespace app
