// What the supply-plan and report tests share: the workspace families'
// fixture with both families' repositories and use cases.
#pragma once

#include "app/data/repositories/ws_reports_repository_impl.h"
#include "app/data/repositories/ws_supply_plans_repository_impl.h"
#include "app/domain/usecases/ws_reports_use_cases.h"
#include "app/domain/usecases/ws_supply_plans_use_cases.h"
#include "tests/integration/account/workspace_family_fixture.h"

namespace test {

class PlansFixture : public WorkspaceFamilyFixture {
 protected:
  app::WsSupplyPlansRepositoryImpl plans_repo{authorized, tokens};
  app::WsReportsRepositoryImpl reports_repo{authorized, tokens};
  app::WsSupplyPlansUseCases plans{plans_repo};
  app::WsReportsUseCases reports{reports_repo};
};

}  // namespace test
