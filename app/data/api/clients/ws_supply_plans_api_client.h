// WsSupplyPlansService: the supply plan of a target stock and the
// substitutions recorded against its positions. The requests name no
// workspace: the token does. Each list is one fixed page (the whole plan of
// a target stock, up to kSupplyPlanListLimit positions; up to
// kSubstitutionListLimit substitutions, cancelled ones included).
#pragma once

#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/batch_result_dto.h"
#include "app/data/models/supply_plan_models.h"
#include "app/domain/entities/supply_plan.h"

namespace app {

class WsSupplyPlansApiClient {
 public:
  virtual ~WsSupplyPlansApiClient() = default;

  // Page 1 of kSupplyPlanListLimit positions, default order, no search.
  virtual Task<ListSupplyPlansPaginatedResponseDto> list_supply_plans_paginated(std::string token,
                                                                                std::string target_id) = 0;
  // The count and errors as the server sends them: a lapsed session reported
  // in the errors is handed back, not renewed.
  virtual Task<BatchResultDto> delete_supply_plan_batch(std::string token, std::vector<std::string> ids) = 0;
  // The server's message text.
  virtual Task<std::string> create_supply_plan(std::string token, NewSupplyPlan plan) = 0;
  // A count of 0 whose errors read as a lapsed session fails as
  // UNAUTHENTICATED, so the refreshing client renews and imports once more.
  virtual Task<BatchResultDto> create_supply_plan_csv(std::string token, SupplyPlanCsvImport import) = 0;
  virtual Task<std::string> update_supply_plan(std::string token, SupplyPlanChange change) = 0;
  // The recorded substitution.
  virtual Task<SubstitutionModel> create_substitution(std::string token, NewSubstitution substitution) = 0;
  // Page 1 of kSubstitutionListLimit, cancelled ones included; an empty plan
  // id lists the substitutions of every position.
  virtual Task<ListSubstitutionsPaginatedResponseDto> list_substitutions(std::string token,
                                                                         std::string plan_id) = 0;
  // The cancelled substitution.
  virtual Task<SubstitutionModel> cancel_substitution(std::string token, std::string id) = 0;
};

}  // namespace app
