// Units of measure of the current workspace: the catalogue's shape plus the
// workspace and the catalogue unit a copy stems from. Distinct from the
// protocol message quenlo::WsUnit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/page.h"
#include "app/domain/entities/paging.h"
#include "app/domain/entities/unit.h"

namespace app {

struct WsUnit {
  std::int32_t id = 0;
  std::string workspace_id;
  std::string name;
  UnitData units;
  // The catalogue unit it was copied from; none for units made in the
  // workspace.
  std::optional<std::int32_t> source_id;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  bool operator==(const WsUnit&) const = default;
};

using PaginatedWsUnits = PaginatedWithLimit<WsUnit>;
// The server's deleted count and one error text per unit it kept.
using DeleteWsUnitBatchResult = BatchResult;

}  // namespace app
