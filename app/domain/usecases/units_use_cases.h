// What the units catalogue and the unit pickers call for the service-wide
// units. Every operation is forwarded as given.
#pragma once

#include "app/domain/repositories/units_repository.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

// Stands between the unit screens and the units repository. Each method moves its arguments into
// one repository call and returns the resulting task unawaited, so nothing is cached, checked or
// caught here. The parameters end with the call, so the repository must own whatever the task
// needs later.
class UnitsUseCases {
 public:
  explicit UnitsUseCases(UnitsRepository& repository) : repository_(repository) {}

  Task<PaginatedUnits> list_units(int limit, int page, std::optional<std::string> search = std::nullopt) {
    // Limit first, then page: two plain ints that compile in either order.
    return repository_.list_units(limit, page, std::move(search));
  }
  Task<std::vector<std::int32_t>> list_unit_ids() { return repository_.list_unit_ids(); }
  Task<std::vector<Unit>> get_unit_batch(std::vector<std::int32_t> ids) {
    return repository_.get_unit_batch(std::move(ids));
  }
  Task<Unit> create_unit(std::string name, UnitData units) {
    return repository_.create_unit(std::move(name), std::move(units));
  }
  Task<std::string> create_units_json(SharedBytes data) {
    return repository_.create_units_json(std::move(data));
  }
  Task<std::string> update_unit(std::int32_t id, std::string name, UnitData units) {
    return repository_.update_unit(id, std::move(name), std::move(units));
  }
  Task<std::string> delete_unit(std::int32_t id) { return repository_.delete_unit(id); }
  Task<DeleteUnitBatchResult> delete_unit_batch(std::vector<std::int32_t> ids) {
    return repository_.delete_unit_batch(std::move(ids));
  }

 private:
  // Held by reference, so it must outlive this object.
  UnitsRepository& repository_;
};

}  // namespace app
