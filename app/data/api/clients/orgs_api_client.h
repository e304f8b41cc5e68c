// OrgsService: the service-wide organisations.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class OrgsApiClient {
 public:
  virtual ~OrgsApiClient() = default;
};

}  // namespace app
