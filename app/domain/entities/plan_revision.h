// One dated revision of a tariff plan's terms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/domain/entities/date_time.h"

namespace app {

struct PlanRevision {
  std::string id;
  std::string price;  // decimal text
  // The epoch, as a local date, when the server gave no readable time.
  DateTime effective_at;
  std::optional<std::int64_t> period_days;
  std::optional<std::int64_t> max_members;
  std::optional<DateTime> created_at;
  bool operator==(const PlanRevision&) const = default;
};

}  // namespace app
