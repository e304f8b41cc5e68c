// RootService: the administrators' user accounts and their audit.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class RootApiClient {
 public:
  virtual ~RootApiClient() = default;
};

}  // namespace app
