// The service-wide catalogue of units of measure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/unit.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

class UnitsRepository {
 public:
  virtual ~UnitsRepository() = default;

  virtual Task<PaginatedUnits> list_units(int limit, int page, std::optional<std::string> search) = 0;
  virtual Task<std::vector<std::int32_t>> list_unit_ids() = 0;
  virtual Task<std::vector<Unit>> get_unit_batch(std::vector<std::int32_t> ids) = 0;
  // The created entry with its new id.
  virtual Task<Unit> create_unit(std::string name, UnitData units) = 0;
  // The bytes of a units file, unchanged. This and the other changes answer
  // the server's message text.
  virtual Task<std::string> create_units_json(SharedBytes data) = 0;
  virtual Task<std::string> update_unit(std::int32_t id, std::string name, UnitData units) = 0;
  virtual Task<std::string> delete_unit(std::int32_t id) = 0;
  virtual Task<DeleteUnitBatchResult> delete_unit_batch(std::vector<std::int32_t> ids) = 0;
};

}  // namespace app
