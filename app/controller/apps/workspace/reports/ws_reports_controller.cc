/*
 * Launches the workspace reports. Each show method asks the launch UI for its choices one after
 * another, packs them into a Fetch and passes it to run_report, which sends the request, keeps the
 * controller's state and shows the answer or the failure. A cancelled choice ends the launch
 * before run_report, so the state of the earlier report stays untouched. Launches share that
 * state, and a counter lets only the latest one finish. The list methods at the end read stocks
 * and products directly from the use cases. on_init must run first, since it looks up the
 * services.
 */
#include "app/controller/apps/workspace/reports/ws_reports_controller.h"

#include <fmt/format.h>

#include <map>
#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/domain/usecases/ws_reports_use_cases.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/localizations/localization_extension.h"

namespace app {
namespace {

// Gives null instead of failing when the service is missing; the lack is reported later, when a
// report or list needs it.
template <typename T>
T* registered() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<T>() ? &l.get<T>() : nullptr;
}

// Lifts a typed report call into the variant that run_report handles. The task is taken by value
// so that this coroutine owns it while it waits; a failure passes through unchanged.
template <typename R>
Task<WsReport> as_report(Task<R> task) {
  R report = co_await std::move(task);
  co_return WsReport(std::move(report));
}

ReportPeriod server_period(const ReportDateRange& range) {
  return {report_server_date(range.from), report_server_date(range.to)};
}

std::string stock_line(const StockPickResult& stock) {
  return tr("rpt_info_stock", {{"value", stock.full_path_name}});
}

std::string period_line(const ReportDateRange& range) {
  return tr("rpt_info_period",
            {{"from", report_human_date(range.from)}, {"to", report_human_date(range.to)}});
}

}  // namespace

// Month and day are padded to two digits, the year is written as it is: 7 March 2024 becomes
// "2024-03-07", and "07.03.2024" in report_human_date.
std::string report_server_date(const ReportDay& day) {
  return fmt::format("{}-{:02}-{:02}", day.year, day.month, day.day);
}

std::string report_human_date(const ReportDay& day) {
  return fmt::format("{:02}.{:02}.{}", day.day, day.month, day.year);
}

// Holds lookups, not the services themselves. They run in on_init, so this environment may be made
// before the services are registered.
WsReportsEnvironment ws_reports_environment() {
  WsReportsEnvironment env;
  env.reports = [] { return registered<WsReportsUseCases>(); };
  env.stocks = [] { return registered<WsStocksUseCases>(); };
  env.products = [] { return registered<ProductsUseCases>(); };
  return env;
}

// Gives the products of a stock the shape of the general product list, so one kind of picker can
// show both. The paging numbers are copied as they are, because the items are converted one to
// one.
PaginatedProducts stock_products_as_products(const PaginatedStockProducts& page) {
  PaginatedProducts out;
  out.page = page.page;
  out.limit = page.limit;
  out.total = page.total;
  out.total_pages = page.total_pages;
  out.items.reserve(page.items.size());
  for (const auto& e : page.items) {
    Product p;
    // The product's own id, which is what the report requests are given; is_active is set by hand
    // below, and fields not named here keep their defaults.
    p.id = e.product_id;
    p.name = e.product_name;
    p.full_name = e.product_full_name;
    p.model = e.product_model;
    p.article = e.product_article;
    p.units = e.product_units;
    p.is_active = true;
    out.items.push_back(std::move(p));
  }
  return out;
}

WsReportsController::WsReportsController(AppearanceNotifier& appearance, WsReportsEnvironment env)
    : MyController(appearance), env_(std::move(env)) {}

WsReportsController::~WsReportsController() = default;

// Fills only the services that are still null, so a repeated call keeps those already found, and
// skips lookups the environment leaves empty. The base's on_init comes last, when the services are
// in place.
void WsReportsController::on_init() {
  if (!reports_ && env_.reports) reports_ = env_.reports();
  if (!stocks_ && env_.stocks) stocks_ = env_.stocks();
  if (!products_ && env_.products) products_ = env_.products();
  MyController::on_init();
}

// The common end of every launch. It publishes the title, lines and mode with the loading state
// before sending, then waits and hands the result to the UI. The fetch lives in this coroutine
// until the end, so whatever it captured outlives the request.
Task<void> WsReportsController::run_report(ReportLaunchUi ui, std::string title, Fetch fetch,
                                           std::vector<std::string> lines, SupplyReportMode mode) {
  // Takes a ticket. If launch 1 is still waiting when launch 2 starts, launch_ is 2; the late
  // answer of 1 then finds 1 != 2 and is dropped, whether it is a report or a failure.
  const std::uint64_t launch = ++launch_;
  title_ = title;
  context_lines_ = lines;
  supply_mode_ = mode;
  loading_ = true;
  update();
  std::optional<WsReport> answer;
  // The failure is kept instead of being handled in the catch block, so that success and failure
  // both pass the launch check below before they touch any state.
  std::exception_ptr failure;
  try {
    // Thrown inside the try on purpose of the flow: a missing service then reaches the user in the
    // same way as a failed request.
    if (!reports_) throw std::runtime_error("the report family is not registered");
    auto call = fetch(*reports_);
    answer = co_await std::move(call);
  } catch (...) {
    failure = std::current_exception();
  }
  // A later launch has taken over: its answer is the one to show.
  if (launch != launch_) co_return;
  // Only the latest launch gets here. An overtaken one must leave loading_ alone, since the newer
  // request is still running.
  loading_ = false;
  // Copied, not moved, because the dialog below receives the answer too. After a failure report_
  // is left as it was.
  if (answer) report_ = *answer;
  update();
  // The controller's state is already up to date here; only the dialog or message is skipped when
  // the place that launched the report is gone. A UI without a mounted check counts as present.
  if (ui.mounted && !ui.mounted()) co_return;
  if (answer) {
    if (ui.show_report) ui.show_report(ReportShown{title, lines, mode, std::move(*answer)});
    co_return;
  }
  // The title and the failure's own text form (an ApiException's names its
  // status, codes and message).
  if (ui.show_failure) ui.show_failure(title + ": " + describe_failure(failure));
}

// The flow for reports that need a single stock. title_key is read only after the picker has
// answered, so it must point to text that lives that long; the callers pass string literals.
Task<void> WsReportsController::one_stock(ReportLaunchUi ui, const char* title_key, const char* picker_key,
                                          std::function<Task<WsReport>(WsReportsUseCases&, std::string)> call,
                                          SupplyReportMode mode) {
  auto pick = ui.pick_stock(picker_key);
  std::optional<StockPickResult> stock = co_await std::move(pick);
  if (!stock) co_return;
  // The id is copied into the fetch because the fetch is run later, inside run_report. The full
  // path name is used only for the context line.
  Fetch fetch = [call, id = stock->stock.id](WsReportsUseCases& r) { return call(r, id); };
  auto run = run_report(std::move(ui), tr(TrKey(title_key)), std::move(fetch), {stock_line(*stock)}, mode);
  co_await std::move(run);
}

// Asks for the stock first and the period second; cancelling either ends the launch with nothing
// sent.
Task<void> WsReportsController::stock_and_period(
    ReportLaunchUi ui, const char* title_key,
    std::function<Task<WsReport>(WsReportsUseCases&, ReportPeriod, std::string)> call) {
  auto pick = ui.pick_stock("rpt_pick_stock_title");
  std::optional<StockPickResult> stock = co_await std::move(pick);
  if (!stock) co_return;
  auto period_pick = ui.pick_period();
  std::optional<ReportDateRange> period = co_await std::move(period_pick);
  if (!period) co_return;
  // The dates are converted to the server's form here, while period_line shows the same range in
  // the readable form. The captures are const inside the lambda, so call receives copies that it
  // may move from.
  Fetch fetch = [call, p = server_period(*period), id = stock->stock.id](WsReportsUseCases& r) {
    return call(r, p, id);
  };
  std::vector<std::string> lines{stock_line(*stock), period_line(*period)};
  auto run = run_report(std::move(ui), tr(TrKey(title_key)), std::move(fetch), std::move(lines));
  co_await std::move(run);
}

// The flow for reports that are limited by dates alone, so the period is also their only context
// line.
Task<void> WsReportsController::period_only(
    ReportLaunchUi ui, const char* title_key,
    std::function<Task<WsReport>(WsReportsUseCases&, ReportPeriod)> call) {
  auto period_pick = ui.pick_period();
  std::optional<ReportDateRange> period = co_await std::move(period_pick);
  if (!period) co_return;
  Fetch fetch = [call, p = server_period(*period)](WsReportsUseCases& r) { return call(r, p); };
  auto run = run_report(std::move(ui), tr(TrKey(title_key)), std::move(fetch), {period_line(*period)});
  co_await std::move(run);
}

// Needs two choices: the supplying stock, then the stocks to be compared with it. Confirming the
// second picker with nothing selected counts as cancelling.
Work<void> WsReportsController::show_supply_statement(ReportLaunchUi ui) {
  auto pick = ui.pick_stock("rpt_pick_supply_stock_title");
  std::optional<StockPickResult> supply = co_await std::move(pick);
  if (!supply) co_return;
  auto pick_many = ui.pick_stocks("rpt_pick_stocks_title");
  std::optional<std::vector<StockPickResult>> stocks = co_await std::move(pick_many);
  if (!stocks || stocks->empty()) co_return;
  std::vector<std::string> ids;
  // The full path by stock id, sent along with the ids so that the names are at hand next to them.
  // The ids keep the picked order; the map is ordered by id.
  std::map<std::string, std::string> paths;
  for (const auto& s : *stocks) {
    ids.push_back(s.stock.id);
    paths[s.stock.id] = s.full_path_name;
  }
  Fetch fetch = [ids, paths, id = supply->stock.id, path = supply->full_path_name](WsReportsUseCases& r) {
    return as_report(r.get_supply_statement(ids, paths, id, path));
  };
  // The statement's table names the stocks itself.
  auto run = run_report(std::move(ui), tr("rpt_title_supply_statement"), std::move(fetch), {});
  co_await std::move(run);
}

Work<void> WsReportsController::show_supply_fulfillment(ReportLaunchUi ui) {
  return as_work(this, one_stock(std::move(ui), "rpt_title_supply_fulfillment", "rpt_pick_supply_stock_title",
                                 [](WsReportsUseCases& r, std::string id) {
                                   return as_report(r.get_supply_fulfillment(id));
                                 }));
}

namespace {
// Filters the full fulfilment answer before it becomes a WsReport, so the controller's stored
// report and the dialog both see only the rows below 100 percent.
Task<WsReport> under_fulfillment(Task<SupplyFulfillmentReport> task) {
  SupplyFulfillmentReport report = co_await std::move(task);
  co_return WsReport(under_fulfillment_rows(report));
}
}  // namespace

// Sends the same request as show_supply_fulfillment; the difference lies in the filter and in the
// mode, which selects the table's own id.
Work<void> WsReportsController::show_supply_underfulfillment(ReportLaunchUi ui) {
  return as_work(this, one_stock(
                           std::move(ui), "rpt_title_supply_under", "rpt_pick_supply_stock_title",
                           [](WsReportsUseCases& r, std::string id) {
                             return under_fulfillment(r.get_supply_fulfillment(id));
                           },
                           SupplyReportMode::under_fulfillment));
}

// Unlike the under-fulfilment report, this one has a server call of its own, so the rows are shown
// as they arrive. The mode removes the percentage column.
Work<void> WsReportsController::show_over_supply(ReportLaunchUi ui) {
  return as_work(this,
                 one_stock(
                     std::move(ui), "rpt_title_supply_over", "rpt_pick_supply_stock_title",
                     [](WsReportsUseCases& r, std::string id) { return as_report(r.get_over_supply(id)); },
                     SupplyReportMode::over_supply));
}

// Works on several stocks in one request. Their names are joined here in the picked order, "A, B",
// and become the single context line.
Work<void> WsReportsController::show_stock_balance(ReportLaunchUi ui) {
  auto pick_many = ui.pick_stocks("rpt_pick_stock_title");
  std::optional<std::vector<StockPickResult>> stocks = co_await std::move(pick_many);
  if (!stocks || stocks->empty()) co_return;
  std::vector<std::string> ids;
  std::string joined;
  for (const auto& s : *stocks) {
    ids.push_back(s.stock.id);
    joined += (joined.empty() ? "" : ", ") + s.full_path_name;
  }
  // The balance call takes the ids alone: the answer names no stocks.
  Fetch fetch = [ids](WsReportsUseCases& r) { return as_report(r.get_multi_stock_balance(ids)); };
  auto run = run_report(std::move(ui), tr("rpt_title_stock_balance"), std::move(fetch),
                        {tr("rpt_info_stocks", {{"value", joined}})});
  co_await std::move(run);
}

// The request goes by the INN of the chosen top-level stock, not by its id; the stock's path
// serves only for the context line.
Work<void> WsReportsController::show_org_balance(ReportLaunchUi ui) {
  auto pick = ui.pick_top_level_stock();
  std::optional<StockPickResult> stock = co_await std::move(pick);
  if (!stock) co_return;
  Fetch fetch = [inn = stock->stock.inn](WsReportsUseCases& r) { return as_report(r.get_org_balance(inn)); };
  auto run = run_report(std::move(ui), tr("rpt_title_org_balance"), std::move(fetch), {stock_line(*stock)});
  co_await std::move(run);
}

Work<void> WsReportsController::show_turnover(ReportLaunchUi ui) {
  return as_work(this, stock_and_period(std::move(ui), "rpt_title_turnover",
                                        [](WsReportsUseCases& r, ReportPeriod p, std::string id) {
                                          return as_report(r.get_turnover(std::move(p), std::move(id)));
                                        }));
}

// The order of the choices matters: the product picker is given the stock's id, so the stock must
// be known first. The period comes last.
Work<void> WsReportsController::show_product_card(ReportLaunchUi ui) {
  auto pick = ui.pick_stock("rpt_pick_stock_title");
  std::optional<StockPickResult> stock = co_await std::move(pick);
  if (!stock) co_return;
  auto pick_product = ui.pick_product_on_stock(stock->stock.id);
  std::optional<Product> product = co_await std::move(pick_product);
  if (!product) co_return;
  auto period_pick = ui.pick_period();
  std::optional<ReportDateRange> period = co_await std::move(period_pick);
  if (!period) co_return;
  // The request takes the stock id before the product id.
  Fetch fetch = [p = server_period(*period), sid = stock->stock.id, pid = product->id](WsReportsUseCases& r) {
    return as_report(r.get_product_card(p, sid, pid));
  };
  std::vector<std::string> lines{stock_line(*stock), period_line(*period)};
  auto run = run_report(std::move(ui), tr("rpt_title_product_card"), std::move(fetch), std::move(lines));
  co_await std::move(run);
}

// Follows one product without asking for a stock, so the product comes from the general picker and
// not from a stock's list.
Work<void> WsReportsController::show_product_movements(ReportLaunchUi ui) {
  auto pick_product = ui.pick_product();
  std::optional<Product> product = co_await std::move(pick_product);
  if (!product) co_return;
  auto period_pick = ui.pick_period();
  std::optional<ReportDateRange> period = co_await std::move(period_pick);
  if (!period) co_return;
  Fetch fetch = [p = server_period(*period), pid = product->id](WsReportsUseCases& r) {
    return as_report(r.get_product_movements(p, pid));
  };
  auto run =
      run_report(std::move(ui), tr("rpt_title_product_movements"), std::move(fetch), {period_line(*period)});
  co_await std::move(run);
}

// The source is asked for first and the destination second, under the same picker title, so the
// order alone tells the two apart. It must match the order in the request and in the route line.
Work<void> WsReportsController::show_stock_transfers(ReportLaunchUi ui) {
  auto pick_source = ui.pick_stock("rpt_pick_stock_title");
  std::optional<StockPickResult> source = co_await std::move(pick_source);
  if (!source) co_return;
  auto pick_dest = ui.pick_stock("rpt_pick_stock_title");
  std::optional<StockPickResult> dest = co_await std::move(pick_dest);
  if (!dest) co_return;
  auto period_pick = ui.pick_period();
  std::optional<ReportDateRange> period = co_await std::move(period_pick);
  if (!period) co_return;
  Fetch fetch = [p = server_period(*period), src = source->stock.id, dst = dest->stock.id](
                    WsReportsUseCases& r) { return as_report(r.get_stock_transfers(p, src, dst)); };
  std::vector<std::string> lines{
      tr("rpt_info_transfer_route", {{"source", source->full_path_name}, {"dest", dest->full_path_name}}),
      period_line(*period)};
  auto run = run_report(std::move(ui), tr("rpt_title_stock_transfers"), std::move(fetch), std::move(lines));
  co_await std::move(run);
}

Work<void> WsReportsController::show_incoming(ReportLaunchUi ui) {
  return as_work(this, stock_and_period(std::move(ui), "rpt_title_incoming",
                                        [](WsReportsUseCases& r, ReportPeriod p, std::string id) {
                                          return as_report(r.get_incoming(std::move(p), std::move(id)));
                                        }));
}

Work<void> WsReportsController::show_outgoing(ReportLaunchUi ui) {
  return as_work(this, stock_and_period(std::move(ui), "rpt_title_outgoing",
                                        [](WsReportsUseCases& r, ReportPeriod p, std::string id) {
                                          return as_report(r.get_outgoing(std::move(p), std::move(id)));
                                        }));
}

// Both choices are sent as stock ids. The creditor is picked among the top-level stocks, but
// unlike in show_org_balance its INN is not used.
Work<void> WsReportsController::show_organization_debts(ReportLaunchUi ui) {
  auto pick_target = ui.pick_stock("rpt_pick_target_stock_title");
  std::optional<StockPickResult> target = co_await std::move(pick_target);
  if (!target) co_return;
  auto pick_creditor = ui.pick_top_level_stock();
  std::optional<StockPickResult> creditor = co_await std::move(pick_creditor);
  if (!creditor) co_return;
  Fetch fetch = [tid = target->stock.id, cid = creditor->stock.id](WsReportsUseCases& r) {
    return as_report(r.get_organization_debts(tid, cid));
  };
  std::vector<std::string> lines{tr("rpt_info_supply_to", {{"value", target->full_path_name}}),
                                 tr("rpt_info_creditor", {{"value", creditor->full_path_name}})};
  auto run = run_report(std::move(ui), tr("rpt_title_org_debts"), std::move(fetch), std::move(lines));
  co_await std::move(run);
}

Work<void> WsReportsController::show_settlement_by_provider(ReportLaunchUi ui) {
  return as_work(this, one_stock(std::move(ui), "rpt_title_settlement_provider", "rpt_pick_stock_title",
                                 [](WsReportsUseCases& r, std::string id) {
                                   return as_report(r.get_settlement_by_provider(id));
                                 }));
}

Work<void> WsReportsController::show_settlement_by_target(ReportLaunchUi ui) {
  return as_work(this, one_stock(std::move(ui), "rpt_title_settlement_target", "rpt_pick_stock_title",
                                 [](WsReportsUseCases& r, std::string id) {
                                   return as_report(r.get_settlement_by_target(id));
                                 }));
}

// Nothing to choose: the request has no parameters and no context lines, so the launch goes
// straight to run_report.
Work<void> WsReportsController::show_settlement_summary(ReportLaunchUi ui) {
  Fetch fetch = [](WsReportsUseCases& r) { return as_report(r.get_settlement_summary()); };
  return as_work(this, run_report(std::move(ui), tr("rpt_title_settlement_summary"), std::move(fetch), {}));
}

Work<void> WsReportsController::show_inventory(ReportLaunchUi ui) {
  return as_work(this,
                 stock_and_period(std::move(ui), "rpt_title_inventory",
                                  [](WsReportsUseCases& r, ReportPeriod p, std::string id) {
                                    return as_report(r.get_inventory_report(std::move(p), std::move(id)));
                                  }));
}

// Limited by the period alone; the table itself names the stocks and users of each entry.
Work<void> WsReportsController::show_storno(ReportLaunchUi ui) {
  return as_work(this,
                 period_only(std::move(ui), "rpt_title_storno", [](WsReportsUseCases& r, ReportPeriod p) {
                   return as_report(r.get_storno_report(std::move(p)));
                 }));
}

Work<void> WsReportsController::show_user_activity(ReportLaunchUi ui) {
  return as_work(
      this, period_only(std::move(ui), "rpt_title_user_activity", [](WsReportsUseCases& r, ReportPeriod p) {
        return as_report(r.get_user_activity(std::move(p)));
      }));
}

Work<void> WsReportsController::show_abc_analysis(ReportLaunchUi ui) {
  return as_work(this, stock_and_period(std::move(ui), "rpt_title_abc",
                                        [](WsReportsUseCases& r, ReportPeriod p, std::string id) {
                                          return as_report(r.get_abc_analysis(std::move(p), std::move(id)));
                                        }));
}

// Not part of a launch: it leaves the loading state and the stored report alone, and a failure
// goes to whoever awaits the list instead of being shown by run_report. The same holds for the
// list methods below.
Work<std::vector<Stock>> WsReportsController::list_top_stocks() {
  if (!stocks_) throw std::runtime_error("the stock family is not registered");
  auto call = stocks_->list_top_level_stocks();
  co_return co_await std::move(call);
}

Work<std::vector<Stock>> WsReportsController::list_child_stocks(std::string parent_id) {
  if (!stocks_) throw std::runtime_error("the stock family is not registered");
  auto call = stocks_->list_next_level_stocks(std::move(parent_id));
  co_return co_await std::move(call);
}

Work<std::vector<Stock>> WsReportsController::list_stock_subtree(std::string parent_id) {
  if (!stocks_) throw std::runtime_error("the stock family is not registered");
  auto call = stocks_->list_stock_subtree(std::move(parent_id));
  co_return co_await std::move(call);
}

Work<PaginatedProducts> WsReportsController::list_active_products(int page, int limit,
                                                                  std::optional<std::string> search) {
  if (!products_) throw std::runtime_error("the product family is not registered");
  // This use case takes the limit before the page, the reverse of this method's own parameters.
  // Both are plain ints, so a swap would compile unnoticed. The last argument asks for active
  // products only.
  auto call = products_->list_products(limit, page, std::move(search), true);
  co_return co_await std::move(call);
}

Work<PaginatedProducts> WsReportsController::list_stock_products(std::string stock_id, int page, int limit,
                                                                 std::optional<std::string> search) {
  if (!stocks_) throw std::runtime_error("the stock family is not registered");
  // Here the page comes before the limit, unlike in list_products above.
  auto call = stocks_->list_products_paginated(std::move(stock_id), page, limit, std::move(search));
  PaginatedStockProducts stock_page = co_await std::move(call);
  co_return stock_products_as_products(stock_page);
}

}  // namespace app
