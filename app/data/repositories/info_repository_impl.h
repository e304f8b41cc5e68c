// InfoRepositoryImpl: the role tables over "baseClient"; no token.
#pragma once

#include "app/data/api/api_client.h"
#include "app/domain/repositories/info_repository.h"

namespace app {

class InfoRepositoryImpl final : public InfoRepository {
 public:
  explicit InfoRepositoryImpl(ApiClient& api) : api_(api) {}
  Task<std::vector<AclRole>> get_acl_info() override;
  Task<std::vector<AclRole>> get_acl_ws_info() override;

 private:
  ApiClient& api_;
};

}  // namespace app
