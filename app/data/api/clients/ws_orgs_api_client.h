// WsOrgsService: the workspace's organisations.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class WsOrgsApiClient {
 public:
  virtual ~WsOrgsApiClient() = default;
};

}  // namespace app
