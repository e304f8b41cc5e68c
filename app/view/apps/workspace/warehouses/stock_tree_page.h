// The page of a screen with the workspace's stock tree on top: the page
// header with its refresh button, the tree card (the stock toolbar above
// the tree rows) with the stock operations run through the stock dialogs,
// a draggable divider, and the screen's own panel below it. The warehouse
// and the supply-plan screens build on it.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>

#include <string>

#include "app/controller/apps/workspace/warehouses/stock_tree_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/on_demand_rows.h"
#include "app/helpers/widgets/page_gap.h"
#include "app/helpers/widgets/stock/stock_tree_tile.h"
#include "app/view/apps/workspace/warehouses/stock_rows_panel.h"
#include "app/view/layouts/idle_once.h"

namespace app {

// The tree card's height for a body of `height` (the 8-px divider bar
// included) and the tree's share of it; the panel gets the usable height
// minus the card, and at least 280 while the card keeps its least.
struct StockSplit {
  double tree = 0;
  double panel = 0;
};
StockSplit split_panel_heights(double height, double tree_share);

// How a screen's tree differs: the colour of a blocked stock's name, and
// where the move picker lets a stock go (its organisation's stocks only,
// the top level expanded; or the whole tree shown, its own top-level branch
// choosable).
struct StockTreeLook {
  const char* blocked_color = "#EF9A9A";
  bool move_within_branch = false;
};

// What the tree card shows for the height inside it: nothing below 8, the
// toolbar alone scaled down to fit below 48, the toolbar alone below 68,
// else the toolbar and the tree below it.
enum class TreeCardContent { nothing, scaled_toolbar, toolbar, toolbar_and_tree };
TreeCardContent tree_card_content(int inner_height);
// The stock toolbar's scale inside a card of that inner size: 1 unless the
// card shows the toolbar alone scaled down, then what fits both ways.
double tree_toolbar_scale(int inner_height, int inner_width);

class StockTreePage : public Gtk::Box {
 public:
  StockTreePage(StockTreeController& controller, const char* title_key, StockTreeLook look = {});
  ~StockTreePage() override;

  Gtk::Button& refresh_button() noexcept { return refresh_; }
  StockToolbarButton& create_button() noexcept { return create_; }
  StockToolbarButton& move_button() noexcept { return move_; }
  StockToolbarButton& edit_button() noexcept { return edit_; }
  StockToolbarButton& block_button() noexcept { return block_; }
  StockToolbarButton& delete_button() noexcept { return delete_; }
  Gtk::Box& tree_rows() noexcept { return tree_rows_; }
  Gtk::Paned& divider() noexcept { return paned_; }
  // The left and right inset, from the window's width.
  int page_gap() const noexcept { return gap_.gap(); }
  bool rebuild_pending() const {
    return tree_idle_.pending() || panel_idle_.pending() || card_idle_.pending() || tree_list_.pending();
  }
  TreeCardContent tree_card_shows() const noexcept { return card_content_; }
  // The tree's row of a stock, if shown.
  StockTreeTile* tile(const std::string& stock_id);

 protected:
  // Places the screen's panel below the divider; called once by the
  // screen's constructor. The divider starts at the tree's share of 0.4 on
  // every visit.
  void set_panel(StockRowsPanel& panel);
  // Redraws the panel after the controller changed its rows.
  virtual void rebuild_panel() = 0;
  // After the toolbar followed the controller (busy flag, selection, ticks).
  virtual void toolbar_updated() {}
  UiScope& scope() noexcept { return scope_; }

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
  static Task<void> create_flow(StockTreePage* self);
  static Task<void> create_top_level_flow(StockTreePage* self, std::string path);
  static Task<void> edit_flow(StockTreePage* self, Stock stock);
  static Task<void> move_flow(StockTreePage* self, Stock stock);
  static Task<void> delete_flow(StockTreePage* self, Stock stock);
  static Task<void> run_bool(Task<bool> task);

  StockTreeController& controller_;
  StockTreeLook look_;
  Gtk::Widget* header_ = nullptr;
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
  OnDemandRows tree_list_{tree_scroller_, tree_rows_};
  // The panel scrolls as a whole when the divider leaves it less than it needs.
  Gtk::ScrolledWindow panel_slot_;
  double tree_share_ = 0.4;
  int placed_ = -1;         // where the split last put the divider
  int placed_height_ = -1;  // the body's height it was placed for
  IdleOnce tree_idle_;
  IdleOnce panel_idle_;
  IdleOnce card_idle_;
  TreeCardContent card_content_ = TreeCardContent::toolbar_and_tree;
  sigc::connection updates_;
  PageGapFollower gap_{*this};
  UiScope scope_;  // last: dies first
};

}  // namespace app
