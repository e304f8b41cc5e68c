/*
 * Converts supply-plan positions and their substitutions to entities. A substitution view wraps a
 * converted substitution, which in turn converts its own documents through the document mappers.
 */
#include "app/data/mappers/supply_plan_mappers.h"

#include "app/data/mappers/document_mappers.h"

namespace app {

SupplyPlan to_domain(const SupplyPlanFullModel& model) {
  // The braces fill SupplyPlan by position, and neighbouring names share a kind, so a new field
  // must take the same place here as in the entity.
  return {model.id,
          model.provider_id,
          model.provider_name,
          model.target_id,
          model.product_id,
          model.product_name,
          model.product_model,
          model.product_article,
          model.manufacturer_name,
          model.unit_name,
          model.planned_qty,
          model.note};
}

SupplyPlanSubstitution to_domain(const SubstitutionModel& model) {
  return {model.id,           model.substitute_product_id,
          model.qty_planned,  model.qty_substitute,
          model.reason,       model.created_at,
          model.cancelled_at, to_domain_list(model.documents)};
}

SupplyPlanSubstitutionView to_domain(const SubstitutionViewModel& model) {
  // The nested substitution goes through the overload above, so a change there also reaches the
  // views.
  return {to_domain(model.substitution), model.substitute_product_name, model.substitute_product_model,
          model.user_name};
}

PaginatedSupplyPlans to_domain(const ListSupplyPlansPaginatedResponseDto& dto) {
  return {to_domain_list(dto.plans), dto.total};
}

PaginatedSubstitutions to_domain(const ListSubstitutionsPaginatedResponseDto& dto) {
  return {to_domain_list(dto.substitutions)};
}

}  // namespace app
