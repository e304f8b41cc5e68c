// WsSupplyPlansService: supply plans and substitutions.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class WsSupplyPlansApiClient {
 public:
  virtual ~WsSupplyPlansApiClient() = default;
};

}  // namespace app
