// The units of measure of the current workspace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/ws_unit.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

// Abstract access to workspace units by numeric id, where list_ws_unit_ids supplies ids that
// get_ws_unit_batch and the deletions accept.
class WsUnitsRepository {
 public:
  virtual ~WsUnitsRepository() = default;

  // Limit comes first, the opposite of list_ws_orgs; both are int, so list_ws_units(1, 50, search)
  // compiles but asks for page 50 with a limit of 1.
  virtual Task<PaginatedWsUnits> list_ws_units(int limit, int page, std::optional<std::string> search) = 0;
  virtual Task<std::vector<std::int32_t>> list_ws_unit_ids() = 0;
  virtual Task<std::vector<WsUnit>> get_ws_unit_batch(std::vector<std::int32_t> ids) = 0;
  // The changes answer the server's message text.
  virtual Task<std::string> create_ws_unit(std::string name, UnitData units) = 0;
  virtual Task<std::string> create_ws_unit_json(SharedBytes data) = 0;
  virtual Task<std::string> update_ws_unit(std::int32_t id, std::string name, UnitData units) = 0;
  virtual Task<std::string> delete_ws_unit(std::int32_t id) = 0;
  virtual Task<DeleteWsUnitBatchResult> delete_ws_unit_batch(std::vector<std::int32_t> ids) = 0;
};

}  // namespace app
