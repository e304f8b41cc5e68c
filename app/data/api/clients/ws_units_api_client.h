// WsUnitsService: the workspace's units of measure.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class WsUnitsApiClient {
 public:
  virtual ~WsUnitsApiClient() = default;
};

}  // namespace app
