// Protocol timestamps to dates.
#pragma once

#include <google/protobuf/timestamp.pb.h>

#include <optional>

#include "app/domain/entities/date_time.h"

namespace app {

// 0 s and 0 ns (also an unset field) give none; otherwise the instant to the
// microsecond (nanoseconds divided by 1000, the rest dropped) as a local
// date. A value beyond the range of dates gives none.
std::optional<DateTime> ts_to_date(const google::protobuf::Timestamp& ts);

}  // namespace app
