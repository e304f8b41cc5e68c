// Server health.
#pragma once

#include "app/core/async/task.h"
#include "app/domain/entities/system_info.h"

namespace app {

// Abstract health query: one call without arguments, its status delivered through a Task.
class CheckRepository {
 public:
  virtual ~CheckRepository() = default;
  virtual Task<HealthStatus> health() = 0;
};

}  // namespace app
