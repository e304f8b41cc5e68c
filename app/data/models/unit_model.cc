/*
 * Converts unit sets and catalogue units between messages, models and JSON. UnitDataModel is the
 * shared middle piece: it hands its base and additional units to UnitItemModel, and UnitModel and
 * the page type build on it. Only the unit item and the unit set can also be written back to a
 * message.
 */
#include "app/data/models/unit_model.h"

#include <algorithm>

#include "app/data/mappers/proto_date.h"
#include "quenlo/units.pb.h"

namespace app {

UnitItemModel UnitItemModel::from_proto(const quenlo::UnitItem& item) {
  // The braces fill the members by position, so this order must follow the struct's: all three are
  // texts, and a swap would still compile.
  return {item.name(), item.full_name(), item.to_base()};
}

void UnitItemModel::to_proto(quenlo::UnitItem& out) const {
  out.set_name(name);
  out.set_full_name(full_name);
  out.set_to_base(to_base);
}

WireJson UnitItemModel::to_json() const {
  return {{"name", name}, {"full_name", full_name}, {"to_base", to_base}};
}

UnitDataModel UnitDataModel::from_proto(const quenlo::UnitData& data) {
  UnitDataModel m;
  m.base = UnitItemModel::from_proto(data.base());
  m.additional.reserve(static_cast<std::size_t>(data.additional_size()));
  for (const auto& [key, item] : data.additional())
    m.additional.emplace_back(key, UnitItemModel::from_proto(item));
  // Protobuf's map iteration order is unspecified, and operator== compares the vector in order.
  // Sorted, "pack" and "box" always read as box, pack, so equal messages give equal models.
  std::sort(m.additional.begin(), m.additional.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  m.precision = data.precision();
  return m;
}

void UnitDataModel::to_proto(quenlo::UnitData& out) const {
  // mutable_base() creates the base message, so it counts as set even when its texts are empty.
  base.to_proto(*out.mutable_base());
  out.set_precision(precision);
  auto& map = *out.mutable_additional();
  // map[key] adds the entry or reuses one already there. Other entries in out are not cleared, and
  // if a key occurs twice in the vector the later one wins.
  for (const auto& [key, item] : additional) item.to_proto(map[key]);
}

WireJson UnitDataModel::to_json() const {
  WireJson extra = WireJson::object();
  for (const auto& [key, item] : additional) extra[key] = item.to_json();
  return {{"base", base.to_json()}, {"additional", std::move(extra)}, {"precision", precision}};
}

UnitModel UnitModel::from_proto(const quenlo::Unit& unit) {
  UnitModel m;
  m.id = unit.id();
  m.name = unit.name();
  m.units = UnitDataModel::from_proto(unit.units());
  m.created_at = ts_to_date(unit.created_at());
  m.updated_at = ts_to_date(unit.updated_at());
  return m;
}

WireJson UnitModel::to_json() const {
  WireJson j = {{"id", id}, {"name", name}, {"units", units.to_json()}};
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  return j;
}

UnitsListPaginatedDto UnitsListPaginatedDto::from_proto(const quenlo::UnitsListResponse& reply) {
  UnitsListPaginatedDto dto;
  dto.units.reserve(static_cast<std::size_t>(reply.units_size()));
  for (const auto& unit : reply.units()) dto.units.push_back(UnitModel::from_proto(unit));
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total = reply.total();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson UnitsListPaginatedDto::to_json() const {
  WireJson list = WireJson::array();
  for (const auto& unit : units) list.push_back(unit.to_json());
  return {{"units", std::move(list)},
          {"page", page},
          {"limit", limit},
          {"total", total},
          {"total_pages", total_pages}};
}

}  // namespace app
