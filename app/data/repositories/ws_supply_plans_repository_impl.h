// WsSupplyPlansRepositoryImpl: supply plans over "authorizedClient", with
// the account-token check before every call (the refreshing client then
// sends the active token).
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/ws_supply_plans_repository.h"

namespace app {

// Lets callers list, create, change and delete supply plans, and create, list or cancel
// substitutions, without seeing the API's reply types. Each method is independent and keeps
// nothing in the object, so an id obtained from one call has to be passed back by the caller to
// the next.
class WsSupplyPlansRepositoryImpl final : public WsSupplyPlansRepository {
 public:
  WsSupplyPlansRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  Task<PaginatedSupplyPlans> list_supply_plans_paginated(std::string target_id) override;
  Task<std::string> create_supply_plan(NewSupplyPlan plan) override;
  Task<std::string> update_supply_plan(SupplyPlanChange change) override;
  Task<BatchResult> create_supply_plan_csv(SupplyPlanCsvImport import) override;
  Task<BatchResult> delete_supply_plan_batch(std::vector<std::string> ids) override;
  Task<SupplyPlanSubstitution> create_substitution(NewSubstitution substitution) override;
  Task<PaginatedSubstitutions> list_substitutions(std::string plan_id) override;
  Task<SupplyPlanSubstitution> cancel_substitution(std::string id) override;

 private:
  // Both are borrowed for the repository's whole life; destroying either one first leaves a
  // dangling reference.
  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
