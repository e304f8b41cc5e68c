#include "app/view/apps/workspace/warehouses/ws_stock_list_screen.h"

#include <gtkmm/spinner.h>

#include <algorithm>
#include <cmath>

#include "app/controller/apps/workspace/journal/journal_stock_quantity.h"
#include "app/controller/apps/workspace/warehouses/stock_operations.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/journal/product_journal_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/stock/stock_edit_dialogs.h"
#include "app/helpers/widgets/stock/stock_picker_dialogs.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

constexpr double kDivider = 8;
constexpr const char* kGreen = "#43A047";
constexpr const char* kBlue = "#1E88E5";
constexpr const char* kAmber = "#FFB300";
constexpr const char* kOrange = "#FB8C00";
constexpr const char* kRed = "#E53935";

std::string unit_name(const StockProductEntry& line) {
  return line.product_units ? line.product_units->base.name : std::string();
}

}  // namespace

TreeCardContent tree_card_content(int inner_height) {
  if (inner_height < 8) return TreeCardContent::nothing;
  if (inner_height < 48) return TreeCardContent::scaled_toolbar;
  if (inner_height < 68) return TreeCardContent::toolbar;
  return TreeCardContent::toolbar_and_tree;
}

double tree_toolbar_scale(int inner_height, int inner_width) {
  constexpr double kToolbarHeight = 36, kToolbarWidth = 5 * 36 + 4 * 8;
  if (tree_card_content(inner_height) != TreeCardContent::scaled_toolbar) return 1.0;
  return std::min({1.0, inner_height / kToolbarHeight, std::max(0.0, inner_width / kToolbarWidth)});
}

StockSplit split_panel_heights(double height, double share) {
  const double usable = std::max(0.0, height - kDivider);
  const double least = std::min(84.0, usable);
  const double preferred = std::clamp(148.0, least, std::max(least, usable));
  double panel_least = 280;
  if (usable < 280 + preferred) panel_least = std::clamp(usable - preferred, 0.0, 280.0);
  const double most = std::clamp(usable - panel_least, least, std::max(least, usable));
  const double floor = std::clamp(preferred, least, std::max(least, most));
  const double tree = std::clamp(share * usable, floor, std::max(floor, most));
  return {tree, usable - tree};
}

// --- StockProductsPanel ----------------------------------------------------------

StockProductsPanel::StockProductsPanel(WsStockListController& controller, LocalStorage* storage,
                                       std::function<void(const StockProductEntry&)> open_journal,
                                       StockProductOperations operations)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(controller),
      open_journal_(std::move(open_journal)),
      operations_(std::move(operations)) {
  table_ = storage ? std::make_unique<GenericTable>(*storage) : std::make_unique<GenericTable>(nullptr);
  const auto button = [this](const char* icon, const char* color, const char* key) {
    auto* b = Gtk::make_managed<StockToolbarButton>(icon, color, tr(TrKey(key)));
    b->set_action(nullptr);
    buttons_.pack_start(*b, Gtk::PACK_SHRINK);
    return b;
  };
  add_ = button("list-add-symbolic", kGreen, "ws_stock_add_product");
  transfer_ = button("media-playlist-shuffle-symbolic", kGreen, "ws_stock_transfer");
  inventory_ = button("view-list-symbolic", kBlue, "ws_stock_inventory");
  save_ = button("document-save-symbolic", kAmber, "ws_stock_save_to_file");
  add_csv_ = button("document-open-symbolic", kGreen, "ws_stock_add_product_csv");
  inventory_csv_ = button("x-office-spreadsheet-symbolic", kBlue, "ws_stock_inventory_csv");
  caption_.set_xalign(0);
  header_.pack_start(buttons_, Gtk::PACK_SHRINK);
  header_.pack_start(caption_, Gtk::PACK_SHRINK);
  header_.show_all();
  count_.set_margin_start(8);
  count_.set_margin_end(8);
  count_.show();
  pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
  show_all();
}

void StockProductsPanel::update_operations() {
  const bool busy = controller_.busy();
  const bool one_stock = controller_.balances_stock().has_value();
  const bool ticked = !controller_.ticked_products().empty();
  const auto set = [](StockToolbarButton* button, bool on, const std::function<void()>& run) {
    button->set_action(on && run ? run : std::function<void()>());
  };
  set(add_, one_stock && !ticked && !busy, operations_.add);
  set(transfer_, one_stock && ticked && !busy, operations_.transfer);
  set(inventory_, one_stock && ticked && !busy, operations_.inventory);
  set(save_, ticked, operations_.save);
  set(add_csv_, one_stock && !ticked && !busy, operations_.add_csv);
  set(inventory_csv_, one_stock && !ticked && !busy, operations_.inventory_csv);
}

std::vector<StockProductEntry> StockProductsPanel::ticked_lines() const {
  const auto& ticked = controller_.ticked_products();
  return ticked_stock_lines(controller_.products(), std::vector<std::string>(ticked.begin(), ticked.end()));
}

std::string StockProductsPanel::count_text() const {
  const std::string total = std::to_string(controller_.products_total());
  if (filter_.empty()) return total;
  const auto passing = stock_product_display_lines(controller_.products(), {}, filter_).size();
  return std::to_string(passing) + "/" + total;
}

void StockProductsPanel::rebuild() {
  shown_ = stock_product_display_lines(controller_.products(), controller_.ticked_products(), filter_);

  // Whose balances these are: product operations act on that one stock only.
  if (auto stock = controller_.balances_stock()) {
    caption_.set_value(UiText::key("ws_stock_balances_of", {{"name", stock->name}}));
  } else if (!controller_.ticked_stocks().empty()) {
    caption_.set_value(UiText::key("ws_stock_balances_merged",
                                   {{"count", std::to_string(controller_.ticked_stocks().size())}}));
  } else {
    caption_.set_value(UiText::plain(""));
  }

  std::vector<TableColumn> columns;
  columns.push_back(TableColumn::check_column());
  columns.push_back(table_text_column("name", "admin_product_name", 200, 120));
  columns.push_back(table_text_column("model", "ws_stock_col_model", 150, 100));
  columns.push_back(table_text_column("article", "admin_product_article", 130, 90));
  columns.push_back(table_text_column("manufacturer", "admin_product_manufacturer", 160, 100));
  columns.push_back(table_text_column("unit", "ws_stock_col_unit", 90, 60));
  columns.push_back(table_text_column("balance", "ws_stock_quantity", 110, 80));

  static const auto fields =
      TableFields::make({"check", "name", "model", "article", "manufacturer", "unit", "balance"});
  auto rows = std::make_shared<std::vector<TableRow>>();
  rows->reserve(shown_.size());
  for (const auto& line : shown_) {
    TableRow row(fields, std::vector<std::optional<std::string>>{"", line.product_name, line.product_model,
                                                                 line.product_article, line.manufacturer_name,
                                                                 unit_name(line),
                                                                 *format_journal_quantity(line.balance)});
    row.key = line.product_id;
    row.checked = controller_.ticked_products().count(line.product_id) > 0;
    rows->push_back(std::move(row));
  }
  count_.set_text(count_text());
  update_operations();

  GenericTableParams p;
  p.table_id = kTableId;
  p.columns = std::move(columns);
  p.rows = std::move(rows);
  p.is_loading = controller_.products_loading();
  p.filter_hint = tr("filter");
  p.empty_text =
      tr(TrKey(controller_.selected_node() || !controller_.ticked_stocks().empty() ? "ws_stock_no_products"
                                                                                   : "ws_stock_select_hint"));
  p.height = 600;
  p.row_height = 48;
  p.filter_buffer = filter_buffer_;
  p.show_toolbar = true;
  p.show_refresh_button = true;
  p.on_refresh = [this] { return controller_.refresh_products(); };
  p.on_filter_changed = [this](const std::string& text) {
    filter_ = text;
    rebuild();
  };
  p.filter_suffix = &count_;
  p.header = &header_;
  p.check_reset_token = controller_.products_version();
  p.on_row_checked = [this](const TableRowCheckEvent& e) { on_row_checked(e); };
  p.on_active_cell_changed = [this](const TableActiveCellEvent& e) { on_cell(e); };
  table_->update(std::move(p));
}

void StockProductsPanel::on_row_checked(const TableRowCheckEvent& event) {
  if (event.kind == TableRowCheckEvent::Kind::all) {
    if (!event.checked) {
      controller_.untick_all_products();
      return;
    }
    std::vector<std::string> ids;
    for (const auto& line : stock_product_display_lines(controller_.products(), {}, filter_)) {
      ids.push_back(line.product_id);
    }
    controller_.tick_products(ids);
    return;
  }
  if (!event.row || !event.row->key) return;
  controller_.set_product_ticked(*event.row->key, event.checked);
}

void StockProductsPanel::on_cell(const TableActiveCellEvent& event) {
  if (event.field == kTableCheckField) return;
  const TableGrid& grid = table_->model().grid();
  if (event.row_index >= grid.row_count()) return;
  const std::optional<std::string>& key = grid.row(event.row_index).key;
  if (!key) return;
  const StockProductEntry* line = controller_.find_product(*key);
  if (line && open_journal_) open_journal_(*line);
}

// --- WsStockListPage ----------------------------------------------------------------

WsStockListPage::WsStockListPage(WsStockListController& controller, LocalStorage* storage,
                                 AppearanceNotifier* appearance)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 24),
      controller_(controller),
      appearance_(appearance ? *appearance : own_appearance_),
      create_("list-add-symbolic", kGreen, tr("ws_stock_create")),
      move_("go-jump-symbolic", kBlue, tr("ws_stock_move")),
      edit_("document-edit-symbolic", kAmber, tr("ws_stock_edit")),
      block_("changes-prevent-symbolic", kOrange, tr("ws_stock_block")),
      delete_("user-trash-symbolic", kRed, tr("ws_stock_delete")) {
  set_margin_bottom(10);
  refresh_.set_image_from_icon_name("view-refresh-symbolic");
  refresh_.set_relief(Gtk::RELIEF_NONE);
  refresh_.set_tooltip_text(tr("refresh"));
  refresh_.signal_clicked().connect([this] { scope_.spawn(controller_.load_tree()); });
  trailing_.pack_start(refresh_, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("ws_nav_warehouses"), &trailing_),
             Gtk::PACK_SHRINK);

  for (auto* b : {&create_, &move_, &edit_, &block_, &delete_}) toolbar_.pack_start(*b, Gtk::PACK_SHRINK);
  // The slot lets the card be lower than the toolbar: the card then scales
  // the toolbar down itself.
  toolbar_.set_halign(Gtk::ALIGN_START);
  toolbar_slot_.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_EXTERNAL);
  toolbar_slot_.set_propagate_natural_height(true);
  toolbar_slot_.set_propagate_natural_width(true);
  toolbar_slot_.add(toolbar_);
  tree_card_.pack_start(toolbar_slot_, Gtk::PACK_SHRINK);
  tree_card_.signal_size_allocate().connect([this](Gtk::Allocation&) {
    // Not inside this allocation: after it.
    card_idle_.post([this] { fit_tree_card(); });
  });
  tree_scroller_.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  tree_scroller_.add(tree_rows_);
  tree_card_.pack_start(tree_scroller_, Gtk::PACK_EXPAND_WIDGET);
  set_widget_css(tree_card_,
                 "border-radius: 8px; border: 1px solid alpha(currentColor, 0.12); padding: 8px;");

  products_ = std::make_unique<StockProductsPanel>(
      controller_, storage, [this](const StockProductEntry& line) { scope_.spawn(journal_flow(this, line)); },
      product_operations());
  paned_.pack1(tree_card_, true, false);
  paned_.pack2(*products_, true, false);
  paned_.set_wide_handle(true);
  set_widget_css(paned_, "paned > separator { min-height: 8px; }");
  paned_.signal_size_allocate().connect([this](Gtk::Allocation&) { apply_split(); });
  paned_.property_position().signal_changed().connect([this] {
    if (placing_) return;
    // A drag of the divider: the tree's share follows it.
    const double usable = std::max(1.0, paned_.get_allocated_height() - kDivider);
    tree_share_ = std::clamp(paned_.get_position() / usable, 0.15, 0.85);
    apply_split();
  });
  paned_.set_margin_top(24);
  pack_start(paned_, Gtk::PACK_EXPAND_WIDGET);

  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, WsStockListController::kTreeRegion))
      tree_idle_.post([this] { rebuild_tree(); });
    if (Controller::targets(ids, WsStockListController::kToolbarRegion)) update_toolbar();
    if (Controller::targets(ids, WsStockListController::kProductsRegion)) {
      products_idle_.post([this] { products_->rebuild(); });
    }
  });
  rebuild_tree();
  update_toolbar();
  show_all();
}

WsStockListPage::~WsStockListPage() {
  updates_.disconnect();
  scope_.cancel_all();
  if (catalogue_) catalogue_->on_close();
}

ProductListController& WsStockListPage::catalogue() {
  if (!catalogue_) {
    catalogue_ = std::make_unique<ProductListController>(appearance_);
    catalogue_->on_init();
  }
  return *catalogue_;
}

void WsStockListPage::apply_split() {
  const int height = paned_.get_allocated_height();
  if (height <= 1) return;
  const StockSplit split = split_panel_heights(height, tree_share_);
  const int position = static_cast<int>(split.tree);
  if (paned_.get_position() == position) return;
  placing_ = true;
  paned_.set_position(position);
  placing_ = false;
}

void WsStockListPage::fit_tree_card() {
  constexpr int kInset = 2 * 8 + 2 * 1;  // the card's padding and border
  const int height = tree_card_.get_allocated_height() - kInset;
  const int width = tree_card_.get_allocated_width() - kInset;
  const TreeCardContent content = tree_card_content(height);
  const double scale = tree_toolbar_scale(height, width);
  card_content_ = content;
  toolbar_slot_.set_visible(content != TreeCardContent::nothing);
  tree_scroller_.set_visible(content == TreeCardContent::toolbar_and_tree);
  toolbar_.set_spacing(static_cast<int>(std::lround(8 * scale)));
  for (auto* b : {&create_, &move_, &edit_, &block_, &delete_}) b->set_scale(scale);
}

StockTreeTile* WsStockListPage::tile(const std::string& stock_id) {
  for (auto* child : tree_rows_.get_children()) {
    auto* t = dynamic_cast<StockTreeTile*>(child);
    if (t && t->stock_id() == stock_id) return t;
  }
  return nullptr;
}

void WsStockListPage::rebuild_tree() {
  for (auto* child : tree_rows_.get_children()) tree_rows_.remove(*child);
  if (controller_.tree_loading()) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(24, 24);
    spinner->start();
    tree_rows_.pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  } else {
    tree_rows_.pack_start(
        *Gtk::make_managed<RootTreeTile>(controller_.root_selected(), [this] { controller_.select_root(); }),
        Gtk::PACK_SHRINK);
    const auto& selected = controller_.selected_node();
    for (const auto& node : controller_.flat_visible_nodes()) {
      StockTreeTileOptions o;
      o.selected = !controller_.root_selected() && selected && selected->stock.id == node->stock.id;
      o.show_check = true;
      o.checked = controller_.is_ticked(node->stock.id);
      o.show_blocked = true;
      o.on_tap = [this, node] { controller_.start(controller_.select_node(node)); };
      o.on_toggle = [this, node] { controller_.start(controller_.toggle_node(node)); };
      o.on_check = [this, node] { controller_.start(controller_.toggle_check(node)); };
      tree_rows_.pack_start(*Gtk::make_managed<StockTreeTile>(*node, std::move(o)), Gtk::PACK_SHRINK);
    }
  }
  tree_rows_.show_all();
}

void WsStockListPage::update_toolbar() {
  const bool busy = controller_.busy();
  refresh_.set_sensitive(!busy && !controller_.tree_loading());
  const StockNodePtr& selected = controller_.selected_node();
  const bool can = selected && !busy;
  create_.set_action(busy ? std::function<void()>() : [this] { open_create(); });
  move_.set_action(can ? std::function<void()>([this] { open_move(); }) : nullptr);
  edit_.set_action(can ? std::function<void()>([this] { open_edit(); }) : nullptr);
  delete_.set_action(can ? std::function<void()>([this] { open_delete(); }) : nullptr);
  const bool blocked = selected && selected->stock.is_blocked;
  block_.set_look(blocked ? "changes-allow-symbolic" : "changes-prevent-symbolic", blocked ? kGreen : kOrange,
                  tr(TrKey(blocked ? "ws_stock_unblock" : "ws_stock_block")));
  block_.set_action(can ? std::function<void()>([this] { toggle_block(); }) : nullptr);
  if (products_) products_->update_operations();
}

Task<void> WsStockListPage::run_bool(Task<bool> task) {
  const bool done = co_await std::move(task);
  (void)done;
}

void WsStockListPage::open_create() {
  scope_.spawn(create_flow(this));
}

void WsStockListPage::open_edit() {
  if (auto node = controller_.selected_node()) scope_.spawn(edit_flow(this, node->stock));
}

void WsStockListPage::open_move() {
  if (auto node = controller_.selected_node()) scope_.spawn(move_flow(this, node->stock));
}

void WsStockListPage::open_delete() {
  if (auto node = controller_.selected_node()) scope_.spawn(delete_flow(this, node->stock));
}

void WsStockListPage::toggle_block() {
  auto node = controller_.selected_node();
  if (!node) return;
  if (node->stock.is_blocked) {
    scope_.spawn(run_bool(controller_.unblock_stock(node->stock.id)));
  } else {
    scope_.spawn(run_bool(controller_.block_stock(node->stock.id)));
  }
}

Task<void> WsStockListPage::create_flow(WsStockListPage* self) {
  WsStockListController* c = &self->controller_;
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
  const std::string inn = root && !root->stock.inn.empty() ? root->stock.inn : selected->stock.inn;
  SubStockSave save = [c, inn, path = *path](std::string name, bool is_provider) {
    return c->create_stock(inn, std::move(name), path, is_provider);
  };
  auto shown =
      show_create_sub_stock_dialog(*self, selected->stock.is_provider, std::move(save), selected->stock.name);
  co_await std::move(shown);
}

Task<void> WsStockListPage::create_top_level_flow(WsStockListPage* self, std::string path) {
  WsStockListController* c = &self->controller_;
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

Task<void> WsStockListPage::edit_flow(WsStockListPage* self, Stock stock) {
  WsStockListController* c = &self->controller_;
  StockNameSave save = [c, id = stock.id](std::string name) { return c->update_stock(id, std::move(name)); };
  auto shown = show_edit_stock_dialog(*self, stock.name, std::move(save));
  co_await std::move(shown);
}

Task<void> WsStockListPage::move_flow(WsStockListPage* self, Stock stock) {
  WsStockListController* c = &self->controller_;
  StockPickerOptions options;
  options.title = tr("ws_stock_move_title", {{"name", stock.name}});
  options.load_children = [c](std::string parent_id) { return c->list_child_stocks(std::move(parent_id)); };
  options.auto_expand_top_level = true;
  // Within its organisation only, and never below itself.
  options.filter = [stock](const Stock& s) {
    return s.inn == stock.inn && s.path != stock.path && s.path.rfind(stock.path + ".", 0) != 0;
  };
  auto picking = show_stock_picker_dialog(
      *self, [c] { return c->list_top_stocks(); }, std::move(options));
  std::optional<Stock> parent = co_await std::move(picking);
  if (!parent) co_return;
  auto move = c->move_stock(stock.id, parent->id);
  const bool moved = co_await std::move(move);
  (void)moved;
}

Task<void> WsStockListPage::delete_flow(WsStockListPage* self, Stock stock) {
  auto asking =
      show_delete_confirm_dialog(*self, UiText::plain(tr("ws_stock_delete") + " «" + stock.name + "»?"),
                                 UiText::key("ws_stock_delete_warning"));
  std::optional<bool> yes = co_await std::move(asking);
  if (!yes || !*yes) co_return;
  auto deletion = self->controller_.delete_stock(stock.id);
  const bool deleted = co_await std::move(deletion);
  (void)deleted;
}

Task<void> WsStockListPage::journal_flow(WsStockListPage* self, StockProductEntry line) {
  ProductJournalArgs args;
  args.product_article = line.product_article;
  args.product_id = line.product_id;
  args.product_model = line.product_model;
  args.product_name = line.product_name;
  // Counted quantities are reconstructed from one stock's own balance; a
  // merged sum belongs to no stock, so the journal then covers all stocks.
  if (auto stock = self->controller_.balances_stock()) {
    args.stock_id = stock->id;
    args.stock_balance = line.balance;
  }
  auto shown = show_product_journal_dialog(*self, std::move(args));
  co_await std::move(shown);
}

// --- WsStockListScreen ----------------------------------------------------------

WsStockListScreen::WsStockListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(frame.registry.find_or_put<WsStockListController>([&frame] {
        return std::make_unique<WsStockListController>(frame.customizer.notifier(),
                                                       ws_stock_list_environment());
      })) {
  auto& l = ServiceLocator::instance();
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  page_ = std::make_unique<WsStockListPage>(controller_, storage, &frame.customizer.notifier());
  layout_ = std::make_unique<Layout>(frame, *page_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The controller stays registered with the route: coming back finds the
// same tree, selection and ticks.
WsStockListScreen::~WsStockListScreen() {
  layout_.reset();
  page_.reset();
}

}  // namespace app
