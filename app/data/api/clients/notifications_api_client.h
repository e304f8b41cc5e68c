// NotificationsService: the inbox and broadcasts.
// Operations are added with the family (docs/data-layer.md).
#pragma once

#include "app/core/async/task.h"

namespace app {

class NotificationsApiClient {
 public:
  virtual ~NotificationsApiClient() = default;
};

}  // namespace app
