/*
 * Holds the planned positions of the selected stock, or of all ticked stocks, and runs the writes
 * on them. Each load takes a ticket from plans_generation_ and, back from an await, drops its
 * answer if a newer load or clear_rows has come between. A write sets busy, calls the use case,
 * tells the outcome, reloads after success and clears busy on each way out. The free functions at
 * the top do the filtering and quantity texts without a controller, and the CSV coroutines work on
 * a copy of the environment, so they do not depend on the controller's life.
 */
#include "app/controller/apps/workspace/ws_supply_plan_list_controller.h"

#include <stdexcept>

#include "app/controller/apps/workspace/journal/journal_stock_quantity.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/domain/usecases/ws_supply_plans_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/decimal/decimal.h"

namespace app {
// The lambdas look a service up at each call, not while the environment is built, so a family
// registered later is found by the next call.
SupplyPlanListEnvironment supply_plan_list_environment() {
  SupplyPlanListEnvironment env;
  env.tree = stock_tree_environment();
  env.supply_plans = [] { return ServiceLocator::instance().find<WsSupplyPlansUseCases>(); };
  env.products = [] { return ServiceLocator::instance().find<ProductsUseCases>(); };
  env.show_notice = [](AppMessageStatus status, std::string text) {
    // Without a registered notifier the notice is dropped silently.
    if (auto* n = ServiceLocator::instance().find<AppTooltipNotifier>())
      n->show_resolved({status, std::move(text), std::nullopt});
  };
  return env;
}

std::string format_plan_quantity(const std::string& text) {
  return *format_journal_quantity(text);
}

// A stored text that does not parse goes into the edit field unchanged, so the user sees what is
// stored rather than an empty field.
std::string editable_plan_quantity(const std::string& text) {
  const auto value = Decimal::parse(text);
  return value ? value->to_plain_display() : text;
}

// "Bolt  M8" gives "bolt" and "m8": the second space finds `word` empty and adds nothing. A blank
// filter gives no words, which supply_plan_matches takes as a match for every position.
std::vector<std::string> filter_words(const std::string& filter) {
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word, so no push is needed after the loop.
  for (char c : text::to_lower(filter) + " ") {
    // Splitting byte by byte does not cut a UTF-8 character: these four values do not occur inside
    // a multi-byte one.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value; clear() makes it empty for the next word.
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// All words must be found, but each may be in a different field: "bolt acme" passes when the name
// holds "bolt" and the manufacturer "acme". Only the fields are lowered here, so the words must
// come in lower case, as filter_words gives them.
bool supply_plan_matches(const SupplyPlan& plan, const std::vector<std::string>& words) {
  // The texts stay separate instead of being joined, so a word cannot match across the end of one
  // and the start of the next.
  std::vector<std::string> fields = {plan.product_name,      plan.product_model, plan.product_article,
                                     plan.manufacturer_name, plan.unit_name,     plan.provider_name,
                                     plan.planned_qty};
  if (plan.note) fields.push_back(*plan.note);
  for (auto& field : fields) field = text::to_lower(field);
  for (const auto& word : words) {
    bool found = false;
    for (const auto& field : fields) {
      if (field.find(word) != std::string::npos) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

std::vector<SupplyPlan> filtered_supply_plans(const std::vector<SupplyPlan>& plans,
                                              const std::string& filter) {
  // The filter is split once, before the loop, and not again for each position.
  const auto words = filter_words(filter);
  std::vector<SupplyPlan> out;
  for (const auto& plan : plans) {
    if (supply_plan_matches(plan, words)) out.push_back(plan);
  }
  return out;
}

// Two passes keep the list's order inside both groups. With positions A, B, C, only C ticked and a
// filter that only A passes, the rows are C, A.
std::vector<SupplyPlan> supply_plan_display_rows(const std::vector<SupplyPlan>& plans,
                                                 const std::set<std::string>& ticked,
                                                 const std::string& filter) {
  const auto words = filter_words(filter);
  std::vector<SupplyPlan> rows;
  for (const auto& plan : plans) {
    if (ticked.count(plan.id)) rows.push_back(plan);
  }
  for (const auto& plan : plans) {
    // The tick is tested again here so that a ticked position which also passes the filter is not
    // shown twice.
    if (!ticked.count(plan.id) && supply_plan_matches(plan, words)) rows.push_back(plan);
  }
  return rows;
}

// Without a dot find() gives npos and substr takes the whole text: "12.40.7" gives "12", and "12"
// stays "12".
std::string root_path_segment(const std::string& path) {
  return path.substr(0, path.find('.'));
}

// The result is the cleaned text, not the parsed number printed again: " 2,50 " gives "2.50" with
// its last zero kept. "0", "0,0" and "-1" give none.
std::optional<std::string> normalized_positive_quantity(const std::string& typed) {
  std::string text = text::trim(typed);
  for (char& c : text) {
    // A comma is not read as a thousands separator: "1,000" becomes "1.000", which is one.
    if (c == ',') c = '.';
  }
  const auto value = Decimal::parse(text);
  if (!value || !(*value > Decimal::parse("0").value())) return std::nullopt;
  return text;
}

// The base class is initialised before the members, so env.tree is read while `env` is still
// whole; only then is `env` moved into plan_env_.
WsSupplyPlanListController::WsSupplyPlanListController(AppearanceNotifier& appearance,
                                                       SupplyPlanListEnvironment env)
    : StockTreeController(appearance, env.tree, {kTreeRegion, kToolbarRegion, kPlansRegion}),
      plan_env_(std::move(env)) {}

// The inherited scope outlives this class's own members. Cancelling here stops its tasks while
// plans_ and the ticks they use still exist.
WsSupplyPlanListController::~WsSupplyPlanListController() {
  scope().cancel_all();
}

// Throws when the family is not registered. The loads and writes call this inside their try
// blocks, so the exception is shown like a failed request instead of leaving the coroutine.
WsSupplyPlansUseCases& WsSupplyPlanListController::supply_plans() {
  WsSupplyPlansUseCases* use_cases = plan_env_.supply_plans ? plan_env_.supply_plans() : nullptr;
  if (!use_cases) throw std::logic_error("the supply plans are not registered");
  return *use_cases;
}

void WsSupplyPlanListController::notice(AppMessageStatus status, std::string text) {
  if (plan_env_.show_notice) plan_env_.show_notice(status, std::move(text));
}

// The position buttons read `busy` too: they follow it at once.
void WsSupplyPlanListController::set_plans_busy(bool busy) {
  set_busy(busy);
  update({kPlansRegion});
}

// Ticks belong to the rows being replaced, so they go at the start of a load, not at its end. The
// loading flag is turned off by the load that holds the newest ticket, or by clear_rows; an
// overtaken load must leave it alone.
Generation::Ticket WsSupplyPlanListController::begin_load() {
  plans_loading_ = true;
  selected_plan_ids_.clear();
  update({kPlansRegion});
  return plans_generation_.next();
}

// A load answers for the selection and ticks that started it; once another
// load has started (or the list was emptied) its answer is dropped.
Task<void> WsSupplyPlanListController::load_rows_for_node(StockNodePtr node) {
  const Generation::Ticket generation = begin_load();
  // The failure is kept rather than shown in the catch block, because the ticket is checked first:
  // an error of an overtaken load must not appear over the newer list.
  std::exception_ptr failure;
  PaginatedSupplyPlans page;
  try {
    auto call = supply_plans().list_supply_plans_paginated(node->stock.id);
    page = co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  // No member may be written between the await and this check, or an old answer would overwrite
  // the rows of a newer selection.
  if (!plans_generation_.is_current(generation)) co_return;
  if (failure) {
    // The rows of the stock selected before must not remain under the new one.
    plans_.clear();
    plans_total_ = 0;
  } else {
    plans_ = std::move(page.items);
    plans_total_ = page.total;
  }
  ++plans_version_;
  plans_loading_ = false;
  plans_load_failed_ = failure != nullptr;
  if (failure) show_error(failure, "ws_supply_plan.load.failed");
  update({kPlansRegion});
}

// Stocks are asked one after another, so the rows stand in the order of ticked_stocks(). With no
// ticked stock the loop does not run and the list ends empty without a failure.
Task<void> WsSupplyPlanListController::load_rows_for_checked() {
  const Generation::Ticket generation = begin_load();
  // A copy, so that ticks changed during the awaits do not disturb the loop.
  const std::vector<std::string> ids = ticked_stocks();
  std::vector<SupplyPlan> all;
  std::exception_ptr failure;
  for (const auto& id : ids) {
    try {
      auto call = supply_plans().list_supply_plans_paginated(id);
      PaginatedSupplyPlans page = co_await std::move(call);
      all.insert(all.end(), std::make_move_iterator(page.items.begin()),
                 std::make_move_iterator(page.items.end()));
    } catch (...) {
      failure = std::current_exception();
    }
    // Checked after each stock's answer, so an overtaken load also stops asking for the remaining
    // stocks.
    if (!plans_generation_.is_current(generation)) co_return;
    if (failure) break;
  }
  // The rows are published only when each stock has answered; a failure at the third stock also
  // discards what the first two gave.
  if (!failure) {
    plans_ = std::move(all);
    // Counted from the rows gathered, since each page's total covers one stock: 3 and 2 positions
    // make 5.
    plans_total_ = static_cast<std::int64_t>(plans_.size());
    ++plans_version_;
  }
  plans_loading_ = false;
  plans_load_failed_ = failure != nullptr;
  if (failure) show_error(failure, "ws_supply_plan.load.failed");
  update({kPlansRegion});
}

// Ticks go with the rows: an emptied list leaves nothing ticked that a
// delete could act on unseen.
void WsSupplyPlanListController::clear_rows() {
  // Makes a running load's ticket stale, so it cannot refill the list. That load then returns
  // without touching the flags, which is why they are reset here.
  plans_generation_.invalidate();
  plans_.clear();
  plans_total_ = 0;
  plans_loading_ = false;
  plans_load_failed_ = false;
  selected_plan_ids_.clear();
}

void WsSupplyPlanListController::set_plan_ticked(const std::string& plan_id, bool ticked) {
  if (plan_id.empty()) return;
  if (ticked) {
    selected_plan_ids_.insert(plan_id);
  } else {
    selected_plan_ids_.erase(plan_id);
  }
  update({kPlansRegion});
}

// Adds to the ticks already there, and redraws once for the whole batch.
void WsSupplyPlanListController::tick_plans(const std::vector<std::string>& plan_ids) {
  for (const auto& id : plan_ids) {
    if (!id.empty()) selected_plan_ids_.insert(id);
  }
  update({kPlansRegion});
}

void WsSupplyPlanListController::untick_all_plans() {
  selected_plan_ids_.clear();
  update({kPlansRegion});
}

// Also false while busy, which the writes hold until their reload has ended.
bool WsSupplyPlanListController::can_add() const {
  return ticked_stocks().empty() && selected_plan_ids_.empty() && selected_node() && !busy();
}

// The pointer leads into plans_ and is invalid once a load or clear_rows replaces the rows; do not
// keep it across an await.
const SupplyPlan* WsSupplyPlanListController::find_plan(const std::string& plan_id) const {
  for (const auto& plan : plans_) {
    if (plan.id == plan_id) return &plan;
  }
  return nullptr;
}

// Null also when the one ticked id is not among the loaded positions.
const SupplyPlan* WsSupplyPlanListController::plan_to_edit() const {
  if (selected_plan_ids_.size() != 1) return nullptr;
  return find_plan(*selected_plan_ids_.begin());
}

std::optional<std::string> WsSupplyPlanListController::checked_quantity(const std::string& typed) {
  auto quantity = normalized_positive_quantity(typed);
  if (!quantity) notice(AppMessageStatus::error, tr("ws_supply_plan_qty_required"));
  return quantity;
}

// --- writes ----------------------------------------------------------------------

Work<bool> WsSupplyPlanListController::create_supply_plan(NewSupplyPlan plan) {
  co_await changes("change_supply_plan_create");
  // Nothing resets busy by itself: each return after this line must turn it off first.
  set_plans_busy(true);
  try {
    auto call = supply_plans().create_supply_plan(std::move(plan));
    std::string answer = co_await std::move(call);
    (void)answer;
  } catch (...) {
    show_error(std::current_exception(), "ws_supply_plan.create.failed");
    set_plans_busy(false);
    co_return false;
  }
  if (env().show_info) env().show_info("ws_supply_plan.created");
  // Decided after the answer has come, not when the request starts. Three positions created in one
  // open dialog cause one reload at its closing; if the dialog closed before the answer, the count
  // is 0 and the reload runs here.
  if (adding_dialogs_ > 0) {
    added_unshown_ = true;
  } else {
    auto reload = refresh_plans();
    co_await std::move(reload);
  }
  set_plans_busy(false);
  co_return true;
}

void WsSupplyPlanListController::end_adding() {
  if (adding_dialogs_ > 0) --adding_dialogs_;
  // The count is tested first, so the flag is consumed only by the last dialog: with two open, the
  // first closing goes from 2 to 1 and leaves it set, the second reaches 0 and reloads.
  if (adding_dialogs_ == 0 && std::exchange(added_unshown_, false)) (void)refresh_plans();
}

Work<bool> WsSupplyPlanListController::update_supply_plan(SupplyPlanChange change) {
  co_await changes("change_supply_plan_update");
  set_plans_busy(true);
  try {
    auto call = supply_plans().update_supply_plan(std::move(change));
    std::string answer = co_await std::move(call);
    (void)answer;
  } catch (...) {
    show_error(std::current_exception(), "ws_supply_plan.update.failed");
    set_plans_busy(false);
    co_return false;
  }
  if (env().show_info) env().show_info("ws_supply_plan.updated");
  // Reached only after success; a failed update leaves the position ticked, so plan_to_edit still
  // finds it for another try.
  selected_plan_ids_.clear();
  auto reload = refresh_plans();
  co_await std::move(reload);
  set_plans_busy(false);
  co_return true;
}

namespace {

// The positions of a CSV file sent, and what the server did told; false,
// the failure shown, when it failed. Nothing of a controller, so it can
// finish after its screen is gone.
Task<bool> send_supply_plan_csv(SupplyPlanListEnvironment env, SupplyPlanCsvImport import) {
  BatchResult result;
  try {
    WsSupplyPlansUseCases* plans = env.supply_plans ? env.supply_plans() : nullptr;
    if (!plans) throw std::logic_error("the supply plans are not registered");
    auto call = plans->create_supply_plan_csv(std::move(import));
    result = co_await std::move(call);
  } catch (...) {
    if (env.tree.show_error)
      env.tree.show_error(std::current_exception(), "ws_supply_plan.create_csv.failed");
    co_return false;
  }
  const std::string count = std::to_string(result.count);
  // Refused rows do not make the import a failure: a count of 8 with 2 errors gives a warning with
  // both numbers and still answers true, so the caller reloads and shows the 8.
  const auto [status, text] =
      result.errors.empty()
          ? std::pair(AppMessageStatus::info, tr("ws_supply_plan_csv_done", {{"count", count}}))
          : std::pair(AppMessageStatus::warn,
                      tr("ws_supply_plan_csv_partly",
                         {{"count", count}, {"errors", std::to_string(result.errors.size())}}));
  if (env.show_notice) env.show_notice(status, text);
  co_return true;
}

// A supply-plan CSV import from its picked file to the server's answer,
// told; nothing of a controller, so it can finish after its screen is gone.
Task<bool> prepare_and_send_supply_plan_csv(SupplyPlanListEnvironment env, std::shared_ptr<PlatformFile> file,
                                            SupplyPlanCsvImport import) {
  // `env` is a parameter held in the coroutine's frame, so the reference stays valid across the
  // awaits. It is moved away at the end, so neither lambda may be called after that.
  const auto tell = [&env](AppMessageStatus status, std::string text) {
    if (env.show_notice) env.show_notice(status, std::move(text));
  };
  const auto fail = [&env](std::exception_ptr error, const char* key) {
    if (env.tree.show_error) env.tree.show_error(error, key);
  };
  auto read = read_import_file_quietly(
      std::move(file), [&tell] { tell(AppMessageStatus::error, tr("import_file_too_large")); });
  std::optional<PickedFileBytes> picked = co_await std::move(read);
  // An oversized file has been told by the callback above; nothing more is told here.
  if (!picked) co_return false;
  const CsvHeaderController& header = CsvHeaderController::nine_columns();
  CsvImportResult csv;
  try {
    auto normalising = header.normalize_import_off_loop(std::move(picked->bytes));
    csv = co_await std::move(normalising);
  } catch (const CsvFormatError&) {
    std::string expected;
    for (const auto& name : header.localized_headers()) expected += (expected.empty() ? "" : ";") + name;
    if (env.tree.show_screen_error)
      env.tree.show_screen_error(tr("ws_supply_plan_csv_bad_header", {{"header", expected}}));
    co_return false;
  } catch (...) {
    fail(std::current_exception(), "ws_supply_plan.read_csv.failed");
    co_return false;
  }
  import.data = std::move(csv.bytes);
  auto call = send_supply_plan_csv(std::move(env), std::move(import));
  const bool sent = co_await std::move(call);
  co_return sent;
}

}  // namespace

Work<bool> WsSupplyPlanListController::create_supply_plan_csv(SupplyPlanCsvImport import) {
  co_await changes("change_supply_plan_import");
  set_plans_busy(true);
  auto call = send_supply_plan_csv(plan_env_, std::move(import));
  const bool sent = co_await std::move(call);
  // True also after a partly refused import, whose accepted positions need the reload. Failures
  // were shown by the callee and come back as false.
  if (sent) {
    auto reload = refresh_plans();
    co_await std::move(reload);
  }
  set_plans_busy(false);
  co_return sent;
}

Work<bool> WsSupplyPlanListController::import_supply_plan_csv(std::shared_ptr<PlatformFile> file,
                                                              SupplyPlanCsvImport import) {
  // Not a coroutine itself: the whole run, from reading the file to the reload, is handed over as
  // one change.
  return as_change(this, changes("change_supply_plan_import"),
                   run_csv_import(std::move(file), std::move(import)));
}

Task<bool> WsSupplyPlanListController::run_csv_import(std::shared_ptr<PlatformFile> file,
                                                      SupplyPlanCsvImport import) {
  set_plans_busy(true);
  // Gets its own copy of the environment and no pointer to the controller; only the steps after
  // the await use members.
  auto prepared = prepare_and_send_supply_plan_csv(plan_env_, std::move(file), std::move(import));
  const bool sent = co_await std::move(prepared);
  if (sent) {
    auto reload = refresh_plans();
    co_await std::move(reload);
  }
  set_plans_busy(false);
  co_return sent;
}

Work<bool> WsSupplyPlanListController::delete_supply_plan_batch(std::vector<std::string> ids) {
  co_await changes("change_supply_plan_delete");
  // An empty list ends before busy is set and before any request, and tells nothing.
  if (ids.empty()) co_return false;
  set_plans_busy(true);
  BatchResult result;
  try {
    auto call = supply_plans().delete_supply_plan_batch(std::move(ids));
    result = co_await std::move(call);
  } catch (...) {
    show_error(std::current_exception(), "ws_supply_plan.delete.failed");
    set_plans_busy(false);
    co_return false;
  }
  // The count comes from the server's answer; `ids` has been moved into the request and can no
  // longer be counted.
  const std::string count = std::to_string(result.count);
  if (result.errors.empty()) {
    notice(AppMessageStatus::info, tr("ws_supply_plan_deleted", {{"count", count}}));
  } else {
    notice(AppMessageStatus::warn, tr("ws_supply_plan_deleted_partly",
                                      {{"count", count}, {"errors", std::to_string(result.errors.size())}}));
  }
  // Positions the server refused to delete lose their tick too, and come back unticked with the
  // reload.
  selected_plan_ids_.clear();
  auto reload = refresh_plans();
  co_await std::move(reload);
  set_plans_busy(false);
  co_return true;
}

// Leaves busy alone, so searching products neither blocks a write nor waits for one.
Work<PaginatedProducts> WsSupplyPlanListController::list_products(int page, int limit,
                                                                  std::optional<std::string> search) {
  try {
    ProductsUseCases* products = plan_env_.products ? plan_env_.products() : nullptr;
    if (!products) throw std::logic_error("the products are not registered");
    auto call = products->list_products(limit, page, std::move(search), true);
    PaginatedProducts found = co_await std::move(call);
    co_return found;
  } catch (...) {
    show_error(std::current_exception(), "ws_stock.list_products.failed");
  }
  // Reached only after a failure has been shown; the caller gets a page to display and needs no
  // catch of its own.
  PaginatedProducts empty;
  empty.limit = 20;
  co_return empty;
}

}  // namespace app
