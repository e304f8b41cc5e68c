// What the supply-plan screen calls. Every operation is forwarded as given;
// the lists are one fixed page each (the whole plan of a target stock, up
// to kSupplyPlanListLimit positions, and up to kSubstitutionListLimit
// substitutions, cancelled ones included).
#pragma once

#include "app/domain/repositories/ws_supply_plans_repository.h"

namespace app {

class WsSupplyPlansUseCases {
 public:
  explicit WsSupplyPlansUseCases(WsSupplyPlansRepository& repository) : repository_(repository) {}

  Task<PaginatedSupplyPlans> list_supply_plans_paginated(std::string target_id) {
    return repository_.list_supply_plans_paginated(std::move(target_id));
  }
  Task<std::string> create_supply_plan(NewSupplyPlan plan) {
    return repository_.create_supply_plan(std::move(plan));
  }
  Task<std::string> update_supply_plan(SupplyPlanChange change) {
    return repository_.update_supply_plan(std::move(change));
  }
  Task<BatchResult> create_supply_plan_csv(SupplyPlanCsvImport import) {
    return repository_.create_supply_plan_csv(std::move(import));
  }
  Task<BatchResult> delete_supply_plan_batch(std::vector<std::string> ids) {
    return repository_.delete_supply_plan_batch(std::move(ids));
  }
  Task<SupplyPlanSubstitution> create_substitution(NewSubstitution substitution) {
    return repository_.create_substitution(std::move(substitution));
  }
  Task<PaginatedSubstitutions> list_substitutions(std::string plan_id) {
    return repository_.list_substitutions(std::move(plan_id));
  }
  Task<SupplyPlanSubstitution> cancel_substitution(std::string id) {
    return repository_.cancel_substitution(std::move(id));
  }

 private:
  WsSupplyPlansRepository& repository_;
};

}  // namespace app
