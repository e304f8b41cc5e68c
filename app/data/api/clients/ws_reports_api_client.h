// WsReportsService: the workspace reports.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class WsReportsApiClient {
 public:
  virtual ~WsReportsApiClient() = default;
};

}  // namespace app
