/*
 * Shows the supply plans of the stock selected in a tree and runs the dialogs that add, import,
 * edit, delete and open them. The screen takes its controller from the frame's registry and builds
 * the page, which builds the panel and gives it actions. An action starts a flow, a coroutine in
 * the page's scope, that asks its questions in dialogs and then hands the work to the controller.
 * Flows copy the stock, plan or ids they act on before the first wait, so a changed selection does
 * not redirect them. The panel holds no plan data of its own beyond the rows last shown.
 */
#include "app/view/apps/workspace/ws_supply_plan_list_screen.h"

#include <algorithm>

#include "app/di/service_locator.h"
#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"
#include "app/helpers/widgets/stock/add_product_dialog.h"
#include "app/helpers/widgets/stock/stock_edit_dialogs.h"
#include "app/helpers/widgets/stock/stock_picker_dialogs.h"
#include "app/helpers/widgets/supply_plans/supply_plan_substitutions_dialog.h"
#include "app/helpers/widgets/tracked.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

constexpr const char* kGreen = "#43A047";
constexpr const char* kBlue = "#1E88E5";
constexpr const char* kRed = "#E53935";

}  // namespace

// --- SupplyPlansPanel --------------------------------------------------------------

SupplyPlansPanel::SupplyPlansPanel(WsSupplyPlanListController& controller, LocalStorage* storage,
                                   Actions actions)
    : StockRowsPanel(storage), controller_(controller), actions_(std::move(actions)) {
  // The buttons are created without actions; rebuild() supplies them, so it has to come after
  // these four lines.
  add_ = StockRowsPanel::add_button("list-add-symbolic", kGreen, "ws_supply_plan_add_product");
  import_ = StockRowsPanel::add_button("document-open-symbolic", kGreen, "ws_supply_plan_add_product_csv");
  edit_ = StockRowsPanel::add_button("document-edit-symbolic", kBlue, "ws_supply_plan_edit_product");
  delete_ = StockRowsPanel::add_button("user-trash-symbolic", kRed, "ws_supply_plan_delete_product");
  rebuild();
  show_all();
}

// Gives the total alone when the filter has no words, otherwise matches and total: 3 matches among
// 12 plans read "3/12".
std::string SupplyPlansPanel::count_text() const {
  const std::string total = std::to_string(controller_.plans_total());
  if (filter_words(filter()).empty()) return total;
  return std::to_string(filtered_supply_plans(controller_.plans(), filter()).size()) + "/" + total;
}

// Recomputes everything the panel shows from the controller: the rows, which buttons work, and the
// texts. Nothing is patched in place, so calling it again after any change is enough.
void SupplyPlansPanel::rebuild() {
  shown_ = supply_plan_display_rows(controller_.plans(), controller_.selected_plan_ids(), filter());

  const bool busy = controller_.busy();
  const auto& ticked = controller_.selected_plan_ids();
  // A button that may not be used gets an empty function in place of its action.
  const auto action = [](bool on, const std::function<void()>& f) {
    return on ? f : std::function<void()>();
  };
  add_->set_action(action(controller_.can_add(), actions_.add));
  import_->set_action(action(controller_.can_add(), actions_.import));
  // Editing needs exactly one ticked plan, deleting at least one, and neither is offered while the
  // controller is busy. With two ticked, edit is off and delete is on.
  edit_->set_action(action(ticked.size() == 1 && !busy, actions_.edit));
  delete_->set_action(action(!ticked.empty() && !busy, actions_.remove));

  Content c;
  c.table_id = kTableId;
  c.columns.push_back(TableColumn::check_column());
  c.columns.push_back(table_text_column("product", "ws_supply_plan_col_product", 200, 120));
  c.columns.push_back(table_text_column("model", "ws_stock_col_model", 150, 100));
  c.columns.push_back(table_text_column("article", "admin_product_article", 130, 80));
  c.columns.push_back(table_text_column("manufacturer", "admin_product_manufacturer", 180, 100));
  c.columns.push_back(table_text_column("unit", "ws_stock_col_unit", 100, 60));
  c.columns.push_back(table_text_column("quantity", "ws_supply_plan_col_planned_qty", 130, 80));
  c.columns.push_back(table_text_column("provider", "ws_supply_plan_col_provider", 200, 120));
  c.columns.push_back(table_text_column("note", "ws_supply_plan_col_note", 200, 100));

  // Names the cells by position for the rows below; the nine values there must keep this order.
  // The first, empty one belongs to the check column.
  static const auto fields = TableFields::make(
      {"check", "product", "model", "article", "manufacturer", "unit", "quantity", "provider", "note"});
  auto rows = std::make_shared<std::vector<TableRow>>();
  rows->reserve(shown_.size());
  for (const auto& plan : shown_) {
    TableRow row(fields, std::vector<std::optional<std::string>>{
                             "", plan.product_name, plan.product_model, plan.product_article,
                             plan.manufacturer_name, plan.unit_name, format_plan_quantity(plan.planned_qty),
                             plan.provider_name, plan.note.value_or("")});
    // The plan's id is the row's identity: the same kind of id is expected by tick() and open(),
    // which pass it to the controller.
    row.key = plan.id;
    row.checked = ticked.count(plan.id) > 0;
    rows->push_back(std::move(row));
  }
  c.rows = std::move(rows);
  c.loading = controller_.plans_loading();
  c.failed = controller_.plans_load_failed();
  // An empty table means different things: with a stock selected it has no plans, without one the
  // user is asked to choose a stock.
  c.empty_text =
      tr(TrKey(controller_.selected_node() ? "ws_supply_plan_no_products" : "ws_supply_plan_select_hint"));
  c.count = count_text();
  c.version = controller_.plans_version();
  c.refresh = [this] { return controller_.refresh_plans(); };
  show(std::move(c));
}

void SupplyPlansPanel::tick(const std::string& key, bool ticked) {
  controller_.set_plan_ticked(key, ticked);
}

// Ticking covers the plans that match the current filter, so hidden ones are not added to the
// selection. Unticking passes no filter to the controller.
void SupplyPlansPanel::tick_all(bool ticked) {
  if (!ticked) {
    controller_.untick_all_plans();
    return;
  }
  std::vector<std::string> ids;
  for (const auto& plan : filtered_supply_plans(controller_.plans(), filter())) ids.push_back(plan.id);
  controller_.tick_plans(ids);
}

// Ticking a row never opens its substitutions (the base skips the check column).
void SupplyPlansPanel::open(const std::string& key) {
  // The plan may have gone since the row was drawn; then the click does nothing.
  const SupplyPlan* plan = controller_.find_plan(key);
  if (plan && actions_.open) actions_.open(*plan);
}

// --- WsSupplyPlanListPage ----------------------------------------------------------

WsSupplyPlanListPage::WsSupplyPlanListPage(WsSupplyPlanListController& controller, LocalStorage* storage,
                                           AppearanceNotifier& appearance)
    : StockTreePage(controller, "ws_supply_plan_title",
                    // Red 400 for a blocked stock's name.
                    StockTreeLook{.blocked_color = "#EF5350", .move_within_branch = true}),
      controller_(controller),
      creator_(appearance) {
  // The panel knows nothing of dialogs or coroutines: it gets plain functions, each of which
  // spawns a flow in the page's scope, so that the destructor can cancel those still waiting.
  SupplyPlansPanel::Actions actions;
  actions.add = [this] { scope().spawn(add_flow(this)); };
  actions.import = [this] { scope().spawn(import_flow(this)); };
  actions.edit = [this] {
    // The controller is asked again at the click, and a null answer starts nothing. edit_flow()
    // takes the plan by value, so the pointer is not needed once the flow has begun.
    if (const SupplyPlan* plan = controller_.plan_to_edit()) scope().spawn(edit_flow(this, *plan));
  };
  actions.remove = [this] { scope().spawn(delete_flow(this)); };
  actions.open = [this](const SupplyPlan& plan) { scope().spawn(substitutions_flow(this, plan)); };
  plans_ = std::make_unique<SupplyPlansPanel>(controller_, storage, std::move(actions));
  set_panel(*plans_);
  show_all();
}

// The flows use the product creator: they end before it goes.
WsSupplyPlanListPage::~WsSupplyPlanListPage() {
  scope().cancel_all();
}

// The position buttons follow `busy` as well as the rows.
void WsSupplyPlanListPage::rebuild_panel() {
  plans_->rebuild();
}

// Asks for the stock that will supply the target. The result is empty when nothing was chosen, and
// the callers then stop without changing anything.
Task<std::optional<Stock>> WsSupplyPlanListPage::pick_provider(WsSupplyPlanListPage* self, Stock target) {
  WsSupplyPlanListController* c = &self->controller_;
  StockPickerOptions options;
  options.title = tr("ws_supply_plan_select_provider");
  options.top_level_only = true;
  // The candidates are top-level stocks, and the one whose path equals the target's root segment
  // is left out, so a stock cannot be supplied from the branch it belongs to.
  const std::string root = root_path_segment(target.path);
  options.filter = [root](const Stock& s) { return s.path != root; };
  auto picking = show_stock_picker_dialog(
      *self, [c] { return c->list_top_stocks(); }, std::move(options));
  std::optional<Stock> provider = co_await std::move(picking);
  co_return provider;
}

// The returned function holds the controller and not the page, so a dialog can go on listing
// products without touching the page. It is shared by the add and substitutions dialogs.
ProductListing WsSupplyPlanListPage::product_listing() {
  WsSupplyPlanListController* c = &controller_;
  return [c](int page, int limit, std::optional<std::string> query) {
    return c->list_products(page, limit, std::move(query));
  };
}

namespace {

// The add-position dialog's time on screen, however its flow ends: the
// controller then shows the positions it added, with one reload.
class AddingPositions {
 public:
  explicit AddingPositions(WsSupplyPlanListController* controller) : controller_(controller) {
    // Paired with end_adding() in the destructor, so the pair holds on an early return, an
    // exception or a cancelled coroutine as well.
    controller->begin_adding();
  }
  ~AddingPositions() {
    // The controller may be destroyed before this guard; the tracked pointer is then empty and the
    // call is skipped.
    if (controller_) controller_->end_adding();
  }
  // A copy would call end_adding() a second time for one begin_adding().
  AddingPositions(const AddingPositions&) = delete;
  AddingPositions& operator=(const AddingPositions&) = delete;

 private:
  Tracked<WsSupplyPlanListController> controller_;
};

}  // namespace

// Picks a provider, then shows the dialog that creates positions for the selected stock. Without a
// selected stock, or when no provider is chosen, it ends before anything is started.
Task<void> WsSupplyPlanListPage::add_flow(WsSupplyPlanListPage* self) {
  WsSupplyPlanListController* c = &self->controller_;
  StockNodePtr node = c->selected_node();
  if (!node) co_return;
  // Copied before the first wait: the user may select another node while the picker is open, and
  // the positions must still go to the stock this flow began with.
  const Stock target = node->stock;
  auto picking = pick_provider(self, target);
  std::optional<Stock> provider = co_await std::move(picking);
  if (!provider) co_return;

  // Created after the provider is known, so a cancelled picker never enters the adding state. It
  // lives in the coroutine's frame until the dialog's wait at the end is over.
  AddingPositions adding(c);
  AddProductToStockOptions options;
  options.list_products = self->product_listing();
  options.create_product = [self](DialogCloser) { return self->creator_.create_and_return(*self); };
  options.target_stock_name = target.name;
  options.title = UiText::key("ws_supply_plan_add_product");
  options.save_label = UiText::key("ws_supply_plan_add_position_btn");
  options.additional_info = {{tr("ws_supply_plan_col_provider"), provider->name}};
  // Holds what the positions from this dialog have in common. Each save copies it and fills in the
  // rest, so one save leaves nothing behind for the next.
  NewSupplyPlan base;
  base.provider_id = provider->id;
  base.target_id = target.id;
  // The creation runs in the controller: the dialog may close (and the page
  // go) while it runs.
  options.save = [c, base](std::string product_id, std::string quantity, std::optional<std::string> note,
                           std::optional<std::vector<std::string>> document_ids) {
    NewSupplyPlan plan = base;
    plan.product_id = std::move(product_id);
    plan.planned_qty = std::move(quantity);
    plan.note = std::move(note);
    // No document list is sent on as an empty one.
    plan.document_ids = document_ids.value_or(std::vector<std::string>{});
    return c->create_supply_plan(std::move(plan));
  };
  auto shown = show_add_product_after_search(*self, std::move(options));
  co_await std::move(shown);
}

Task<void> WsSupplyPlanListPage::edit_flow(WsSupplyPlanListPage* self, SupplyPlan plan) {
  WsSupplyPlanListController* c = &self->controller_;
  // The form shows the exact decimal; left as shown, the stored text goes
  // back unchanged (a note edit never rewrites the quantity).
  const std::string shown_qty = editable_plan_quantity(plan.planned_qty);
  SupplyPlanFormArgs args;
  args.product_name = plan.product_name;
  args.lines = {tr("ws_supply_plan_col_provider") + ": " + plan.provider_name};
  args.quantity = shown_qty;
  args.note = plan.note;
  // Captures the controller and copies of the plan and the shown text, not the page, so saving
  // does not depend on the page still being there.
  SupplyPlanSave save = [c, plan, shown_qty](std::string quantity, std::optional<std::string> note) {
    return update_position(c, plan, shown_qty, std::move(quantity), std::move(note));
  };
  auto shown = show_edit_supply_plan_dialog(*self, std::move(args), std::move(save));
  co_await std::move(shown);
}

// Sends an edited position, returning false without a request when the controller rejects the
// quantity. Provider, target and product are carried over from the plan, as the form changes just
// the quantity and the note.
Task<bool> WsSupplyPlanListPage::update_position(WsSupplyPlanListController* c, SupplyPlan plan,
                                                 std::string shown_qty, std::string quantity,
                                                 std::optional<std::string> note) {
  // Compares with the text the form first showed. Suppose "2.500" is stored and shown as "2.5":
  // leaving "2.5" sends "2.500" back, while typing "3" goes through checked_quantity().
  const std::optional<std::string> qty =
      quantity == shown_qty ? std::optional<std::string>(plan.planned_qty) : c->checked_quantity(quantity);
  if (!qty) co_return false;
  SupplyPlanChange change;
  change.id = plan.id;
  change.provider_id = plan.provider_id;
  change.target_id = plan.target_id;
  change.product_id = plan.product_id;
  change.planned_qty = *qty;
  change.note = std::move(note);
  auto update = c->update_supply_plan(std::move(change));
  const bool done = co_await std::move(update);
  co_return done;
}

// Asks in turn for the provider, the documents and the file, and stops at the first question left
// unanswered. Nothing is sent to the controller until all three are settled.
Task<void> WsSupplyPlanListPage::import_flow(WsSupplyPlanListPage* self) {
  WsSupplyPlanListController* c = &self->controller_;
  StockNodePtr node = c->selected_node();
  if (!node) co_return;
  const Stock target = node->stock;
  auto picking = pick_provider(self, target);
  std::optional<Stock> provider = co_await std::move(picking);
  if (!provider) co_return;
  auto asking = show_bulk_operation_documents_dialog(*self, tr("ws_supply_plan_add_product_csv"));
  std::optional<std::vector<std::string>> documents = co_await std::move(asking);
  // Missing and empty differ here: no value means the dialog was dismissed, while an empty list
  // means going on without documents.
  if (!documents) co_return;

  std::shared_ptr<PlatformFile> picked;
  // Covers the choice of the file alone. A failure is reported through the controller and ends the
  // flow, whereas a dismissed chooser gives a null file and ends it quietly below.
  try {
    auto pick = pick_import_file(platform_files(), {"csv"});
    picked = co_await std::move(pick);
  } catch (...) {
    c->report_failure(std::current_exception(), "ws_supply_plan.read_csv.failed");
    co_return;
  }
  // Checked again this late because another operation may have started while the dialogs were
  // open.
  if (!picked || c->busy()) co_return;
  // Busy from here: the file is read and prepared by the controller's
  // operation, which finishes even if the page is left.
  SupplyPlanCsvImport import;
  import.provider_id = provider->id;
  import.target_id = target.id;
  import.document_ids = std::move(*documents);
  auto sending = c->import_supply_plan_csv(std::move(picked), std::move(import));
  const bool sent = co_await std::move(sending);
  (void)sent;
}

Task<void> WsSupplyPlanListPage::delete_flow(WsSupplyPlanListPage* self) {
  WsSupplyPlanListController* c = &self->controller_;
  // Copied before the question, so the number the user confirms is the number deleted even if
  // ticks change meanwhile. With three ticked plans the question ends in " (3)?".
  const std::vector<std::string> ids(c->selected_plan_ids().begin(), c->selected_plan_ids().end());
  if (ids.empty()) co_return;
  auto asking = show_delete_confirm_dialog(
      *self, UiText::plain(tr("ws_supply_plan_delete_product") + " (" + std::to_string(ids.size()) + ")?"),
      UiText::key("ws_supply_plan_delete_warning"));
  std::optional<bool> yes = co_await std::move(asking);
  // Both a dismissed dialog and an explicit no leave the plans alone.
  if (!yes || !*yes) co_return;
  auto deletion = c->delete_supply_plan_batch(ids);
  const bool deleted = co_await std::move(deletion);
  (void)deleted;
}

Task<void> WsSupplyPlanListPage::substitutions_flow(WsSupplyPlanListPage* self, SupplyPlan plan) {
  auto shown = show_supply_plan_substitutions_dialog(*self, std::move(plan), self->product_listing());
  co_await std::move(shown);
}

// --- WsSupplyPlanListScreen ----------------------------------------------------------

WsSupplyPlanListScreen::WsSupplyPlanListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(frame.registry.find_or_put<WsSupplyPlanListController>([&frame] {
        // Runs when the registry has no such controller yet; otherwise the existing one is reused,
        // along with its state. The frame is captured by reference, for use during this call.
        return std::make_unique<WsSupplyPlanListController>(frame.customizer.notifier(),
                                                            supply_plan_list_environment());
      })) {
  auto& l = ServiceLocator::instance();
  // Storage is optional, and a null pointer is passed down to the panel when none is registered.
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  // The page has to exist before the layout, which is given a reference to it.
  page_ = std::make_unique<WsSupplyPlanListPage>(controller_, storage, frame.customizer.notifier());
  // The frame does not scroll: the split shares the height it gives.
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.scrollable = false});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The controller stays registered with the route.
WsSupplyPlanListScreen::~WsSupplyPlanListScreen() {
  // The reverse of construction: the layout refers to the page, so it goes first.
  layout_.reset();
  page_.reset();
}

}  // namespace app
