// The warehouse screen at "/app/ws/warehouses": the stock tree page with the
// balances panel below the tree; a click on a balance row opens the
// product's journal.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>

#include "app/controller/apps/workspace/warehouses/ws_stock_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/page_gap.h"
#include "app/helpers/widgets/product/product_creator.h"
#include "app/helpers/widgets/stock/stock_tree_tile.h"
#include "app/view/apps/workspace/warehouses/stock_rows_panel.h"
#include "app/view/apps/workspace/warehouses/stock_tree_page.h"
#include "app/view/layouts/idle_once.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

// The handlers of the balances panel's product-operation buttons.
struct StockProductOperations {
  std::function<void()> add;
  std::function<void()> transfer;
  std::function<void()> inventory;
  std::function<void()> save;
  std::function<void()> add_csv;
  std::function<void()> inventory_csv;
};

// The balances panel: the product-operation buttons and the
// "ws_stock_products_v2" table. A receipt and the CSV imports book to the
// selected stock while no stock and no row is ticked; a transfer and an
// inventory of the ticked rows act on the stock whose balances are shown,
// while a stock is selected; saving the ticked rows needs no stock.
class StockProductsPanel : public StockRowsPanel {
 public:
  static constexpr const char* kTableId = "ws_stock_products_v2";

  StockProductsPanel(WsStockListController& controller, LocalStorage* storage,
                     std::function<void(const StockProductEntry&)> open_journal,
                     StockProductOperations operations = {});

  void rebuild() override;
  // The buttons follow the controller's stock, ticks and busy flag.
  void update_operations();
  // The ticked balance lines, in list order.
  std::vector<StockProductEntry> ticked_lines() const;
  const std::vector<StockProductEntry>& shown() const noexcept { return shown_; }
  std::string count_text() const;
  std::vector<StockToolbarButton*> operation_buttons() const {
    return {add_, transfer_, inventory_, save_, add_csv_, inventory_csv_};
  }

 protected:
  void tick(const std::string& key, bool ticked) override;
  void tick_all(bool ticked) override;
  void open(const std::string& key) override;

 private:
  WsStockListController& controller_;
  std::function<void(const StockProductEntry&)> open_journal_;
  StockProductOperations operations_;
  std::vector<StockProductEntry> shown_;
  StockToolbarButton* add_ = nullptr;
  StockToolbarButton* transfer_ = nullptr;
  StockToolbarButton* inventory_ = nullptr;
  StockToolbarButton* save_ = nullptr;
  StockToolbarButton* add_csv_ = nullptr;
  StockToolbarButton* inventory_csv_ = nullptr;
};

class WsStockListPage : public StockTreePage {
 public:
  // `appearance`: the frame's (none: the page keeps its own).
  WsStockListPage(WsStockListController& controller, LocalStorage* storage,
                  AppearanceNotifier* appearance = nullptr);
  ~WsStockListPage() override;

  StockProductsPanel& products() noexcept { return *products_; }
  // What the panel's buttons run.
  void start_add_product();
  void start_inventory();
  void start_transfer();
  void start_save_csv();
  void start_import_csv(bool inventory);

 protected:
  void rebuild_panel() override;
  void toolbar_updated() override;

 private:
  static Task<void> journal_flow(WsStockListPage* self, StockProductEntry line);
  static Task<void> add_product_flow(WsStockListPage* self);
  static Task<void> quantities_flow(WsStockListPage* self, bool inventory);
  static Task<bool> transfer_to_picked(WsStockListPage* self, StockQuantities items,
                                       std::optional<std::string> note,
                                       std::optional<std::vector<std::string>> document_ids);
  static Task<void> save_csv_flow(WsStockListPage* self);
  static Task<void> import_csv_flow(WsStockListPage* self, bool inventory);
  StockProductOperations product_operations();

  WsStockListController& controller_;
  AppearanceNotifier own_appearance_;
  AppearanceNotifier& appearance_;
  // The product search's "create a product" of the receipt.
  ProductCreator creator_;
  std::unique_ptr<StockProductsPanel> products_;
};

// The route's screen: the controller (created on the first build, kept in
// the registry with the route) and the page inside the frame.
class WsStockListScreen : public Gtk::Box {
 public:
  explicit WsStockListScreen(FrameContext& frame);
  ~WsStockListScreen() override;

  WsStockListController& controller() noexcept { return controller_; }
  WsStockListPage& page() noexcept { return *page_; }

 private:
  WsStockListController& controller_;
  std::unique_ptr<WsStockListPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
