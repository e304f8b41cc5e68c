// The substitutions of one supply-plan position: one row per analog of the
// planned product or substituting product, with the active substitution's
// quantities, documents and its change and cancel buttons; a tap on a free
// analog substitutes it. Header buttons open the position's documents and
// the product's journal limited to the position.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/controller/apps/workspace/supply_plan_substitutions.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class LinkedItemsListBody;

Task<void> show_supply_plan_substitutions_dialog(Gtk::Widget& context, SupplyPlan plan,
                                                 SubstitutionsEnvironment env = substitutions_environment());

// The dialog's content (exposed for tests).
class SupplyPlanSubstitutionsView : public Gtk::Box {
 public:
  SupplyPlanSubstitutionsView(DialogCloser dialog, SupplyPlan plan, SubstitutionsEnvironment env);
  ~SupplyPlanSubstitutionsView() override;

  SupplyPlanSubstitutionsModel& model() { return model_; }
  // A row's tap target (substitute), and its change and cancel buttons
  // when it has an active substitution and the user may write.
  Gtk::Button* row_button(std::size_t index);
  Gtk::Button* edit_button(std::size_t index);
  Gtk::Button* clear_button(std::size_t index);
  LinkedItemsListBody* list() { return list_; }

 private:
  struct RowWidgets {
    Gtk::Button* tap = nullptr;
    Gtk::Button* edit = nullptr;
    Gtk::Button* clear = nullptr;
  };
  void rebuild();
  Gtk::Widget* build_row(const SubstitutionRow& row, RowWidgets& widgets);
  static Task<void> form(SupplyPlanSubstitutionsView* self, SubstitutionRow row, bool change);
  static Task<void> clear(SupplyPlanSubstitutionsView* self, SubstitutionRow row);
  static Task<void> plan_documents(SupplyPlanSubstitutionsView* self);
  static Task<void> substitution_documents(SupplyPlanSubstitutionsView* self, SubstitutionRow row);
  static Task<void> journal(SupplyPlanSubstitutionsView* self);

  DialogCloser dialog_;
  SupplyPlanSubstitutionsModel model_;
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  LinkedItemsListBody* list_ = nullptr;
  std::vector<RowWidgets> rows_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
