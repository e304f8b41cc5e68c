// The supply plan of the current workspace's target stocks and the
// substitutions of its positions.
#pragma once

#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/page.h"
#include "app/domain/entities/supply_plan.h"

namespace app {

class WsSupplyPlansRepository {
 public:
  virtual ~WsSupplyPlansRepository() = default;

  // The first kSupplyPlanListLimit positions of the target stock and the
  // server's total.
  virtual Task<PaginatedSupplyPlans> list_supply_plans_paginated(std::string target_id) = 0;
  // The changes answer the server's message text.
  virtual Task<std::string> create_supply_plan(NewSupplyPlan plan) = 0;
  virtual Task<std::string> update_supply_plan(SupplyPlanChange change) = 0;
  // Rows the server refuses come back as error texts next to the count.
  virtual Task<BatchResult> create_supply_plan_csv(SupplyPlanCsvImport import) = 0;
  virtual Task<BatchResult> delete_supply_plan_batch(std::vector<std::string> ids) = 0;
  virtual Task<SupplyPlanSubstitution> create_substitution(NewSubstitution substitution) = 0;
  // Up to kSubstitutionListLimit, cancelled ones included; an empty plan id
  // lists those of every position.
  virtual Task<PaginatedSubstitutions> list_substitutions(std::string plan_id) = 0;
  virtual Task<SupplyPlanSubstitution> cancel_substitution(std::string id) = 0;
};

}  // namespace app
