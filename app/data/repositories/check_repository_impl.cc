/*
 * Asks the client for server health and maps the wire model to the domain type.
 */
#include "app/data/repositories/check_repository_impl.h"

#include "app/data/mappers/account_mappers.h"

namespace app {

Task<HealthStatus> CheckRepositoryImpl::health() {
  auto call = api_.health();
  const HealthResponseModel model = co_await std::move(call);
  co_return to_domain(model);
}

}  // namespace app
