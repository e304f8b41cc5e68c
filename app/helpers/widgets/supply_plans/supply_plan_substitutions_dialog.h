// The substitutions of one supply-plan position: one row per analog of the
// planned product or substituting product, with the active substitution's
// quantities, documents and its change and cancel buttons; a tap on a free
// analog substitutes it. Header buttons open the position's documents and
// the product's journal limited to the position; a writer manages the
// planned product's analogs from under the list (the add button, or Enter).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/controller/apps/workspace/supply_plan_substitutions.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/stock/add_product_dialog.h"

namespace app {

class LinkedItemsListBody;

// `list_products`: the analog picker's listing.
Task<void> show_supply_plan_substitutions_dialog(Gtk::Widget& context, SupplyPlan plan,
                                                 ProductListing list_products,
                                                 SubstitutionsEnvironment env = substitutions_environment());

// The dialog's content (exposed for tests).
class SupplyPlanSubstitutionsView : public Gtk::Box {
 public:
  SupplyPlanSubstitutionsView(DialogCloser dialog, SupplyPlan plan, ProductListing list_products,
                              SubstitutionsEnvironment env);
  ~SupplyPlanSubstitutionsView() override;

  SupplyPlanSubstitutionsModel& model() { return *model_; }
  // A row's tap target (substitute), and its change and cancel buttons
  // when it has an active substitution and the user may write.
  Gtk::Button* row_button(std::size_t index);
  Gtk::Button* edit_button(std::size_t index);
  Gtk::Button* clear_button(std::size_t index);
  LinkedItemsListBody* list() { return list_; }
  // The planned product's analogs dialog, for a writer (tested now); the
  // list is loaded again after it.
  void open_analogs();
  // Enter: the analogs for a writer; the dialog closes for anyone else.
  void submit();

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
  static Task<void> analogs(SupplyPlanSubstitutionsView* self);

  DialogCloser dialog_;
  // Handed to the application's WorkKeeper when the dialog closes, so a
  // save or cancel the user started ends in it (keep_work.h).
  std::unique_ptr<SupplyPlanSubstitutionsModel> model_;
  ProductListing list_products_;
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  LinkedItemsListBody* list_ = nullptr;
  std::vector<RowWidgets> rows_;
  // For a documents dialog's answers, which may come once this dialog is gone.
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
  UiScope scope_;  // last: dies first
};

}  // namespace app
