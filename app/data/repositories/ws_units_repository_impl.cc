/*
 * Lists and edits workspace units through checked_call and WsUnitsApiClient. Conversion runs both
 * ways: to_model turns UnitData into the API's form before a request, and to_domain or
 * to_domain_list maps structured replies afterwards. Strings and plain id lists need no mapping,
 * so those tasks are returned directly.
 */
#include "app/data/repositories/ws_units_repository_impl.h"

#include "app/data/mappers/common_mappers.h"
#include "app/data/mappers/unit_mappers.h"
#include "app/data/repositories/checked_call.h"

namespace app {

// Limit comes before page here, the opposite of list_products_paginated in the stocks repository.
// For page 3 with 20 rows, pass 20 and then 3; swapped ints still compile.
Task<PaginatedWsUnits> WsUnitsRepositoryImpl::list_ws_units(int limit, int page,
                                                            std::optional<std::string> search) {
  auto call = checked_call(tokens_, api_, &WsUnitsApiClient::list_ws_units, limit, page, std::move(search));
  const ListWsUnitsResponseDto list = co_await std::move(call);
  co_return to_domain(list);
}

Task<std::vector<std::int32_t>> WsUnitsRepositoryImpl::list_ws_unit_ids() {
  return checked_call(tokens_, api_, &WsUnitsApiClient::list_ws_unit_ids);
}

Task<std::vector<WsUnit>> WsUnitsRepositoryImpl::get_ws_unit_batch(std::vector<std::int32_t> ids) {
  auto call = checked_call(tokens_, api_, &WsUnitsApiClient::get_ws_unit_batch, std::move(ids));
  const std::vector<WsUnitModel> units = co_await std::move(call);
  co_return to_domain_list(units);
}

Task<std::string> WsUnitsRepositoryImpl::create_ws_unit(std::string name, UnitData units) {
  // units is only read by to_model, so the converted value, not the domain object, goes into the
  // call.
  return checked_call(tokens_, api_, &WsUnitsApiClient::create_ws_unit, std::move(name), to_model(units));
}

// The bytes are forwarded as given; nothing parses or checks the JSON at this level.
Task<std::string> WsUnitsRepositoryImpl::create_ws_unit_json(SharedBytes data) {
  return checked_call(tokens_, api_, &WsUnitsApiClient::create_ws_unit_json, std::move(data));
}

Task<std::string> WsUnitsRepositoryImpl::update_ws_unit(std::int32_t id, std::string name, UnitData units) {
  return checked_call(tokens_, api_, &WsUnitsApiClient::update_ws_unit, id, std::move(name), to_model(units));
}

Task<std::string> WsUnitsRepositoryImpl::delete_ws_unit(std::int32_t id) {
  return checked_call(tokens_, api_, &WsUnitsApiClient::delete_ws_unit, id);
}

Task<DeleteWsUnitBatchResult> WsUnitsRepositoryImpl::delete_ws_unit_batch(std::vector<std::int32_t> ids) {
  auto call = checked_call(tokens_, api_, &WsUnitsApiClient::delete_ws_unit_batch, std::move(ids));
  const DeleteWsUnitBatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

}  // namespace app
