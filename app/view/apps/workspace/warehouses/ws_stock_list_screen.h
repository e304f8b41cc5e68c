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
#include "app/helpers/widgets/stock/stock_tree_tile.h"
#include "app/view/apps/workspace/warehouses/stock_rows_panel.h"
#include "app/view/apps/workspace/warehouses/stock_tree_page.h"
#include "app/view/layouts/idle_once.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

// The balances panel: the caption naming whose balances these are, the
// product-operation buttons and the "ws_stock_products_v2" table.
class StockProductsPanel : public StockRowsPanel {
 public:
  static constexpr const char* kTableId = "ws_stock_products_v2";

  StockProductsPanel(WsStockListController& controller, LocalStorage* storage,
                     std::function<void(const StockProductEntry&)> open_journal);

  void rebuild() override;
  MyText& caption() noexcept { return caption_; }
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
  std::vector<StockProductEntry> shown_;
  MyText caption_;
  StockToolbarButton* add_ = nullptr;
  StockToolbarButton* transfer_ = nullptr;
  StockToolbarButton* inventory_ = nullptr;
  StockToolbarButton* save_ = nullptr;
  StockToolbarButton* add_csv_ = nullptr;
  StockToolbarButton* inventory_csv_ = nullptr;
};

class WsStockListPage : public StockTreePage {
 public:
  WsStockListPage(WsStockListController& controller, LocalStorage* storage);
  ~WsStockListPage() override;

  StockProductsPanel& products() noexcept { return *products_; }

 protected:
  void rebuild_panel() override;

 private:
  static Task<void> journal_flow(WsStockListPage* self, StockProductEntry line);

  WsStockListController& controller_;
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
