// UnitsService: the service-wide units of measure.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class UnitsApiClient {
 public:
  virtual ~UnitsApiClient() = default;
};

}  // namespace app
