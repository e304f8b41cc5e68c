// CheckService: server health; no session needed.
#pragma once

#include "app/core/async/task.h"
#include "app/data/models/info_models.h"

namespace app {

class CheckApiClient {
 public:
  virtual ~CheckApiClient() = default;
  virtual Task<HealthResponseModel> health() = 0;
};

}  // namespace app
