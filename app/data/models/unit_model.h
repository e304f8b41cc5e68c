// Unit sets and catalogue units as the wire carries them. The unit set is
// shared by the unit, workspace-unit and product families.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/data/models/counted_batch_dto.h"
#include "app/data/models/wire_json.h"

namespace quenlo {
class UnitItem;
class UnitData;
class Unit;
class UnitsListResponse;
}  // namespace quenlo

namespace app {

struct UnitItemModel {
  std::string name;
  std::string full_name;
  std::string to_base;  // decimal text, never converted

  static UnitItemModel from_proto(const quenlo::UnitItem& item);
  // All three texts, empty ones included.
  void to_proto(quenlo::UnitItem& out) const;
  // {"name", "full_name", "to_base"}, always written.
  WireJson to_json() const;
  bool operator==(const UnitItemModel&) const = default;
};

struct UnitDataModel {
  UnitItemModel base;
  // In key order when read from the protocol, whose map keeps no order.
  std::vector<std::pair<std::string, UnitItemModel>> additional;
  std::int32_t precision = 0;

  // An unset message reads as an empty base unit, no additional units and
  // precision 0.
  static UnitDataModel from_proto(const quenlo::UnitData& data);
  // The base unit, every additional unit under its key and the precision.
  void to_proto(quenlo::UnitData& out) const;
  // {"base", "additional" (an object, {} when empty), "precision"}.
  WireJson to_json() const;
  bool operator==(const UnitDataModel&) const = default;
};

struct UnitModel {
  std::int32_t id = 0;
  std::string name;
  UnitDataModel units;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;

  static UnitModel from_proto(const quenlo::Unit& unit);
  // {"id", "name", "units", "created_at"?, "updated_at"?}.
  WireJson to_json() const;
  bool operator==(const UnitModel&) const = default;
};

struct UnitsListPaginatedDto {
  std::vector<UnitModel> units;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total = 0;
  std::int64_t total_pages = 0;

  static UnitsListPaginatedDto from_proto(const quenlo::UnitsListResponse& reply);
  // {"units", "page", "limit", "total", "total_pages"}, all always written.
  WireJson to_json() const;
  bool operator==(const UnitsListPaginatedDto&) const = default;
};

// {"deleted", "errors"}.
using DeleteUnitBatchResultDto = DeletedBatchDto;

}  // namespace app
