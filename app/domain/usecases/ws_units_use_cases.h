// What the workspace units screen and the product form's unit picker call.
// Every operation is forwarded as given; outside a workspace each fails
// before sending anything.
#pragma once

#include "app/domain/repositories/ws_units_repository.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

// Forwards the workspace's own units to their repository: paged lists, ids, batches by id,
// creation, changes and removal. Each method makes one repository call and returns its task
// unawaited, so errors surface where the caller awaits. No list is kept here, so a change isn't
// reflected in lists already returned.
class WsUnitsUseCases {
 public:
  explicit WsUnitsUseCases(WsUnitsRepository& repository) : repository_(repository) {}

  Task<PaginatedWsUnits> list_ws_units(int limit, int page,
                                       std::optional<std::string> search = std::nullopt) {
    return repository_.list_ws_units(limit, page, std::move(search));
  }
  Task<std::vector<std::int32_t>> list_ws_unit_ids() { return repository_.list_ws_unit_ids(); }
  Task<std::vector<WsUnit>> get_ws_unit_batch(std::vector<std::int32_t> ids) {
    // An empty id list still makes the call.
    return repository_.get_ws_unit_batch(std::move(ids));
  }
  Task<std::string> create_ws_unit(std::string name, UnitData units) {
    return repository_.create_ws_unit(std::move(name), std::move(units));
  }
  Task<std::string> create_ws_unit_json(SharedBytes data) {
    return repository_.create_ws_unit_json(std::move(data));
  }
  Task<std::string> update_ws_unit(std::int32_t id, std::string name, UnitData units) {
    // The call carries both the name and the unit data, so there's no way here to send only one of
    // them.
    return repository_.update_ws_unit(id, std::move(name), std::move(units));
  }
  Task<std::string> delete_ws_unit(std::int32_t id) { return repository_.delete_ws_unit(id); }
  Task<DeleteWsUnitBatchResult> delete_ws_unit_batch(std::vector<std::int32_t> ids) {
    return repository_.delete_ws_unit_batch(std::move(ids));
  }

 private:
  // Must outlive this object.
  WsUnitsRepository& repository_;
};

}  // namespace app
