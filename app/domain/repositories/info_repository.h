// The service's and the workspaces' role tables.
#pragma once

#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/system_info.h"

namespace app {

class InfoRepository {
 public:
  virtual ~InfoRepository() = default;
  // The roles in the server's order.
  virtual Task<std::vector<AclRole>> get_acl_info() = 0;
  virtual Task<std::vector<AclRole>> get_acl_ws_info() = 0;
};

}  // namespace app
