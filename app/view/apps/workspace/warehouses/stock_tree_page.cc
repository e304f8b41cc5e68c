/*
 * Places a stock tree with its toolbar above a second panel and turns the tool buttons into
 * dialogs whose answers go to the controller. The controller's update signal names regions, and
 * the tree, the toolbar and the panel are each refreshed when theirs is named. Layout runs from
 * the outside in: the body's allocation sets the divider from tree_share_, and the card's
 * allocation then decides how much of the toolbar and tree fits. The dialog flows are coroutines
 * started in scope_. set_panel() fills the lower half and is called separately, after
 * construction.
 */
#include "app/view/apps/workspace/warehouses/stock_tree_page.h"

#include <gtkmm/spinner.h>

#include <algorithm>
#include <cmath>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/stock/stock_edit_dialogs.h"
#include "app/helpers/widgets/stock/stock_picker_dialogs.h"

namespace app {
namespace {

// Has to match the separator's min-height in the style sheet below, because the split subtracts it
// from the body's height.
constexpr double kDivider = 8;
constexpr double kPanelLeast = 280;
// Green 600, blue 600, amber 700, orange 700, red 600.
constexpr const char* kGreen = "#43A047";
constexpr const char* kBlue = "#1E88E5";
constexpr const char* kAmber = "#FFA000";
constexpr const char* kOrange = "#F57C00";
constexpr const char* kRed = "#E53935";

}  // namespace

// Takes the height inside the card's padding and border. A card 60 pixels high has 42 inside and
// shows the scaled toolbar; one of 100 has 82 and shows the tree too. Negative heights, possible
// for a tiny card, fall under `nothing`.
TreeCardContent tree_card_content(int inner_height) {
  if (inner_height < 8) return TreeCardContent::nothing;
  if (inner_height < 48) return TreeCardContent::scaled_toolbar;
  if (inner_height < 68) return TreeCardContent::toolbar;
  return TreeCardContent::toolbar_and_tree;
}

// Shrinks the toolbar to the tighter of height and width and never enlarges it. Five 36-pixel
// buttons with four 8-pixel gaps are 212 wide, so an inner size of 24 by 300 gives 24 / 36, about
// 0.67, and 40 by 106 gives 0.5. Outside the scaled range the answer is 1, whatever the width.
double tree_toolbar_scale(int inner_height, int inner_width) {
  constexpr double kToolbarHeight = 36, kToolbarWidth = 5 * 36 + 4 * 8;
  if (tree_card_content(inner_height) != TreeCardContent::scaled_toolbar) return 1.0;
  return std::min({1.0, inner_height / kToolbarHeight, std::max(0.0, inner_width / kToolbarWidth)});
}

// Divides the height left by the divider: the panel keeps 280 and the tree 148 while both fit, and
// when they do not, the panel gives way first. With height 608 and share 0.5, usable is 600 and
// both get 300; share 0.85 asks for 510, but the tree stops at 320. With height 308, usable is
// 300, so the tree gets 148 and the panel 152. With height 108 the tree takes all 100.
StockSplit split_panel_heights(double height, double share) {
  const double usable = std::max(0.0, height - kDivider);
  const double least = std::min(84.0, usable);
  // The upper bounds are wrapped in std::max because std::clamp is undefined when its low bound
  // exceeds its high one. In a very low body the minimum shrinks with the usable height, so no
  // result is negative.
  const double preferred = std::clamp(148.0, least, std::max(least, usable));
  double panel_least = kPanelLeast;
  if (usable < kPanelLeast + preferred) panel_least = std::clamp(usable - preferred, 0.0, kPanelLeast);
  const double most = std::clamp(usable - panel_least, least, std::max(least, usable));
  const double floor = std::clamp(preferred, least, std::max(least, most));
  const double tree = std::clamp(share * usable, floor, std::max(floor, most));
  return {tree, usable - tree};
}

// --- StockTreePage ----------------------------------------------------------------

StockTreePage::StockTreePage(StockTreeController& controller, const char* title_key, StockTreeLook look)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 24),
      controller_(controller),
      look_(look),
      create_("list-add-symbolic", kGreen, tr("ws_stock_create")),
      move_("go-jump-symbolic", kBlue, tr("ws_stock_move")),
      edit_("document-edit-symbolic", kAmber, tr("ws_stock_edit")),
      block_("changes-prevent-symbolic", kOrange, tr("ws_stock_block")),
      delete_("user-trash-symbolic", kRed, tr("ws_stock_delete")) {
  refresh_.set_image_from_icon_name("view-refresh-symbolic");
  refresh_.set_relief(Gtk::RELIEF_NONE);
  refresh_.set_tooltip_text(tr("refresh"));
  // The load belongs to the page's scope, unlike the tile actions below, which are run detached on
  // the controller.
  refresh_.signal_clicked().connect([this] { scope_.spawn(controller_.load_tree()); });
  trailing_.pack_start(refresh_, Gtk::PACK_SHRINK);
  header_ = Gtk::make_managed<AppPageHeader>(UiText::key(title_key), &trailing_);
  pack_start(*header_, Gtk::PACK_SHRINK);

  for (auto* b : {&create_, &move_, &edit_, &block_, &delete_}) toolbar_.pack_start(*b, Gtk::PACK_SHRINK);
  // The slot lets the card be lower than the toolbar: the card then scales
  // the toolbar down itself.
  toolbar_.set_halign(Gtk::ALIGN_START);
  // With the external policy the slot shows no scrollbars and does not insist on the toolbar's
  // full size, while the two settings below still let it ask for the natural size when there is
  // room.
  toolbar_slot_.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_EXTERNAL);
  toolbar_slot_.set_propagate_natural_height(true);
  toolbar_slot_.set_propagate_natural_width(true);
  toolbar_slot_.add(toolbar_);
  tree_card_.pack_start(toolbar_slot_, Gtk::PACK_SHRINK);
  // Fitting hides and resizes children, which would ask for a new layout in the middle of this
  // one.
  tree_card_.signal_size_allocate().connect([this](Gtk::Allocation&) {
    // Not inside this allocation: after it.
    card_idle_.post([this] { fit_tree_card(); });
  });
  tree_scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  tree_scroller_.add(tree_rows_);
  tree_card_.pack_start(tree_scroller_, Gtk::PACK_EXPAND_WIDGET);
  set_widget_css(tree_card_,
                 "border-radius: 8px; border: 1px solid alpha(currentColor, 0.12); padding: 8px;");

  // Both halves grow with the body, and neither may be pushed below its minimum size.
  paned_.pack1(tree_card_, true, false);
  // An 8-px bar with a centred 40 x 4 grip; GTK gives it the row-resize
  // pointer.
  set_widget_style_sheet(paned_,
                         "paned > separator { min-height: 8px; background-color: transparent;"
                         " background-image: linear-gradient(alpha(currentColor, 0.235),"
                         " alpha(currentColor, 0.235)); background-size: 40px 4px;"
                         " background-position: center; background-repeat: no-repeat; }");
  paned_.signal_size_allocate().connect([this](Gtk::Allocation&) { apply_split(); });
  paned_.property_position().signal_changed().connect([this] {
    // GTK's first guess before the split is placed is no drag, nor is the
    // split's own placing: its notice may come only once the allocation
    // that placed it has ended.
    if (!paned_.property_position_set() || paned_.get_position() == placed_) return;
    // Nor is GTK's own move while the body changes height (a resized
    // window): the split places the divider again once the body is laid out.
    if (paned_.get_allocated_height() != placed_height_) return;
    // A drag of the divider: the tree's share follows it.
    const double usable = std::max(1.0, paned_.get_allocated_height() - kDivider);
    // Only the share is stored, so it still applies after a resize. At height 608 a drag to 450
    // stores 0.75; apply_split() then moves the divider back to 320 to keep the panel's 280, but a
    // taller window will use the 0.75 again.
    tree_share_ = std::clamp(paned_.get_position() / usable, 0.15, 0.85);
    apply_split();
  });
  // The box's spacing is the gap below the header.
  pack_start(paned_, Gtk::PACK_EXPAND_WIDGET);

  // The tree and panel rebuilds are posted rather than run inside the signal, since the update may
  // come from a tap on a tile that the rebuild replaces. The toolbar only changes its buttons in
  // place and is updated at once.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    const StockTreeRegions& regions = controller_.regions();
    if (Controller::targets(ids, regions.tree)) tree_idle_.post([this] { rebuild_tree(); });
    if (Controller::targets(ids, regions.toolbar)) update_toolbar();
    if (Controller::targets(ids, regions.rows)) panel_idle_.post([this] { rebuild_panel(); });
  });
  // The signal reports later changes only, so the first state is drawn here. The panel is left
  // out, as none has been set yet.
  rebuild_tree();
  update_toolbar();
  show_all();
}

// The handler captures `this`, and the connection would otherwise outlive the page along with the
// controller.
StockTreePage::~StockTreePage() {
  updates_.disconnect();
}

void StockTreePage::set_panel(StockRowsPanel& panel) {
  // The panel never asks the page for more than the split gives it: what
  // does not fit scrolls inside the slot.
  panel_slot_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  panel_slot_.set_shadow_type(Gtk::SHADOW_NONE);
  // A box cannot scroll by itself, so GTK puts a viewport between the slot and the panel; that
  // viewport is the parent the panel leaves in its destructor.
  panel_slot_.add(panel);
  panel_slot_.show_all();
  paned_.pack2(panel_slot_, true, false);
}

void StockTreePage::apply_split() {
  const int height = paned_.get_allocated_height();
  // GTK reports a height of 1 before the first allocation, and a split of that would be
  // meaningless.
  if (height <= 1) return;
  // The divider bar is part of the body's height.
  const StockSplit split = split_panel_heights(height, tree_share_);
  const int position = static_cast<int>(std::lround(split.tree));
  // Both values are recorded before set_position(), because the position handler compares against
  // them to tell this move from a drag.
  placed_ = position;
  placed_height_ = height;
  if (paned_.get_position() == position) return;
  paned_.set_position(position);
}

void StockTreePage::fit_tree_card() {
  // Repeats the padding and border of the card's style sheet; the two have to change together.
  constexpr int kInset = 2 * 8 + 2 * 1;  // the card's padding and border
  const int height = tree_card_.get_allocated_height() - kInset;
  const int width = tree_card_.get_allocated_width() - kInset;
  const TreeCardContent content = tree_card_content(height);
  const double scale = tree_toolbar_scale(height, width);
  // Example: a card 42 high and 318 wide leaves 24 by 300, so the toolbar is shown at about 0.67
  // with gaps of 5 pixels and the tree is hidden.
  card_content_ = content;
  toolbar_slot_.set_visible(content != TreeCardContent::nothing);
  tree_scroller_.set_visible(content == TreeCardContent::toolbar_and_tree);
  toolbar_.set_spacing(static_cast<int>(std::lround(8 * scale)));
  for (auto* b : {&create_, &move_, &edit_, &block_, &delete_}) b->set_scale(scale);
}

// Searches the tiles built so far. Rows are built as the list scrolls, so null can also mean a
// visible stock whose tile does not exist yet. The root row and the spinner fail the cast and are
// passed over.
StockTreeTile* StockTreePage::tile(const std::string& stock_id) {
  for (auto* child : tree_rows_.get_children()) {
    auto* t = dynamic_cast<StockTreeTile*>(child);
    if (t && t->stock_id() == stock_id) return t;
  }
  return nullptr;
}

void StockTreePage::rebuild_tree() {
  // While the tree loads, a single spinner row stands in for the whole list, the root row
  // included.
  if (controller_.tree_loading()) {
    tree_list_.reset(1, [](std::size_t) -> Gtk::Widget* {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(24, 24);
      spinner->set_vexpand(true);
      spinner->start();
      return spinner;
    });
    return;
  }
  // The root row, then the visible stocks; built as the list scrolls.
  StockNodes nodes = controller_.flat_visible_nodes();
  // Counted before the nodes are moved into the builder. With 3 visible stocks the count is 4, and
  // index 3 reads nodes[2], since index 0 is the root row.
  const std::size_t count = nodes.size() + 1;
  tree_list_.reset(count, [this, nodes = std::move(nodes)](std::size_t index) -> Gtk::Widget* {
    if (index == 0) {
      return Gtk::make_managed<RootTreeTile>(controller_.root_selected(),
                                             [this] { controller_.select_root(); });
    }
    const StockNodePtr& node = nodes[index - 1];
    // The nodes are a snapshot from the rebuild, but selection and ticks are read when a tile is
    // built, so a tile scrolled in later shows the current state.
    const auto& selected = controller_.selected_node();
    StockTreeTileOptions o;
    o.selected = !controller_.root_selected() && selected && selected->stock.id == node->stock.id;
    o.show_check = true;
    o.checked = controller_.is_ticked(node->stock.id);
    o.show_blocked = true;
    o.blocked_color = look_.blocked_color;
    // The callbacks hold the shared node by value, so it stays valid even if the controller
    // replaces its tree before the tap.
    o.on_tap = [this, node] { run_detached(controller_, controller_.select_node(node)); };
    o.on_toggle = [this, node] { run_detached(controller_, controller_.toggle_node(node)); };
    o.on_check = [this, node] { run_detached(controller_, controller_.toggle_check(node)); };
    return Gtk::make_managed<StockTreeTile>(*node, std::move(o));
  });
}

void StockTreePage::update_toolbar() {
  const bool busy = controller_.busy();
  refresh_.set_sensitive(!busy && !controller_.tree_loading());
  const StockNodePtr& selected = controller_.selected_node();
  const bool can = selected && !busy;
  // Creating needs no selection, since without one it makes a top-level stock; the other four
  // buttons need a selected stock. An empty function leaves a button without an action while the
  // controller is busy.
  create_.set_action(busy ? std::function<void()>() : [this] { open_create(); });
  move_.set_action(can ? std::function<void()>([this] { open_move(); }) : nullptr);
  edit_.set_action(can ? std::function<void()>([this] { open_edit(); }) : nullptr);
  delete_.set_action(can ? std::function<void()>([this] { open_delete(); }) : nullptr);
  const bool blocked = selected && selected->stock.is_blocked;
  block_.set_look(blocked ? "changes-allow-symbolic" : "changes-prevent-symbolic", blocked ? kGreen : kOrange,
                  tr(TrKey(blocked ? "ws_stock_unblock" : "ws_stock_block")));
  block_.set_action(can ? std::function<void()>([this] { toggle_block(); }) : nullptr);
  toolbar_updated();
}

// Adapts a controller call for scope_.spawn() by waiting for it and dropping its answer.
Task<void> StockTreePage::run_bool(Task<bool> task) {
  const bool done = co_await std::move(task);
  (void)done;
}

void StockTreePage::open_create() {
  scope_.spawn(create_flow(this));
}

void StockTreePage::open_edit() {
  // The stock is copied into the flow, so the dialog keeps working on the one chosen at the click
  // even if the selection changes meanwhile. The move and delete flows do the same.
  if (auto node = controller_.selected_node()) scope_.spawn(edit_flow(this, node->stock));
}

void StockTreePage::open_move() {
  if (auto node = controller_.selected_node()) scope_.spawn(move_flow(this, node->stock));
}

void StockTreePage::open_delete() {
  if (auto node = controller_.selected_node()) scope_.spawn(delete_flow(this, node->stock));
}

void StockTreePage::toggle_block() {
  auto node = controller_.selected_node();
  if (!node) return;
  if (node->stock.is_blocked) {
    scope_.spawn(run_bool(controller_.unblock_stock(node->stock.id)));
  } else {
    scope_.spawn(run_bool(controller_.block_stock(node->stock.id)));
  }
}

// Creates a stock below the selected one, or hands over to the top-level flow when the root row or
// nothing is selected. No path means no dialog.
Task<void> StockTreePage::create_flow(StockTreePage* self) {
  StockTreeController* c = &self->controller_;
  StockNodePtr selected = c->root_selected() ? nullptr : c->selected_node();
  // The path is fixed before the dialog opens.
  auto numbering = c->path_for_new_stock(selected);
  std::optional<std::string> path = co_await std::move(numbering);
  if (!path) co_return;
  if (!selected) {
    auto top = create_top_level_flow(self, *path);
    co_await std::move(top);
    co_return;
  }
  // A stock below takes the INN of its branch's top-level stock.
  StockNodePtr root = c->root_node_for_node(*selected);
  // Falls back to the selected stock's own INN when the branch's root is not found or has none.
  const std::string inn = root && !root->stock.inn.empty() ? root->stock.inn : selected->stock.inn;
  // The save callback holds copies of the INN and the path, so a repeated save sends the same
  // ones.
  SubStockSave save = [c, inn, path = *path](std::string name, bool is_provider) {
    return c->create_stock(inn, std::move(name), path, is_provider);
  };
  auto shown =
      show_create_sub_stock_dialog(*self, selected->stock.is_provider, std::move(save), selected->stock.name);
  co_await std::move(shown);
}

// Two dialogs in a row: the organisation is picked first, and cancelling that ends the flow before
// anything is created. The same search is given to both, so it is copied into the first and moved
// only into the second.
Task<void> StockTreePage::create_top_level_flow(StockTreePage* self, std::string path) {
  StockTreeController* c = &self->controller_;
  OrgSearch search = [c](std::string query) { return c->search_orgs(std::move(query)); };
  OrgSearchDialogOptions options;
  options.title = UiText::key("ws_stock_select_org");
  options.allow_existing = true;
  options.on_search = search;
  auto picking = show_org_search_dialog(*self, std::move(options));
  std::optional<Org> org = co_await std::move(picking);
  if (!org) co_return;
  TopLevelStockSave save = [c, path](std::string inn, std::string name) {
    return c->create_stock(std::move(inn), std::move(name), path);
  };
  auto shown = show_create_top_level_stock_dialog(*self, std::move(org), std::move(save), std::move(search));
  co_await std::move(shown);
}

Task<void> StockTreePage::edit_flow(StockTreePage* self, Stock stock) {
  StockTreeController* c = &self->controller_;
  StockNameSave save = [c, id = stock.id](std::string name) { return c->update_stock(id, std::move(name)); };
  auto shown = show_edit_stock_dialog(*self, stock.name, std::move(save));
  co_await std::move(shown);
}

// Offers parents by one of two rules from look_, then moves the stock under the chosen one. The
// first rule shows stocks that cannot be chosen, while the second filters the list itself.
// Cancelling leaves the stock where it is.
Task<void> StockTreePage::move_flow(StockTreePage* self, Stock stock) {
  StockTreeController* c = &self->controller_;
  StockPickerOptions options;
  options.title = tr("ws_stock_move_title", {{"name", stock.name}});
  options.load_children = [c](std::string parent_id) { return c->list_child_stocks(std::move(parent_id)); };
  if (self->look_.move_within_branch) {
    // The whole tree; only its own top-level branch can be chosen, never
    // the stock itself nor one below it.
    options.can_select = [stock](const Stock& s) { return stock_move_target_in_branch(stock, s); };
  } else {
    // Its organisation's stocks only, never itself nor one below it.
    options.auto_expand_top_level = true;
    options.filter = [stock](const Stock& s) { return stock_move_target_of_organisation(stock, s); };
  }
  auto picking = show_stock_picker_dialog(
      *self, [c] { return c->list_top_stocks(); }, std::move(options));
  std::optional<Stock> parent = co_await std::move(picking);
  if (!parent) co_return;
  auto move = c->move_stock(stock.id, parent->id);
  const bool moved = co_await std::move(move);
  (void)moved;
}

Task<void> StockTreePage::delete_flow(StockTreePage* self, Stock stock) {
  auto asking =
      show_delete_confirm_dialog(*self, UiText::plain(tr("ws_stock_delete") + " «" + stock.name + "»?"),
                                 UiText::key("ws_stock_delete_warning"));
  std::optional<bool> yes = co_await std::move(asking);
  // A dialog closed without an answer and an explicit no both end here, so only a yes deletes.
  if (!yes || !*yes) co_return;
  auto deletion = self->controller_.delete_stock(stock.id);
  const bool deleted = co_await std::move(deletion);
  (void)deleted;
}

}  // namespace app
