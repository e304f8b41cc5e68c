// The tariff plans over a TariffListController ("tariff_list_table_v3").
// Check-all takes the loaded rows; a click on a row shows the plan's card.
// A plan with changes unfolds them as rows under its own (key
// "rev:<plan>:<change>"), which are never selected and offer only their
// deletion; the default and the beta plan carry their marks before the name.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/tariff_list_controller.h"
#include "app/helpers/widgets/admin/server_paged_table_box.h"

namespace app {

class TableGrid;

struct TariffRowActions {
  std::function<void(BillingPlan)> info;
  std::function<void(BillingPlan)> create_change;
  std::function<void(BillingPlan)> activate;
  std::function<void(BillingPlan)> deactivate;
  std::function<void(BillingPlan)> remove;
  std::function<void(BillingPlan, PlanRevision)> delete_revision;
};

// A plan's or change's creation time in local time, "yyyy-MM-dd HH:mm";
// "-" for none.
std::string tariff_local_time(const std::optional<DateTime>& time);
// The grid row of one plan (key: the id).
TableRow tariff_table_row(const TariffListController& c, const BillingPlan& plan);
// The grid row of change `index` of a plan's changes.
TableRow tariff_revision_row(const BillingPlan& plan, const std::vector<PlanRevision>& revisions,
                             std::size_t index, const DateTime& now);
// Each plan's row and, when it is unfolded, the rows of its kept changes.
std::vector<TableRow> tariff_rows_for(const TariffListController& c, const std::vector<BillingPlan>& plans);
// The grid's rows brought in line with the controller without fetching:
// plan rows take their current values, unfolded plans get their kept
// changes right under them, folded ones lose theirs; an unfolded plan whose
// changes are being read again keeps its rows meanwhile. With `all_loaded`
// the plan rows are the loaded plans in their order (a reload); otherwise
// the grid's own, and rows of plans no longer loaded stay as they are.
// Nothing is touched when nothing differs.
void tariff_rows_in_place(const TariffListController& c, TableGrid& grid, bool all_loaded);

class TariffsTableBox : public ServerPagedTableBox {
 public:
  static constexpr const char* kTableId = "tariff_list_table_v3";

  TariffsTableBox(TariffListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                  TariffRowActions actions, AppearanceNotifier* appearance, LocalStorage* storage,
                  Clock& clock = Clock::system());

 private:
  static ServerPagedTableSetup setup(TariffListController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     TariffRowActions actions);
};

}  // namespace app
