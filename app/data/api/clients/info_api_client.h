// InfoService: the role tables; no session needed.
#pragma once

#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/info_models.h"

namespace app {

class InfoApiClient {
 public:
  virtual ~InfoApiClient() = default;
  virtual Task<std::vector<AclRoleModel>> get_acl_info() = 0;
  virtual Task<std::vector<AclRoleModel>> get_acl_ws_info() = 0;
};

}  // namespace app
