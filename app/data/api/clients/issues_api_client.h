// IssuesService: support issues.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class IssuesApiClient {
 public:
  virtual ~IssuesApiClient() = default;
};

}  // namespace app
