// CheckRepositoryImpl: server health over "baseClient"; no token.
#pragma once

#include "app/data/api/api_client.h"
#include "app/domain/repositories/check_repository.h"

namespace app {

class CheckRepositoryImpl final : public CheckRepository {
 public:
  explicit CheckRepositoryImpl(ApiClient& api) : api_(api) {}
  Task<HealthStatus> health() override;

 private:
  ApiClient& api_;
};

}  // namespace app
