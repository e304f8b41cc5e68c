// Hands a dialog's own controller to the application's WorkKeeper when the
// dialog closes, so the operations the user started in it finish
// (work_keeper.h). Without a keeper (a dialog shown on its own in a test)
// the controller goes at once, with its work.
#pragma once

#include <memory>

#include "app/core/async/work_keeper.h"
#include "app/di/service_locator.h"

namespace app {

template <WorkOwner Owner>
void keep_until_done(std::shared_ptr<Owner> owner) {
  auto& locator = ServiceLocator::instance();
  if (owner && locator.is_registered<WorkKeeper>()) locator.get<WorkKeeper>().keep(std::move(owner));
}
template <WorkOwner Owner>
void keep_until_done(std::unique_ptr<Owner> owner) {
  keep_until_done(std::shared_ptr<Owner>(std::move(owner)));
}

}  // namespace app
