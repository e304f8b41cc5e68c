/*
 * Converts units between wire models and entities. Catalogue and workspace units both hold a unit
 * set, a base unit with additional ones, and share its conversion. Only the unit set and its items
 * can be converted back, through to_model.
 */
#include "app/data/mappers/unit_mappers.h"

#include "app/data/mappers/common_mappers.h"

namespace app {

UnitItem to_domain(const UnitItemModel& m) {
  return {m.name, m.full_name, m.to_base};
}

UnitData to_domain(const UnitDataModel& m) {
  UnitData d;
  d.base = to_domain(m.base);
  d.additional.reserve(m.additional.size());
  // The additional units are key and item pairs, appended in their given order; repeated keys are
  // not merged.
  for (const auto& [key, item] : m.additional) d.additional.emplace_back(key, to_domain(item));
  d.precision = m.precision;
  return d;
}

Unit to_domain(const UnitModel& m) {
  return {m.id, m.name, to_domain(m.units), m.created_at, m.updated_at};
}

PaginatedUnits to_domain(const UnitsListPaginatedDto& dto) {
  return {to_domain_list(dto.units), dto.page, dto.limit, dto.total, dto.total_pages};
}

WsUnit to_domain(const WsUnitModel& m) {
  // Filled by position; source_id sits between the unit set and the times.
  return {m.id, m.workspace_id, m.name, to_domain(m.units), m.source_id, m.created_at, m.updated_at};
}

PaginatedWsUnits to_domain(const ListWsUnitsResponseDto& dto) {
  return {to_domain_list(dto.units), dto.page, dto.limit, dto.total, dto.total_pages};
}

UnitItemModel to_model(const UnitItem& item) {
  return {item.name, item.full_name, item.to_base};
}

// Mirrors to_domain for UnitDataModel: the same three parts in the same order, so a field added to
// one direction belongs in the other too.
UnitDataModel to_model(const UnitData& data) {
  UnitDataModel m;
  m.base = to_model(data.base);
  m.additional.reserve(data.additional.size());
  for (const auto& [key, item] : data.additional) m.additional.emplace_back(key, to_model(item));
  m.precision = data.precision;
  return m;
}

}  // namespace app
