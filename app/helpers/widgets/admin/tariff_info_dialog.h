// The plan card: a plan's roles (active, default plan, beta plan with its
// beta period and whether it stays on sale), its description and its
// changes in Moscow time, with deleting a change or the plan and starting a
// new change. It calls no server itself: the callbacks read the changes,
// save the roles and delete; the card closes when a save or the plan's
// deletion answers true, and before a new change starts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/tariff_list_controller.h"
#include "app/core/async/task.h"

namespace Gtk {
class Widget;
}

namespace app {

struct TariffInfoCallbacks {
  // The plan's changes; a failure shows none.
  std::function<Task<std::vector<PlanRevision>>()> load_changes;
  std::function<Task<bool>(PlanCard)> save;
  std::function<Task<bool>(PlanRevision)> delete_change;
  std::function<Task<bool>()> delete_plan;
  std::function<void()> create_change;
};

// Completes when the card has closed.
Task<void> show_tariff_info_dialog(Gtk::Widget& context, BillingPlan plan, PlanCard card,
                                   TariffInfoCallbacks callbacks);

}  // namespace app
