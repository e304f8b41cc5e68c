/*
 * Carries workspace units from the protobuf reply to JSON: from_proto copies a message into a
 * plain struct, and to_json writes that struct out, passing the optional fields through
 * put_optional. The list type reuses the unit type in both directions.
 */
#include "app/data/models/ws_unit_model.h"

#include "app/data/mappers/proto_date.h"
#include "quenlo/ws_units.pb.h"

namespace app {

WsUnitModel WsUnitModel::from_proto(const quenlo::WsUnit& unit) {
  WsUnitModel m;
  m.id = unit.id();
  m.workspace_id = unit.workspace_id();
  m.name = unit.name();
  m.units = UnitDataModel::from_proto(unit.units());
  if (unit.has_source_id() && unit.source_id() != 0) m.source_id = unit.source_id();
  m.created_at = ts_to_date(unit.created_at());
  m.updated_at = ts_to_date(unit.updated_at());
  return m;
}

WireJson WsUnitModel::to_json() const {
  WireJson j = {{"id", id}, {"workspace_id", workspace_id}, {"name", name}, {"units", units.to_json()}};
  put_optional(j, "source_id", source_id);
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  return j;
}

ListWsUnitsResponseDto ListWsUnitsResponseDto::from_proto(const quenlo::ListWsUnitsResponse& reply) {
  ListWsUnitsResponseDto dto;
  // units_size() is a signed int, hence the cast; with the space reserved, the loop appends in
  // reply order without regrowing the vector.
  dto.units.reserve(static_cast<std::size_t>(reply.units_size()));
  for (const auto& unit : reply.units()) dto.units.push_back(WsUnitModel::from_proto(unit));
  // The counters come straight from the reply and are not checked against units.size(), so total
  // may exceed the rows held here.
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson ListWsUnitsResponseDto::to_json() const {
  WireJson list = WireJson::array();
  for (const auto& unit : units) list.push_back(unit.to_json());
  return {{"units", std::move(list)},
          {"total", total},
          {"page", page},
          {"limit", limit},
          {"total_pages", total_pages}};
}

}  // namespace app
