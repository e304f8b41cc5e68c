// WsUnitsRepositoryImpl: the workspace's units over "authorizedClient", with
// the workspace-token check before every call.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/ws_units_repository.h"

namespace app {

// Exposes workspace units to callers as domain types, with 32-bit integer ids where the
// neighbouring repositories use strings. It is built on a WsTokenManager instead of an
// AuthTokenManager, so the check made before a call depends on a different token holder.
class WsUnitsRepositoryImpl final : public WsUnitsRepository {
 public:
  WsUnitsRepositoryImpl(ApiClient& api, WsTokenManager& tokens) : api_(api), tokens_(tokens) {}

  Task<PaginatedWsUnits> list_ws_units(int limit, int page, std::optional<std::string> search) override;
  Task<std::vector<std::int32_t>> list_ws_unit_ids() override;
  Task<std::vector<WsUnit>> get_ws_unit_batch(std::vector<std::int32_t> ids) override;
  Task<std::string> create_ws_unit(std::string name, UnitData units) override;
  Task<std::string> create_ws_unit_json(SharedBytes data) override;
  Task<std::string> update_ws_unit(std::int32_t id, std::string name, UnitData units) override;
  Task<std::string> delete_ws_unit(std::int32_t id) override;
  Task<DeleteWsUnitBatchResult> delete_ws_unit_batch(std::vector<std::int32_t> ids) override;

 private:
  // Both references must stay valid for as long as unit methods may run; the repository does not
  // manage their lifetime.
  ApiClient& api_;
  WsTokenManager& tokens_;
};

}  // namespace app
