// Units of measure: the unit set that catalogue units, workspace units and
// products share, and the entries of the service-wide unit catalogue.
// Distinct from the protocol messages quenlo::Unit, quenlo::UnitData and
// quenlo::UnitItem.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/page.h"
#include "app/domain/entities/paging.h"

namespace app {

struct UnitItem {
  std::string name;  // short name; identifies the unit inside its set
  std::string full_name;
  std::string to_base;  // decimal text: base units that one of this unit makes
  bool operator==(const UnitItem&) const = default;
};

// Additional units under their keys, in order. The protocol's map keeps no
// order of its own, so a set read from a reply lists them by key.
using AdditionalUnits = std::vector<std::pair<std::string, UnitItem>>;

struct UnitData {
  UnitItem base;
  AdditionalUnits additional;
  int precision = 0;  // decimal places of quantities in the base unit, as given
  bool operator==(const UnitData&) const = default;
};

// An entry of the service-wide catalogue.
struct Unit {
  std::int32_t id = 0;
  std::string name;
  UnitData units;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  bool operator==(const Unit&) const = default;
};

using PaginatedUnits = PaginatedWithLimit<Unit>;
// The server's deleted count and one error text per unit it kept.
using DeleteUnitBatchResult = BatchResult;

}  // namespace app
