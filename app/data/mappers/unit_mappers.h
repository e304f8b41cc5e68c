// Unit sets, catalogue units and workspace units: wire models to entities
// and, for writes, unit sets back. Every field is copied; the additional
// units keep their keys and order.
#pragma once

#include "app/data/mappers/batch_mappers.h"
#include "app/data/models/unit_model.h"
#include "app/data/models/ws_unit_model.h"
#include "app/domain/entities/unit.h"
#include "app/domain/entities/ws_unit.h"

namespace app {

UnitItem to_domain(const UnitItemModel& model);
UnitData to_domain(const UnitDataModel& model);
Unit to_domain(const UnitModel& model);
PaginatedUnits to_domain(const UnitsListPaginatedDto& dto);
WsUnit to_domain(const WsUnitModel& model);
PaginatedWsUnits to_domain(const ListWsUnitsResponseDto& dto);

UnitItemModel to_model(const UnitItem& item);
UnitDataModel to_model(const UnitData& data);

}  // namespace app
