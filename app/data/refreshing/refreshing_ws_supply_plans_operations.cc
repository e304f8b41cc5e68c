// The supply-plan operations of RefreshingApiClient: one line each, all with
// the active token (the workspace token while one is held, else the account
// token). A lapsed session reported inside a CSV import's batch is renewed
// like a failed call; the batch delete hands such a reply to its caller.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

Task<ListSupplyPlansPaginatedResponseDto> RefreshingApiClient::list_supply_plans_paginated(
    std::string, std::string target_id) {
  return active_call(&WsSupplyPlansApiClient::list_supply_plans_paginated, std::move(target_id));
}

Task<BatchResultDto> RefreshingApiClient::delete_supply_plan_batch(std::string,
                                                                   std::vector<std::string> ids) {
  return active_call(&WsSupplyPlansApiClient::delete_supply_plan_batch, std::move(ids));
}

Task<std::string> RefreshingApiClient::create_supply_plan(std::string, NewSupplyPlan plan) {
  return active_call(&WsSupplyPlansApiClient::create_supply_plan, std::move(plan));
}

Task<BatchResultDto> RefreshingApiClient::create_supply_plan_csv(std::string, SupplyPlanCsvImport import) {
  return active_call(&WsSupplyPlansApiClient::create_supply_plan_csv, std::move(import));
}

Task<std::string> RefreshingApiClient::update_supply_plan(std::string, SupplyPlanChange change) {
  return active_call(&WsSupplyPlansApiClient::update_supply_plan, std::move(change));
}

Task<SubstitutionModel> RefreshingApiClient::create_substitution(std::string, NewSubstitution substitution) {
  return active_call(&WsSupplyPlansApiClient::create_substitution, std::move(substitution));
}

Task<ListSubstitutionsPaginatedResponseDto> RefreshingApiClient::list_substitutions(std::string,
                                                                                    std::string plan_id) {
  return active_call(&WsSupplyPlansApiClient::list_substitutions, std::move(plan_id));
}

Task<SubstitutionModel> RefreshingApiClient::cancel_substitution(std::string, std::string id) {
  return active_call(&WsSupplyPlansApiClient::cancel_substitution, std::move(id));
}
}  // namespace app
