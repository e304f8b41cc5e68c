// The supply-plan screen at "/app/ws/supply-plans": the stock tree page with
// the plan positions of the selected or ticked stocks below the tree. The
// positions' toolbar adds a position (provider, product, quantity, note,
// documents), imports positions from a CSV file, edits the quantity and
// note of the one ticked position and deletes the ticked positions; a click
// on a row opens the position's substitutions.
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <optional>

#include "app/controller/apps/workspace/ws_supply_plan_list_controller.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/product/product_creator.h"
#include "app/helpers/widgets/stock/add_product_dialog.h"
#include "app/helpers/widgets/stock/stock_tree_tile.h"
#include "app/view/apps/workspace/warehouses/stock_rows_panel.h"
#include "app/view/apps/workspace/warehouses/stock_tree_page.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

// The positions panel: the four position buttons and the
// "ws_supply_plans_v3" table with its filter and counter.
class SupplyPlansPanel : public StockRowsPanel {
 public:
  static constexpr const char* kTableId = "ws_supply_plans_v3";

  struct Actions {
    std::function<void()> add, import, edit, remove;
    std::function<void(const SupplyPlan&)> open;
  };

  SupplyPlansPanel(WsSupplyPlanListController& controller, LocalStorage* storage, Actions actions);

  void rebuild() override;
  const std::vector<SupplyPlan>& shown() const noexcept { return shown_; }
  std::string count_text() const;
  StockToolbarButton& add_button() noexcept { return *add_; }
  StockToolbarButton& import_button() noexcept { return *import_; }
  StockToolbarButton& edit_button() noexcept { return *edit_; }
  StockToolbarButton& delete_button() noexcept { return *delete_; }

 protected:
  void tick(const std::string& key, bool ticked) override;
  void tick_all(bool ticked) override;
  void open(const std::string& key) override;

 private:
  WsSupplyPlanListController& controller_;
  Actions actions_;
  std::vector<SupplyPlan> shown_;
  StockToolbarButton* add_ = nullptr;
  StockToolbarButton* import_ = nullptr;
  StockToolbarButton* edit_ = nullptr;
  StockToolbarButton* delete_ = nullptr;
};

class WsSupplyPlanListPage : public StockTreePage {
 public:
  WsSupplyPlanListPage(WsSupplyPlanListController& controller, LocalStorage* storage,
                       AppearanceNotifier& appearance);
  ~WsSupplyPlanListPage() override;

  SupplyPlansPanel& plans() noexcept { return *plans_; }

 protected:
  void rebuild_panel() override;

 private:
  // A top-level stock of another branch than the selected stock's.
  static Task<std::optional<Stock>> pick_provider(WsSupplyPlanListPage* self, Stock target);
  static Task<void> add_flow(WsSupplyPlanListPage* self);
  static Task<bool> update_position(WsSupplyPlanListController* c, SupplyPlan plan, std::string shown_qty,
                                    std::string quantity, std::optional<std::string> note);
  static Task<void> import_flow(WsSupplyPlanListPage* self);
  static Task<void> edit_flow(WsSupplyPlanListPage* self, SupplyPlan plan);
  static Task<void> delete_flow(WsSupplyPlanListPage* self);
  static Task<void> substitutions_flow(WsSupplyPlanListPage* self, SupplyPlan plan);

  // The active catalogue products, for the product search and the analogs.
  ProductListing product_listing();

  WsSupplyPlanListController& controller_;
  // The product search's "create a product" of the add flow.
  ProductCreator creator_;
  std::unique_ptr<SupplyPlansPanel> plans_;
};

class WsSupplyPlanListScreen : public Gtk::Box {
 public:
  explicit WsSupplyPlanListScreen(FrameContext& frame);
  ~WsSupplyPlanListScreen() override;

  WsSupplyPlanListController& controller() noexcept { return controller_; }
  WsSupplyPlanListPage& page() noexcept { return *page_; }

 private:
  WsSupplyPlanListController& controller_;
  std::unique_ptr<WsSupplyPlanListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
