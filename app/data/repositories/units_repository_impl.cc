/*
 * Carries the unit calls to the server. A method passes tokens_, api_ and a UnitsApiClient member
 * pointer with its arguments to checked_call, then either awaits the reply and maps it to a domain
 * type, or returns the task directly when the reply needs no mapping. Nothing is stored here
 * between calls.
 */
#include "app/data/repositories/units_repository_impl.h"

#include "app/data/mappers/common_mappers.h"
#include "app/data/mappers/unit_mappers.h"
#include "app/data/repositories/checked_call.h"

namespace app {

Task<PaginatedUnits> UnitsRepositoryImpl::list_units(int limit, int page, std::optional<std::string> search) {
  auto call = checked_call(tokens_, api_, &UnitsApiClient::list_units, limit, page, std::move(search));
  const UnitsListPaginatedDto list = co_await std::move(call);
  co_return to_domain(list);
}

// Not a coroutine: the ids need no mapping, so the task from checked_call is handed straight to
// the caller.
Task<std::vector<std::int32_t>> UnitsRepositoryImpl::list_unit_ids() {
  return checked_call(tokens_, api_, &UnitsApiClient::list_unit_ids);
}

Task<std::vector<Unit>> UnitsRepositoryImpl::get_unit_batch(std::vector<std::int32_t> ids) {
  auto call = checked_call(tokens_, api_, &UnitsApiClient::get_unit_batch, std::move(ids));
  const std::vector<UnitModel> units = co_await std::move(call);
  co_return to_domain_list(units);
}

Task<Unit> UnitsRepositoryImpl::create_unit(std::string name, UnitData units) {
  auto call = checked_call(tokens_, api_, &UnitsApiClient::create_unit, std::move(name), to_model(units));
  const UnitModel created = co_await std::move(call);
  co_return to_domain(created);
}

Task<std::string> UnitsRepositoryImpl::create_units_json(SharedBytes data) {
  return checked_call(tokens_, api_, &UnitsApiClient::create_units_json, std::move(data));
}

Task<std::string> UnitsRepositoryImpl::update_unit(std::int32_t id, std::string name, UnitData units) {
  // The name is moved into the call because this function's parameters are gone once it returns,
  // which may be before the task finishes.
  return checked_call(tokens_, api_, &UnitsApiClient::update_unit, id, std::move(name), to_model(units));
}

Task<std::string> UnitsRepositoryImpl::delete_unit(std::int32_t id) {
  return checked_call(tokens_, api_, &UnitsApiClient::delete_unit, id);
}

Task<DeleteUnitBatchResult> UnitsRepositoryImpl::delete_unit_batch(std::vector<std::int32_t> ids) {
  auto call = checked_call(tokens_, api_, &UnitsApiClient::delete_unit_batch, std::move(ids));
  const DeleteUnitBatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

}  // namespace app
