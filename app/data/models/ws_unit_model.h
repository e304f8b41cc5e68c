// Workspace units as the wire carries them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/counted_batch_dto.h"
#include "app/data/models/unit_model.h"
#include "app/data/models/wire_json.h"

namespace quenlo {
class WsUnit;
class ListWsUnitsResponse;
}  // namespace quenlo

namespace app {

struct WsUnitModel {
  std::int32_t id = 0;
  std::string workspace_id;
  std::string name;
  UnitDataModel units;
  // None when the reply leaves it unset or sends 0 (no catalogue unit has
  // id 0).
  std::optional<std::int32_t> source_id;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;

  static WsUnitModel from_proto(const quenlo::WsUnit& unit);
  // {"id", "workspace_id", "name", "units", "source_id"?, "created_at"?,
  // "updated_at"?}.
  WireJson to_json() const;
  bool operator==(const WsUnitModel&) const = default;
};

struct ListWsUnitsResponseDto {
  std::vector<WsUnitModel> units;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListWsUnitsResponseDto from_proto(const quenlo::ListWsUnitsResponse& reply);
  // {"units", "total", "page", "limit", "total_pages"}, all always written.
  WireJson to_json() const;
  bool operator==(const ListWsUnitsResponseDto&) const = default;
};

// {"deleted", "errors"}.
using DeleteWsUnitBatchResultDto = DeletedBatchDto;

}  // namespace app
