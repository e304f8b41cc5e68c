// Supply-plan positions and substitutions: wire models to entities.
#pragma once

#include "app/data/mappers/common_mappers.h"
#include "app/data/models/supply_plan_models.h"
#include "app/domain/entities/supply_plan.h"

namespace app {

// The target's name, the times and the documents are dropped.
SupplyPlan to_domain(const SupplyPlanFullModel& model);
// The workspace, position, operation and user ids are dropped.
SupplyPlanSubstitution to_domain(const SubstitutionModel& model);
// The substitution, the substitute's name and model and the user's name;
// the planned product, the stocks and the document count are dropped.
SupplyPlanSubstitutionView to_domain(const SubstitutionViewModel& model);
// The positions and the total.
PaginatedSupplyPlans to_domain(const ListSupplyPlansPaginatedResponseDto& dto);
// The rows only; the counters are dropped.
PaginatedSubstitutions to_domain(const ListSubstitutionsPaginatedResponseDto& dto);

}  // namespace app
