// The warehouse screen at "/app/ws/warehouses": the page header with its
// refresh button, the tree card (the stock toolbar above the warehouse
// tree), a draggable divider and the balances panel. Stock operations run
// from the toolbar through the stock dialogs; a click on a balance row
// opens the product's journal.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>

#include "app/controller/apps/admin/product_list_controller.h"
#include "app/controller/apps/workspace/warehouses/ws_stock_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/page_gap.h"
#include "app/helpers/widgets/stock/stock_tree_tile.h"
#include "app/view/layouts/idle_once.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

// The tree card's height for a body of `height` and the tree's share of it;
// the panel gets the usable height minus the card.
struct StockSplit {
  double tree = 0;
  double panel = 0;
};
StockSplit split_panel_heights(double height, double tree_share);

// The handlers of the balances panel's product-operation buttons.
struct StockProductOperations {
  std::function<void()> add;
  std::function<void()> transfer;
  std::function<void()> inventory;
  std::function<void()> save;
  std::function<void()> add_csv;
  std::function<void()> inventory_csv;
};

// What the tree card shows for the height inside it: nothing below 8, the
// toolbar alone scaled down to fit below 48, the toolbar alone below 68,
// else the toolbar and the tree below it.
enum class TreeCardContent { nothing, scaled_toolbar, toolbar, toolbar_and_tree };
TreeCardContent tree_card_content(int inner_height);
// The stock toolbar's scale inside a card of that inner size: 1 unless the
// card shows the toolbar alone scaled down, then what fits both ways.
double tree_toolbar_scale(int inner_height, int inner_width);

// The balances panel: the caption naming whose balances these are, the
// product-operation buttons and the "ws_stock_products_v2" table. The
// operations act on the one stock whose balances are shown: a receipt and
// the CSV imports while no row is ticked, a transfer and an inventory of the
// ticked rows; saving the ticked rows needs no stock.
class StockProductsPanel : public Gtk::Box {
 public:
  static constexpr const char* kTableId = "ws_stock_products_v2";

  StockProductsPanel(WsStockListController& controller, LocalStorage* storage,
                     std::function<void(const StockProductEntry&)> open_journal,
                     StockProductOperations operations = {});

  void rebuild();
  // The buttons follow the controller's stock, ticks and busy flag.
  void update_operations();
  // The ticked balance lines, in list order.
  std::vector<StockProductEntry> ticked_lines() const;
  GenericTable& table() noexcept { return *table_; }
  MyText& caption() noexcept { return caption_; }
  const std::vector<StockProductEntry>& shown() const noexcept { return shown_; }
  std::string count_text() const;
  std::vector<StockToolbarButton*> operation_buttons() const {
    return {add_, transfer_, inventory_, save_, add_csv_, inventory_csv_};
  }

 private:
  void on_row_checked(const TableRowCheckEvent& event);
  void on_cell(const TableActiveCellEvent& event);

  WsStockListController& controller_;
  std::function<void(const StockProductEntry&)> open_journal_;
  StockProductOperations operations_;
  std::string filter_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_buffer_ = Gtk::EntryBuffer::create();
  std::vector<StockProductEntry> shown_;
  Gtk::Box header_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 8};
  MyText caption_;
  StockToolbarButton* add_ = nullptr;
  StockToolbarButton* transfer_ = nullptr;
  StockToolbarButton* inventory_ = nullptr;
  StockToolbarButton* save_ = nullptr;
  StockToolbarButton* add_csv_ = nullptr;
  StockToolbarButton* inventory_csv_ = nullptr;
  Gtk::Label count_;
  std::unique_ptr<GenericTable> table_;
};

class WsStockListPage : public Gtk::Box {
 public:
  // `appearance`: the frame's (none: the page keeps its own).
  WsStockListPage(WsStockListController& controller, LocalStorage* storage,
                  AppearanceNotifier* appearance = nullptr);
  ~WsStockListPage() override;

  Gtk::Button& refresh_button() noexcept { return refresh_; }
  StockToolbarButton& create_button() noexcept { return create_; }
  StockToolbarButton& move_button() noexcept { return move_; }
  StockToolbarButton& edit_button() noexcept { return edit_; }
  StockToolbarButton& block_button() noexcept { return block_; }
  StockToolbarButton& delete_button() noexcept { return delete_; }
  Gtk::Box& tree_rows() noexcept { return tree_rows_; }
  StockProductsPanel& products() noexcept { return *products_; }
  Gtk::Paned& divider() noexcept { return paned_; }
  // The left and right inset, from the window's width.
  int page_gap() const noexcept { return gap_.gap(); }
  bool rebuild_pending() const {
    return tree_idle_.pending() || products_idle_.pending() || card_idle_.pending();
  }
  TreeCardContent tree_card_shows() const noexcept { return card_content_; }
  // The tree's row of a stock, if shown.
  StockTreeTile* tile(const std::string& stock_id);
  // What the panel's buttons run.
  void start_add_product();
  void start_inventory();
  void start_transfer();
  void start_save_csv();
  void start_import_csv(bool inventory);

 private:
  void rebuild_tree();
  void update_toolbar();
  void apply_split();
  void fit_tree_card();
  void open_create();
  void open_edit();
  void open_move();
  void open_delete();
  void toggle_block();
  static Task<void> create_flow(WsStockListPage* self);
  static Task<void> create_top_level_flow(WsStockListPage* self, std::string path);
  static Task<void> edit_flow(WsStockListPage* self, Stock stock);
  static Task<void> move_flow(WsStockListPage* self, Stock stock);
  static Task<void> delete_flow(WsStockListPage* self, Stock stock);
  static Task<void> journal_flow(WsStockListPage* self, StockProductEntry line);
  static Task<void> add_product_flow(WsStockListPage* self);
  // The product search's "add": the product form, then the new product
  // read back (none: the search reloads its first page).
  static Task<std::optional<Product>> create_product_flow(WsStockListPage* self);
  static Task<bool> submit_new_product(ProductListController* catalogue,
                                       std::shared_ptr<std::optional<std::string>> created,
                                       NewProduct product);
  ProductListController& catalogue();
  static Task<void> quantities_flow(WsStockListPage* self, bool inventory);
  static Task<bool> transfer_to_picked(WsStockListPage* self, StockQuantities items,
                                       std::optional<std::string> note,
                                       std::optional<std::vector<std::string>> document_ids);
  static Task<void> save_csv_flow(WsStockListPage* self);
  static Task<void> import_csv_flow(WsStockListPage* self, bool inventory);
  StockProductOperations product_operations();
  static Task<void> run_bool(Task<bool> task);

  WsStockListController& controller_;
  AppearanceNotifier own_appearance_;
  AppearanceNotifier& appearance_;
  // Creates products from the receipt as the catalogue does (its
  // manufacturer first made known to the workspace); never shown.
  std::unique_ptr<ProductListController> catalogue_;
  Gtk::Box trailing_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button refresh_;
  Gtk::Paned paned_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box tree_card_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::ScrolledWindow toolbar_slot_;
  Gtk::Box toolbar_{Gtk::ORIENTATION_HORIZONTAL, 8};
  StockToolbarButton create_;
  StockToolbarButton move_;
  StockToolbarButton edit_;
  StockToolbarButton block_;
  StockToolbarButton delete_;
  Gtk::ScrolledWindow tree_scroller_;
  Gtk::Box tree_rows_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<StockProductsPanel> products_;
  double tree_share_ = 0.4;
  bool placing_ = false;
  IdleOnce tree_idle_;
  IdleOnce products_idle_;
  IdleOnce card_idle_;
  TreeCardContent card_content_ = TreeCardContent::toolbar_and_tree;
  sigc::connection updates_;
  PageGapFollower gap_{*this};
  UiScope scope_;  // last: dies first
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
