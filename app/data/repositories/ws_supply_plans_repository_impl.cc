/*
 * Manages supply plans and the product substitutions attached to them through
 * WsSupplyPlansApiClient methods run by checked_call. Creating or updating a single plan returns
 * the API's string as it comes, while lists, batch results and substitutions are awaited and
 * mapped to domain types. Input structs are handed over whole, in their domain form, so no request
 * mapping takes place at this level.
 */
#include "app/data/repositories/ws_supply_plans_repository_impl.h"

#include "app/data/mappers/common_mappers.h"
#include "app/data/mappers/supply_plan_mappers.h"
#include "app/data/repositories/checked_call.h"

namespace app {

// Only the target id is forwarded; neither page nor limit can be chosen here despite the paginated
// result.
Task<PaginatedSupplyPlans> WsSupplyPlansRepositoryImpl::list_supply_plans_paginated(std::string target_id) {
  auto call =
      checked_call(tokens_, api_, &WsSupplyPlansApiClient::list_supply_plans_paginated, std::move(target_id));
  const ListSupplyPlansPaginatedResponseDto list = co_await std::move(call);
  co_return to_domain(list);
}

Task<std::string> WsSupplyPlansRepositoryImpl::create_supply_plan(NewSupplyPlan plan) {
  return checked_call(tokens_, api_, &WsSupplyPlansApiClient::create_supply_plan, std::move(plan));
}

Task<std::string> WsSupplyPlansRepositoryImpl::update_supply_plan(SupplyPlanChange change) {
  return checked_call(tokens_, api_, &WsSupplyPlansApiClient::update_supply_plan, std::move(change));
}

// The import is a single request that yields one BatchResult, and delete_supply_plan_batch shares
// this reply type and mapper.
Task<BatchResult> WsSupplyPlansRepositoryImpl::create_supply_plan_csv(SupplyPlanCsvImport import) {
  auto call = checked_call(tokens_, api_, &WsSupplyPlansApiClient::create_supply_plan_csv, std::move(import));
  const BatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

Task<BatchResult> WsSupplyPlansRepositoryImpl::delete_supply_plan_batch(std::vector<std::string> ids) {
  auto call = checked_call(tokens_, api_, &WsSupplyPlansApiClient::delete_supply_plan_batch, std::move(ids));
  const BatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

Task<SupplyPlanSubstitution> WsSupplyPlansRepositoryImpl::create_substitution(NewSubstitution substitution) {
  auto call =
      checked_call(tokens_, api_, &WsSupplyPlansApiClient::create_substitution, std::move(substitution));
  const SubstitutionModel created = co_await std::move(call);
  co_return to_domain(created);
}

Task<PaginatedSubstitutions> WsSupplyPlansRepositoryImpl::list_substitutions(std::string plan_id) {
  auto call = checked_call(tokens_, api_, &WsSupplyPlansApiClient::list_substitutions, std::move(plan_id));
  const ListSubstitutionsPaginatedResponseDto list = co_await std::move(call);
  co_return to_domain(list);
}

// Returns the substitution as the API reports it after the call, mapped in the same way as a newly
// created one, so callers can replace their copy with the result.
Task<SupplyPlanSubstitution> WsSupplyPlansRepositoryImpl::cancel_substitution(std::string id) {
  auto call = checked_call(tokens_, api_, &WsSupplyPlansApiClient::cancel_substitution, std::move(id));
  const SubstitutionModel cancelled = co_await std::move(call);
  co_return to_domain(cancelled);
}

}  // namespace app
