/*
 * Keeps the product balances shown below the stock tree and books stock changes. The base's rows
 * hooks load the lines of the selected stock, or the merged lines of the ticked ones, and a
 * generation ticket lets only the newest load write the shared product state. A receipt,
 * inventory, transfer or CSV booking is wrapped as a callable, which a free function runs for the
 * acting user and whose outcome it tells; a successful one is followed by a refresh of the rows.
 * The import methods check and rewrite the CSV before they reach that booking step.
 */
#include "app/controller/apps/workspace/warehouses/ws_stock_list_controller.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "app/controller/apps/workspace/warehouses/stock_operations.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/decimal/decimal.h"

namespace app {
namespace {

bool contains_lower(std::string_view haystack, const std::string& lower_needle) {
  return text::to_lower(haystack).find(lower_needle) != std::string::npos;
}

std::string base_unit_name(const StockProductEntry& line) {
  return line.product_units ? line.product_units->base.name : std::string();
}

Task<std::optional<MoveProductResult>> as_batch(Task<MoveProductResult> call) {
  MoveProductResult result = co_await std::move(call);
  co_return result;
}

// Awaits a call that answers with a plain string, so that its failure still surfaces, and drops
// the string. The empty optional makes book_for_acting_user show done_key as plain information
// instead of wording a batch notice.
Task<std::optional<MoveProductResult>> as_single(Task<std::string> call) {
  std::string entry = co_await std::move(call);
  (void)entry;
  co_return std::nullopt;
}

using StockBooking =
    std::function<Task<std::optional<MoveProductResult>>(WsStocksUseCases&, std::string user_id)>;

// A booking's call for the acting user, and what the server did told; false,
// with the failure shown, when it failed. It takes nothing of a controller:
// a confirmed import books after its screen is gone.
Task<bool> book_for_acting_user(WsStockListEnvironment env, StockBooking booking, std::string warning_key,
                                std::string done_key, std::string failed_key) {
  std::optional<MoveProductResult> result;
  try {
    // An unset callback and an unregistered service become exceptions, so they end the same way as
    // a server failure: shown with failed_key, then false.
    if (!env.acting_user_id) throw std::logic_error("no acting user");
    auto reading = env.acting_user_id();
    std::string user_id = co_await std::move(reading);
    WsStocksUseCases* stocks = env.stocks ? env.stocks() : nullptr;
    if (!stocks) throw std::logic_error("the workspace stocks are not registered");
    auto call = booking(*stocks, std::move(user_id));
    result = co_await std::move(call);
  } catch (...) {
    if (env.show_error) env.show_error(std::current_exception(), failed_key);
    co_return false;
  }
  // Told outside the try block, so an exception while wording the outcome is not reported as a
  // failed booking.
  if (result) {
    BatchNotice notice = batch_notice(*result, warning_key, done_key);
    if (env.show_notice) env.show_notice(notice.warning, std::move(notice.text));
  } else if (env.show_info) {
    env.show_info(done_key);
  }
  co_return true;
}

// A stock CSV import from its file (read first when given) to the server's
// answer, told: the file's reading, its header's check and its rewriting on
// workers, then the booking.
Task<bool> prepare_and_book_stock_csv(WsStockListEnvironment env, bool inventory,
                                      std::shared_ptr<PlatformFile> file, std::vector<std::uint8_t> bytes,
                                      std::optional<std::vector<std::string>> document_ids,
                                      std::string stock_id) {
  // Without a file the bytes parameter already holds the content; with one, the file's content
  // replaces it.
  if (file) {
    auto read = read_import_file_quietly(std::move(file), [env] {
      if (env.show_error_text) env.show_error_text(tr("import_file_too_large"));
    });
    std::optional<PickedFileBytes> picked = co_await std::move(read);
    // The callback above tells of a file that is too large. A read that ends without content for
    // another reason gives false with no text from here.
    if (!picked) co_return false;
    bytes = std::move(picked->bytes);
  }
  const auto& columns = CsvHeaderController::nine_columns();
  // Stays empty when the format was refused, and the check after the handler then tells the user
  // which header is expected.
  std::optional<CsvImportResult> csv;
  try {
    auto normalising = columns.normalize_import_off_loop(std::move(bytes));
    csv = co_await std::move(normalising);
  } catch (const CsvFormatError&) {
    csv.reset();
  }
  if (!csv) {
    std::string header;
    // Joins the names with semicolons and no leading one: a, b and c give "a;b;c".
    for (const auto& name : columns.localized_headers()) header += (header.empty() ? "" : ";") + name;
    if (env.show_screen_error) env.show_screen_error(tr("ws_stock_csv_bad_header", {{"header", header}}));
    co_return false;
  }
  SharedBytes data = std::move(csv->bytes);
  // The import is put together inside the callable because the user id is known only once
  // book_for_acting_user has read it. The captures are copied into it, since a lambda that is not
  // mutable cannot move from them.
  StockBooking booking = [=](WsStocksUseCases& s, std::string user_id) {
    StockCsvImport import{data, stock_id, std::move(user_id), document_ids};
    return as_batch(inventory ? s.inventory_csv(std::move(import)) : s.add_product_csv(std::move(import)));
  };
  // Only the chosen branch is evaluated, so env and booking are moved from once. The flag must
  // pick the same kind here as inside the callable, or the message would name the wrong operation.
  auto booked =
      inventory ? book_for_acting_user(std::move(env), std::move(booking), "ws_stock_csv_inventory_partial",
                                       "ws_stock_csv_inventory_done", "ws_stock.inventory_csv.failed")
                : book_for_acting_user(std::move(env), std::move(booking), "ws_stock_csv_add_partial",
                                       "ws_stock_csv_add_done", "ws_stock.add_product_csv.failed");
  const bool done = co_await std::move(booked);
  co_return done;
}

}  // namespace

WsStockListEnvironment ws_stock_list_environment() {
  WsStockListEnvironment env;
  // Assigns the base part alone, so the stock tree's own callbacks are in place and the lines
  // below add what this screen needs beyond them.
  static_cast<StockTreeEnvironment&>(env) = stock_tree_environment();
  env.products = [] { return ServiceLocator::instance().find<ProductsUseCases>(); };
  env.acting_user_id = [] { return signed_in_user_id(); };
  env.show_notice = [](bool warning, std::string text) {
    if (auto* n = ServiceLocator::instance().find<AppTooltipNotifier>())
      n->show_resolved({warning ? AppMessageStatus::warn : AppMessageStatus::info, std::move(text)});
  };
  env.show_error_text = [](std::string text) {
    if (auto* n = ServiceLocator::instance().find<AppTooltipNotifier>()) n->show_error_text(std::move(text));
  };
  return env;
}

// Adds up the lines of one product over several stocks, in the order in which the products first
// appear. index maps a product id to its place in merged: p1 with 2, p2 with 1 and p1 with 3 give
// p1 with 5 and p2 with 1. The other fields stay those of the first line, and a product with a
// single line keeps its balance text untouched.
std::vector<StockProductEntry> merge_stock_balances(const std::vector<StockProductEntry>& lines) {
  std::vector<StockProductEntry> merged;
  std::map<std::string, std::size_t> index;
  for (const auto& line : lines) {
    const auto [it, added] = index.emplace(line.product_id, merged.size());
    if (added) {
      merged.push_back(line);
      continue;
    }
    StockProductEntry& first = merged[it->second];
    first.balance =
        (Decimal::parse_or_zero(first.balance) + Decimal::parse_or_zero(line.balance)).to_string();
  }
  return merged;
}

// f must already be lower case, as stock_product_display_lines hands it over, because only the
// line's texts are lowered for the comparison. A match in one field is enough, the balance text
// included.
bool stock_product_matches(const StockProductEntry& line, const std::string& f) {
  if (f.empty()) return true;
  return contains_lower(line.product_name, f) || contains_lower(line.product_model, f) ||
         contains_lower(line.product_article, f) || contains_lower(line.manufacturer_name, f) ||
         (line.product_units && contains_lower(base_unit_name(line), f)) || contains_lower(line.balance, f);
}

// Ticked lines come first and ignore the filter, so a ticked product stays in view while another
// is searched for. Two passes keep the products' own order inside both groups: for a, b, c with c
// ticked, an empty filter gives c, a, b.
std::vector<StockProductEntry> stock_product_display_lines(const std::vector<StockProductEntry>& products,
                                                           const std::set<std::string>& ticked,
                                                           const std::string& filter) {
  const std::string f = text::to_lower(filter);
  std::vector<StockProductEntry> lines;
  for (const auto& line : products) {
    if (ticked.count(line.product_id)) lines.push_back(line);
  }
  for (const auto& line : products) {
    if (!ticked.count(line.product_id) && stock_product_matches(line, f)) lines.push_back(line);
  }
  return lines;
}

// The base takes a copy of its own part of env. Bases are built before members, so env is still
// whole at that point and is moved from only afterwards.
WsStockListController::WsStockListController(AppearanceNotifier& appearance, WsStockListEnvironment env)
    : StockTreeController(appearance, env, {kTreeRegion, kToolbarRegion, kProductsRegion}),
      ws_env_(std::move(env)) {}

WsStockListController::~WsStockListController() {
  scope().cancel_all();
}

void WsStockListController::clear_rows() {
  clear_products();
}

Task<void> WsStockListController::load_rows_for_node(StockNodePtr node) {
  return load_products_for_node(std::move(node));
}

Task<void> WsStockListController::load_rows_for_checked() {
  return load_products_for_checked();
}

// --- balances ------------------------------------------------------------------

// An emptied panel drops the loads still running: their lines belong to a
// stock no longer shown.
void WsStockListController::clear_products() {
  products_generation_.invalidate();
  products_.clear();
  products_total_ = 0;
  products_loading_ = false;
  ticked_products_.clear();
  products_load_failed_ = false;
  ++products_version_;
}

Work<void> WsStockListController::refresh_products() {
  return refresh_rows();
}

// Both loads begin here, before they await anything. The product ticks are dropped because they
// refer to lines about to be replaced, and the new ticket outdates those handed out before.
Generation::Ticket WsStockListController::begin_products_load() {
  products_loading_ = true;
  ticked_products_.clear();
  update({kProductsRegion});
  return products_generation_.next();
}

// A load answers for the selection and ticks that started it; once another
// load has started (or the panel was emptied) its answer is dropped, so a
// booking never sends one stock's lines against another.
Task<void> WsStockListController::load_products_for_node(StockNodePtr node) {
  const Generation::Ticket generation = begin_products_load();
  // The failure is kept rather than shown in the handler, so that an outdated load drops its error
  // as well as its lines.
  std::exception_ptr failure;
  std::vector<StockProductEntry> lines;
  try {
    auto call = stocks().get_stock_balances(node->stock.id);
    lines = co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  // products_loading_ is left alone here, because it now belongs to the newer load or was already
  // lowered by clear_products.
  if (!products_generation_.is_current(generation)) co_return;
  // After a failure lines is empty, so products_ is emptied too; products_load_failed_ tells this
  // apart from a stock without products.
  products_ = std::move(lines);
  products_load_failed_ = failure != nullptr;
  products_total_ = static_cast<std::int64_t>(products_.size());
  ++products_version_;
  products_loading_ = false;
  if (failure) show_error(failure, "ws_stock.load_products.failed");
  update({kProductsRegion});
}

Task<void> WsStockListController::load_products_for_checked() {
  const Generation::Ticket generation = begin_products_load();
  // A copy, because the ticks may change while the requests are awaited.
  const std::vector<std::string> ids = ticked_stocks();
  std::vector<StockProductEntry> all;
  std::exception_ptr failure;
  // The stocks are asked one after the other and the first failure ends the loop: with A, B and C
  // ticked and B failing, C is not asked for.
  for (const auto& id : ids) {
    try {
      auto call = stocks().get_stock_balances(id);
      std::vector<StockProductEntry> lines = co_await std::move(call);
      all.insert(all.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    } catch (...) {
      failure = std::current_exception();
    }
    // Checked after each wait and before the failure is looked at, so an outdated load stops
    // without further requests or an error message.
    if (!products_generation_.is_current(generation)) co_return;
    if (failure) break;
  }
  if (!failure) {
    // Merged only after every stock has answered, so a sum over some of the stocks is not shown as
    // the total.
    products_ = merge_stock_balances(all);
    products_total_ = static_cast<std::int64_t>(products_.size());
    products_load_failed_ = false;
    ++products_version_;
  } else {
    products_load_failed_ = true;
  }
  products_loading_ = false;
  if (failure) show_error(failure, "ws_stock.load_products.failed");
  update({kProductsRegion});
}

void WsStockListController::set_product_ticked(const std::string& product_id, bool ticked) {
  if (ticked) {
    ticked_products_.insert(product_id);
  } else {
    ticked_products_.erase(product_id);
  }
  update({kProductsRegion});
}

void WsStockListController::tick_products(const std::vector<std::string>& product_ids) {
  ticked_products_.insert(product_ids.begin(), product_ids.end());
  update({kProductsRegion});
}

void WsStockListController::untick_all_products() {
  ticked_products_.clear();
  update({kProductsRegion});
}

// The pointer goes into products_ and is good only until a load replaces the lines or
// clear_products empties them. Null when no line has the id.
const StockProductEntry* WsStockListController::find_product(const std::string& product_id) const {
  for (const auto& line : products_) {
    if (line.product_id == product_id) return &line;
  }
  return nullptr;
}

// The one stock the balances belong to, or none. Without ticks it is the selected stock. With one
// tick it is that stock, provided its node is in a loaded level. With two or more ticks the lines
// are sums over several stocks, so no single stock fits them.
std::optional<Stock> WsStockListController::balances_stock() const {
  if (ticked_stocks().empty())
    return selected_node() ? std::optional<Stock>(selected_node()->stock) : std::nullopt;
  if (ticked_stocks().size() == 1) {
    if (auto node = find_stock_node(roots(), ticked_stocks().front())) return node->stock;
  }
  return std::nullopt;
}

// A receipt goes to the selected stock alone, so a single tick is already enough to get none.
std::optional<Stock> WsStockListController::receipt_stock() const {
  if (!ticked_stocks().empty() || !selected_node()) return std::nullopt;
  return selected_node()->stock;
}

// Asks for a selection on top of what balances_stock needs, so a lone tick with nothing selected
// gives none. With both a selection and one tick, the ticked stock is the answer, not the selected
// one.
std::optional<Stock> WsStockListController::quantities_stock() const {
  if (!selected_node()) return std::nullopt;
  return balances_stock();
}

// --- bookings ------------------------------------------------------------------

Task<bool> WsStockListController::run_booking(Booking booking, std::string warning_key, std::string done_key,
                                              std::string failed_key) {
  // Stays on through the refresh as well, so after a successful booking the screen is busy until
  // the reload of the rows has ended.
  set_busy(true);
  auto call = book_for_acting_user(ws_env_, std::move(booking), std::move(warning_key), std::move(done_key),
                                   std::move(failed_key));
  const bool booked = co_await std::move(call);
  // A failure was already shown by book_for_acting_user, so here it only skips the refresh.
  if (booked) {
    auto refresh = refresh_products();
    co_await std::move(refresh);
  }
  set_busy(false);
  co_return booked;
}

Work<bool> WsStockListController::add_product_to_stock(std::optional<std::vector<std::string>> document_ids,
                                                       std::optional<std::string> note,
                                                       std::string product_id, std::string quantity,
                                                       std::string stock_id) {
  // Captured by value, because the callable runs only after the user id was read, when this method
  // has returned and its parameters are gone. The other bookings below do the same.
  Booking booking = [=](WsStocksUseCases& s, std::string user_id) {
    JournalReceipt receipt;
    receipt.product_id = product_id;
    receipt.quantity = quantity;
    receipt.stock_dt_id = stock_id;
    receipt.user_id = std::move(user_id);
    receipt.note = note;
    receipt.document_ids = document_ids;
    return as_single(s.create_journal_entry(std::move(receipt)));
  };
  // The warning key is empty because as_single leaves no batch result, and the key is used only to
  // word one.
  return as_change(
      this, changes("change_stock_receipt"),
      run_booking(std::move(booking), "", "ws_stock.product_added", "ws_stock.add_product.failed"));
}

Work<bool> WsStockListController::inventory_stock(std::optional<std::vector<std::string>> document_ids,
                                                  std::optional<std::string> note, StockQuantities items,
                                                  std::string stock_id) {
  Booking booking = [=](WsStocksUseCases& s, std::string user_id) {
    StockInventory inventory;
    inventory.stock_id = stock_id;
    inventory.quantities = items;
    inventory.user_id = std::move(user_id);
    inventory.note = note;
    inventory.document_ids = document_ids;
    return as_batch(s.inventory_stock(std::move(inventory)));
  };
  return as_change(this, changes("change_stock_inventory"),
                   run_booking(std::move(booking), "ws_stock_inventory_partial", "ws_stock_inventory_done",
                               "ws_stock.inventory.failed"));
}

Work<bool> WsStockListController::move_product(std::optional<std::vector<std::string>> document_ids,
                                               std::string from_stock_id, std::optional<std::string> note,
                                               StockQuantities items, std::string to_stock_id) {
  // The move is a single call carrying both stock ids, not a removal followed by a receipt.
  Booking booking = [=](WsStocksUseCases& s, std::string user_id) {
    StockTransfer transfer;
    transfer.from_stock_id = from_stock_id;
    transfer.to_stock_id = to_stock_id;
    transfer.quantities = items;
    transfer.user_id = std::move(user_id);
    transfer.note = note;
    transfer.document_ids = document_ids;
    return as_batch(s.move_product(std::move(transfer)));
  };
  return as_change(this, changes("change_stock_transfer"),
                   run_booking(std::move(booking), "ws_stock_transfer_partial", "ws_stock_transfer_done",
                               "ws_stock.move_product.failed"));
}

// Books the bytes as they are given, without a header check or rewriting; import_stock_csv is the
// way in that does both first.
Work<bool> WsStockListController::add_product_csv(std::vector<std::uint8_t> bytes,
                                                  std::optional<std::vector<std::string>> document_ids,
                                                  std::string stock_id) {
  return as_change(this, changes("change_stock_import"),
                   book_csv(false, std::move(bytes), std::move(document_ids), std::move(stock_id)));
}

Work<bool> WsStockListController::inventory_csv(std::vector<std::uint8_t> bytes,
                                                std::optional<std::vector<std::string>> document_ids,
                                                std::string stock_id) {
  return as_change(this, changes("change_stock_import"),
                   book_csv(true, std::move(bytes), std::move(document_ids), std::move(stock_id)));
}

Work<bool> WsStockListController::import_stock_csv(bool inventory, std::vector<std::uint8_t> bytes,
                                                   std::optional<std::vector<std::string>> document_ids,
                                                   std::string stock_id) {
  return as_change(
      this, changes("change_stock_import"),
      run_csv_import(inventory, nullptr, std::move(bytes), std::move(document_ids), std::move(stock_id)));
}

Work<bool> WsStockListController::import_stock_csv_file(bool inventory, std::shared_ptr<PlatformFile> file,
                                                        std::optional<std::vector<std::string>> document_ids,
                                                        std::string stock_id) {
  // The empty bytes are filled from the file, which is read as the first step of the import.
  return as_change(
      this, changes("change_stock_import"),
      run_csv_import(inventory, std::move(file), {}, std::move(document_ids), std::move(stock_id)));
}

Task<bool> WsStockListController::run_csv_import(bool inventory, std::shared_ptr<PlatformFile> file,
                                                 std::vector<std::uint8_t> bytes,
                                                 std::optional<std::vector<std::string>> document_ids,
                                                 std::string stock_id) {
  set_busy(true);
  // The wrong header's bar belongs to the screen: told only while it is
  // still shown (not once its route has left, the import kept for its
  // change).
  WsStockListEnvironment env = ws_env_;
  if (env.show_screen_error)
    env.show_screen_error = [this, show = env.show_screen_error](std::string text) {
      if (!kept() && !closed()) show(std::move(text));
    };
  auto prepared = prepare_and_book_stock_csv(std::move(env), inventory, std::move(file), std::move(bytes),
                                             std::move(document_ids), std::move(stock_id));
  const bool booked = co_await std::move(prepared);
  // False covers a file without content, a refused header and a failed booking alike; the rows are
  // reloaded only after a booking that went through.
  if (booked) {
    auto refresh = refresh_products();
    co_await std::move(refresh);
  }
  set_busy(false);
  co_return booked;
}

Task<bool> WsStockListController::book_csv(bool inventory, SharedBytes bytes,
                                           std::optional<std::vector<std::string>> document_ids,
                                           std::string stock_id) {
  Booking booking = [=](WsStocksUseCases& s, std::string user_id) {
    StockCsvImport import{bytes, stock_id, std::move(user_id), document_ids};
    return as_batch(inventory ? s.inventory_csv(std::move(import)) : s.add_product_csv(std::move(import)));
  };
  // The flag that picked the server call above must also pick the keys, so that an inventory is
  // not reported as added products.
  if (inventory) {
    return run_booking(std::move(booking), "ws_stock_csv_inventory_partial", "ws_stock_csv_inventory_done",
                       "ws_stock.inventory_csv.failed");
  }
  return run_booking(std::move(booking), "ws_stock_csv_add_partial", "ws_stock_csv_add_done",
                     "ws_stock.add_product_csv.failed");
}

Work<PaginatedProducts> WsStockListController::list_products(int page, int limit,
                                                             std::optional<std::string> search) {
  try {
    ProductsUseCases* products = ws_env_.products ? ws_env_.products() : nullptr;
    if (!products) throw std::logic_error("the products are not registered");
    // The use case takes limit before page, the reverse of this method's order. Both are plain
    // ints here, so swapping them would compile unnoticed.
    auto call = products->list_products(limit, page, std::move(search), true);
    PaginatedProducts answer = co_await std::move(call);
    co_return answer;
  } catch (...) {
    show_error(std::current_exception(), "ws_stock.list_products.failed");
  }
  // After a failure the caller gets a page built here instead of an exception, with page 1 and
  // limit 20 whatever it asked for.
  PaginatedProducts empty;
  empty.page = 1;
  empty.limit = 20;
  co_return empty;
}

}  // namespace app
