// UnitsRepositoryImpl: the service-wide units over "authorizedClient", with
// the account-token check before every call.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/units_repository.h"

namespace app {

// Implements UnitsRepository over two borrowed objects, the API client and the token manager; it
// has no other state, so both must outlive it and its unfinished tasks.
class UnitsRepositoryImpl final : public UnitsRepository {
 public:
  UnitsRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  // The limit comes before the page, and both are int, so a swap would compile unnoticed.
  Task<PaginatedUnits> list_units(int limit, int page, std::optional<std::string> search) override;
  Task<std::vector<std::int32_t>> list_unit_ids() override;
  Task<std::vector<Unit>> get_unit_batch(std::vector<std::int32_t> ids) override;
  Task<Unit> create_unit(std::string name, UnitData units) override;
  // Takes shared raw bytes, where create_unit takes a name and a UnitData.
  Task<std::string> create_units_json(SharedBytes data) override;
  Task<std::string> update_unit(std::int32_t id, std::string name, UnitData units) override;
  Task<std::string> delete_unit(std::int32_t id) override;
  Task<DeleteUnitBatchResult> delete_unit_batch(std::vector<std::int32_t> ids) override;

 private:
  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
