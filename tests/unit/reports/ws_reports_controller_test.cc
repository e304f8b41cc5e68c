// The report launchers over a scripted report family and scripted pickers:
// the parameters asked in order, the call each launch makes, the title and
// lines it shows, a cancelled picker, a failure shown with its resolved
// message, and a late answer of an earlier launch that is not shown.
#include "app/controller/apps/workspace/reports/ws_reports_controller.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "app/core/async/sleep.h"
#include "app/data/errors/api_exception.h"
#include "app/domain/usecases/ws_reports_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"

namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

// The comma is added once the output is non-empty, so {"s2", "s1"} gives "s2,s1" and an empty list
// gives "". An empty first element leaves no comma behind.
std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
  return out;
}

// Every report answers one entry; each call is recorded as "operation|args".
class ScriptedReports : public app::WsReportsRepository {
 public:
  Strings calls;
  std::set<std::string> failing;      // operations that fail with a raw text
  // Keyed by the argument text alone and not by the operation, so two operations with the same
  // arguments share one delay.
  std::map<std::string, int> delays;  // seconds of the fake clock, by the arguments
  // While this is null the delays are ignored and each call answers at once.
  test::FakeClock* clock = nullptr;

  // Every report method awaits this before it builds its answer. The call is recorded first, so
  // calls that are delayed or fail are in the list too, in the order they were started. The
  // arguments are taken by value because they must survive the sleep.
  app::Task<void> call(const char* op, std::string args) {
    calls.push_back(std::string(op) + "|" + args);
    const std::string key = args;
    if (clock && delays.count(key)) co_await app::sleep_for(*clock, std::chrono::seconds(delays[key]));
    // Checked after the sleep, so one call can be both late and failing. The exception passes
    // through the awaiting report method, which then returns no report.
    if (failing.count(op)) throw app::ApiException(503, std::nullopt, 14, "unavailable");
  }
  // Joins the server dates as they are, e.g. "2026-03-01..2026-03-31".
  static std::string period(const app::ReportPeriod& p) { return p.date_from + ".." + p.date_to; }

  // Of the three percentages just "85,5 %" lies below 100, so the under-fulfilment filter must
  // leave one row while the plain report shows three.
  app::Task<app::SupplyFulfillmentReport> get_supply_fulfillment(std::string id) override {
    co_await call("fulfillment", id);
    app::SupplyFulfillmentReport r;
    for (const char* pct : {"100", "85,5 %", "120"}) {
      app::SupplyFulfillmentEntry e;
      e.fulfillment_pct = pct;
      r.entries.push_back(e);
    }
    co_return r;
  }
  app::Task<app::SupplyFulfillmentReport> get_over_supply(std::string id) override {
    co_await call("over", id);
    co_return app::SupplyFulfillmentReport{};
  }
  app::Task<app::StockBalanceReport> get_multi_stock_balance(std::vector<std::string> ids) override {
    co_await call("multi_balance", join(ids));
    co_return app::StockBalanceReport{};
  }
  app::Task<app::SupplyStatementReport> get_supply_statement(std::vector<std::string> ids,
                                                             std::map<std::string, std::string> names,
                                                             std::string supply_id,
                                                             std::string supply_name) override {
    std::string named;
    // A map is walked in key order, so this part of the record is stable: s1 comes before s2 even
    // when the ids were chosen as s2, s1.
    for (const auto& [id, name] : names) named += id + "=" + name + ";";
    co_await call("statement", join(ids) + "|" + named + "|" + supply_id + "|" + supply_name);
    co_return app::SupplyStatementReport{};
  }
  // Records the inn it receives, which lets a test tell a launch that passes the stock's inn from
  // one that passes its id.
  app::Task<app::StockBalanceReport> get_org_balance(std::string inn) override {
    co_await call("org_balance", inn);
    co_return app::StockBalanceReport{};
  }
  app::Task<app::TurnoverReport> get_turnover(app::ReportPeriod p, std::string id) override {
    co_await call("turnover", period(p) + "|" + id);
    co_return app::TurnoverReport{};
  }
  app::Task<app::ProductCardReport> get_product_card(app::ReportPeriod p, std::string stock,
                                                     std::string product) override {
    co_await call("product_card", period(p) + "|" + stock + "|" + product);
    co_return app::ProductCardReport{};
  }
  // Answers with the same report type as the product card but has no stock argument, so the record
  // has one field fewer.
  app::Task<app::ProductCardReport> get_product_movements(app::ReportPeriod p, std::string product) override {
    co_await call("movements", period(p) + "|" + product);
    co_return app::ProductCardReport{};
  }
  // Source is written before destination, so a launch that swaps the two stocks gives a different
  // record.
  app::Task<app::StockTransfersReport> get_stock_transfers(app::ReportPeriod p, std::string source,
                                                           std::string dest) override {
    co_await call("transfers", period(p) + "|" + source + "|" + dest);
    co_return app::StockTransfersReport{};
  }
  app::Task<app::StockTransfersReport> get_incoming(app::ReportPeriod p, std::string id) override {
    co_await call("incoming", period(p) + "|" + id);
    co_return app::StockTransfersReport{};
  }
  app::Task<app::StockTransfersReport> get_outgoing(app::ReportPeriod p, std::string id) override {
    co_await call("outgoing", period(p) + "|" + id);
    co_return app::StockTransfersReport{};
  }
  app::Task<app::SettlementReport> get_settlement_by_provider(std::string id) override {
    co_await call("by_provider", id);
    co_return app::SettlementReport{};
  }
  app::Task<app::SettlementReport> get_settlement_by_target(std::string id) override {
    co_await call("by_target", id);
    co_return app::SettlementReport{};
  }
  // There are no arguments, so the record is "summary|" with nothing after the bar.
  app::Task<app::SettlementReport> get_settlement_summary() override {
    const std::string everything;
    co_await call("summary", everything);
    co_return app::SettlementReport{};
  }
  app::Task<app::OrganizationDebtsReport> get_organization_debts(std::string target,
                                                                 std::string creditor) override {
    co_await call("debts", target + "|" + creditor);
    co_return app::OrganizationDebtsReport{};
  }
  app::Task<app::InventoryReport> get_inventory_report(app::ReportPeriod p, std::string id) override {
    co_await call("inventory", period(p) + "|" + id);
    co_return app::InventoryReport{};
  }
  app::Task<app::StornoReport> get_storno_report(app::ReportPeriod p) override {
    co_await call("storno", period(p));
    co_return app::StornoReport{};
  }
  app::Task<app::UserActivityReport> get_user_activity(app::ReportPeriod p) override {
    co_await call("activity", period(p));
    co_return app::UserActivityReport{};
  }
  app::Task<app::AbcAnalysisReport> get_abc_analysis(app::ReportPeriod p, std::string id) override {
    co_await call("abc", period(p) + "|" + id);
    co_return app::AbcAnalysisReport{};
  }
};

// The default inn differs from the "7701" given to the first stock in the launcher table, so the
// organisation balance call shows which pick its inn came from.
app::StockPickResult picked(std::string id, std::string path, std::string inn = "7700") {
  app::StockPickResult r;
  r.stock.id = std::move(id);
  r.stock.inn = std::move(inn);
  r.full_path_name = std::move(path);
  return r;
}

// The screen's side, scripted: what each picker answers, and what was asked
// and shown.
struct ScriptedUi {
  // One queue feeds both the plain and the top-level stock picker, in the order they are opened. A
  // nullopt entry stands for a picker closed without a choice, and an empty queue answers the same
  // way.
  std::deque<std::optional<app::StockPickResult>> stocks;
  // Two different ways to choose nothing: nullopt is a closed picker, an empty vector is a
  // confirmed choice of no stocks.
  std::optional<std::vector<app::StockPickResult>> many;
  std::optional<app::Product> product;
  std::optional<app::ReportDateRange> period = app::ReportDateRange{{2026, 3, 1}, {2026, 3, 31}};
  bool mounted = true;
  Strings asked;
  std::vector<app::ReportShown> shown;
  Strings failures;

  // A coroutine that finishes without waiting. It takes the value by copy, so the answer does not
  // depend on the script staying unchanged while the launch goes on.
  template <typename T>
  static app::Task<T> answer(T value) {
    co_return value;
  }

  // The callbacks capture this, so the script has to stay at its address until the launches using
  // it have ended. Each one notes its question before answering, which makes the list in asked the
  // real order of the pickers.
  app::ReportLaunchUi ui() {
    app::ReportLaunchUi u;
    u.pick_stock = [this](std::string key) {
      asked.push_back("stock:" + key);
      // The front is copied before it is popped, as the reference would be invalid afterwards.
      auto next = stocks.empty() ? std::nullopt : stocks.front();
      if (!stocks.empty()) stocks.pop_front();
      return answer(next);
    };
    u.pick_top_level_stock = [this] {
      asked.push_back("top");
      auto next = stocks.empty() ? std::nullopt : stocks.front();
      if (!stocks.empty()) stocks.pop_front();
      return answer(next);
    };
    u.pick_stocks = [this](std::string key) {
      asked.push_back("stocks:" + key);
      // The multiple choice is not used up: it is given again until a test replaces it, unlike the
      // queued single stocks.
      return answer(many);
    };
    u.pick_product = [this] {
      asked.push_back("product");
      return answer(product);
    };
    // Notes the stock id it was given, which shows that the product choice is limited to the stock
    // picked just before.
    u.pick_product_on_stock = [this](std::string id) {
      asked.push_back("product_on:" + id);
      return answer(product);
    };
    u.pick_period = [this] {
      asked.push_back("period");
      return answer(period);
    };
    // Reads the flag at the moment of the call, so a test can change it after the callbacks were
    // handed over.
    u.mounted = [this] { return mounted; };
    u.show_report = [this](const app::ReportShown& s) { shown.push_back(s); };
    u.show_failure = [this](std::string text) { failures.push_back(std::move(text)); };
    return u;
  }
};

// Runs the real controller and use cases between a scripted repository below and a scripted screen
// above. Members that others refer to are declared before them, and the controller comes last, so
// it is destroyed first.
class ReportLaunchers : public ::testing::Test {
 protected:
  ReportLaunchers() {
    EXPECT_TRUE(test::run_task(translator.change_language(app::Language::from_code("en"))));
    app::WsReportsEnvironment env;
    // The environment gets a function that returns the address of a member, so the fixture must
    // outlive the controller.
    env.reports = [this] { return &use_cases; };
    controller = std::make_unique<app::WsReportsController>(appearance, std::move(env));
    controller->on_init();
  }
  // Closes the controller in the destructor body, while the use cases, repository and screen still
  // exist.
  ~ReportLaunchers() override { controller->on_close(); }

  using Launcher = app::Work<void> (app::WsReportsController::*)(app::ReportLaunchUi);
  // Takes the launcher as a member pointer so that tests can list launchers in a table, and
  // returns when the launch has ended, so its results can be read at once.
  void run(Launcher launcher) { test::run_task((controller.get()->*launcher)(screen.ui())); }

  app::Translator translator{test::source_dir() / "assets" / "lang"};
  app::CurrentTranslator current{translator};
  ScriptedReports repo;
  app::WsReportsUseCases use_cases{repo};
  app::AppearanceNotifier appearance;
  ScriptedUi screen;
  std::unique_ptr<app::WsReportsController> controller;
};

using C = app::WsReportsController;

TEST_F(ReportLaunchers, EachLauncherAsksItsParametersAndMakesItsCall) {
  app::Product bolt;
  bolt.id = "p9";
  struct Case {
    Launcher launcher;
    Strings asked;
    std::string call;
    Strings lines;
  };
  // The same month in the form sent to the server; the next line has the form shown to the user.
  const std::string march = "2026-03-01..2026-03-31";
  const std::string period = "Period: 01.03.2026 – 31.03.2026";
  // Each case gives the pickers in order, the recorded call and the lines above the report. The
  // debts launch takes its receiving stock from the stock picker and its creditor from the
  // top-level one, and so gets s1 and s2 from the shared queue. The supply statement expects no
  // lines here; its table builds them from the report itself.
  const std::vector<Case> cases = {
      {&C::show_turnover,
       {"stock:rpt_pick_stock_title", "period"},
       "turnover|" + march + "|s1",
       {"Stock: Central", period}},
      {&C::show_incoming,
       {"stock:rpt_pick_stock_title", "period"},
       "incoming|" + march + "|s1",
       {"Stock: Central", period}},
      {&C::show_outgoing,
       {"stock:rpt_pick_stock_title", "period"},
       "outgoing|" + march + "|s1",
       {"Stock: Central", period}},
      {&C::show_inventory,
       {"stock:rpt_pick_stock_title", "period"},
       "inventory|" + march + "|s1",
       {"Stock: Central", period}},
      {&C::show_abc_analysis,
       {"stock:rpt_pick_stock_title", "period"},
       "abc|" + march + "|s1",
       {"Stock: Central", period}},
      {&C::show_storno, {"period"}, "storno|" + march, {period}},
      {&C::show_user_activity, {"period"}, "activity|" + march, {period}},
      {&C::show_supply_fulfillment,
       {"stock:rpt_pick_supply_stock_title"},
       "fulfillment|s1",
       {"Stock: Central"}},
      {&C::show_over_supply, {"stock:rpt_pick_supply_stock_title"}, "over|s1", {"Stock: Central"}},
      {&C::show_settlement_by_provider, {"stock:rpt_pick_stock_title"}, "by_provider|s1", {"Stock: Central"}},
      {&C::show_settlement_by_target, {"stock:rpt_pick_stock_title"}, "by_target|s1", {"Stock: Central"}},
      {&C::show_settlement_summary, {}, "summary|", {}},
      {&C::show_org_balance, {"top"}, "org_balance|7701", {"Stock: Central"}},
      {&C::show_product_card,
       {"stock:rpt_pick_stock_title", "product_on:s1", "period"},
       "product_card|" + march + "|s1|p9",
       {"Stock: Central", period}},
      {&C::show_product_movements, {"product", "period"}, "movements|" + march + "|p9", {period}},
      {&C::show_stock_transfers,
       {"stock:rpt_pick_stock_title", "stock:rpt_pick_stock_title", "period"},
       "transfers|" + march + "|s1|s2",
       {"From Central to Central/North", period}},
      {&C::show_organization_debts,
       {"stock:rpt_pick_target_stock_title", "top"},
       "debts|s1|s2",
       {"Receiving stock: Central", "Creditor: Central/North"}},
      {&C::show_stock_balance,
       {"stocks:rpt_pick_stock_title"},
       "multi_balance|s2,s1",
       {"Stocks: Central/North, Central"}},
      {&C::show_supply_statement,
       {"stock:rpt_pick_supply_stock_title", "stocks:rpt_pick_stocks_title"},
       "statement|s2,s1|s1=Central;s2=Central/North;|s1|Central",
       {}},
  };
  for (const auto& c : cases) {
    // A fresh script for each case, so that unused stocks, questions and shown reports do not leak
    // into the next one.
    screen = ScriptedUi{};
    screen.stocks = {picked("s1", "Central", "7701"), picked("s2", "Central/North")};
    // The stocks are listed in reverse to show that the order of choice is kept both in the call
    // ("s2,s1") and in the line "Stocks: Central/North, Central".
    screen.many = std::vector<app::StockPickResult>{picked("s2", "Central/North"), picked("s1", "Central")};
    screen.product = bolt;
    repo.calls.clear();
    run(c.launcher);
    EXPECT_EQ(screen.asked, c.asked) << c.call;
    // Comparing the whole list also catches a launch that calls the server twice.
    EXPECT_EQ(repo.calls, (Strings{c.call}));
    // An ASSERT, because the next lines read element 0 and would run past the end of an empty
    // list.
    ASSERT_EQ(screen.shown.size(), 1u) << c.call;
    EXPECT_EQ(screen.shown[0].context_lines, c.lines) << c.call;
    EXPECT_EQ(controller->context_lines(), c.lines);
    EXPECT_FALSE(screen.shown[0].title.empty());
  }
}

TEST_F(ReportLaunchers, SupplyModesAndTheUnderFulfilmentFilter) {
  screen.stocks = {picked("s1", "Central")};
  run(&C::show_supply_underfulfillment);
  ASSERT_EQ(screen.shown.size(), 1u);
  EXPECT_EQ(screen.shown[0].mode, app::SupplyReportMode::under_fulfillment);
  EXPECT_EQ(screen.shown[0].title, "Under-fulfilment");
  // This reference points into screen.shown, so it has to be read before the next launch, whose
  // added element may move the others in memory.
  const auto& rows = std::get<app::SupplyFulfillmentReport>(screen.shown[0].report).entries;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fulfillment_pct, "85,5 %");
  // The first launch used up the queued stock, so the second one needs its own.
  screen.stocks = {picked("s1", "Central")};
  run(&C::show_supply_fulfillment);
  EXPECT_EQ(screen.shown.back().mode, app::SupplyReportMode::fulfillment);
  // The same server answer in the plain mode keeps all three rows, so the filter belongs to the
  // under-fulfilment launch.
  EXPECT_EQ(std::get<app::SupplyFulfillmentReport>(screen.shown.back().report).entries.size(), 3u);
}

TEST_F(ReportLaunchers, AClosedPickerEndsTheLaunchQuietly) {
  // The first picker, a later one, and an empty choice of several stocks.
  screen.stocks = {std::nullopt};
  run(&C::show_turnover);
  // Here the stock is chosen and the period picker is closed, so the launch ends at its second
  // question.
  screen.stocks = {picked("s1", "Central")};
  screen.period = std::nullopt;
  run(&C::show_turnover);
  // An empty list was confirmed, not cancelled, yet it ends the launch just like a closed picker.
  screen.many = std::vector<app::StockPickResult>{};
  run(&C::show_stock_balance);
  EXPECT_TRUE(repo.calls.empty());
  EXPECT_TRUE(screen.shown.empty());
  EXPECT_TRUE(screen.failures.empty());
  // The title is still empty, so none of these launches reached the point where the controller
  // takes on a new report.
  EXPECT_EQ(controller->title(), "");
}

TEST_F(ReportLaunchers, AFailureShowsTheTitleAndTheErrorsTextFormAndKeepsThePreviousAnswer) {
  // A successful launch first, so that there is an earlier answer the failing one could overwrite.
  run(&C::show_settlement_summary);
  ASSERT_EQ(screen.shown.size(), 1u);
  repo.failing = {"storno"};
  run(&C::show_storno);
  EXPECT_EQ(screen.shown.size(), 1u);
  ASSERT_EQ(screen.failures.size(), 1u);
  // The message is the title of the failed report, a colon and the exception's text, here with
  // both the http and the grpc code.
  EXPECT_EQ(screen.failures[0], "Reversals: ApiException(http: 503, grpc: 14): unavailable");
  EXPECT_TRUE(std::holds_alternative<app::SettlementReport>(controller->report()));
  // The loading state must end on failure too, or the screen would wait for an answer that has
  // already failed.
  EXPECT_FALSE(controller->loading());
}

TEST_F(ReportLaunchers, AnAnswerArrivingAfterTheCatalogueWasLeftIsStoredButNotShown) {
  // The screen is reported as gone while the launch itself still runs to its end.
  screen.mounted = false;
  run(&C::show_settlement_summary);
  EXPECT_TRUE(screen.shown.empty());
  EXPECT_TRUE(std::holds_alternative<app::SettlementReport>(controller->report()));
}

TEST_F(ReportLaunchers, OnlyTheNewestLaunchsAnswerIsShown) {
  // The repository holds just a pointer to this local clock, which is destroyed before the
  // fixture. The launches must therefore be finished before the test body ends, which the advances
  // below take care of.
  test::FakeClock clock;
  repo.clock = &clock;
  // Delays are looked up by argument, and for these two launches that is the stock id, so the id
  // of the picked stock decides how long its launch takes.
  repo.delays = {{"slow", 5}, {"fast", 1}};
  // The first launch waits longer than the second one.
  screen.stocks = {picked("slow", "Central"), picked("fast", "North")};
  // Started without waiting, so both launches are under way together. The first takes "slow" from
  // the queue and the second takes "fast".
  app::run_detached(*controller, controller->show_supply_fulfillment(screen.ui()));
  app::run_detached(*controller, controller->show_over_supply(screen.ui()));
  // Gives the main loop time to bring both launches to their sleeps; an advance of the clock
  // before that would not count towards them.
  test::pump_for(10ms);
  EXPECT_TRUE(controller->loading());
  // One second is enough for the "fast" answer, while "slow" still has four to go.
  clock.advance(std::chrono::seconds(1));
  test::pump_for(10ms);
  // The clock is now at six seconds, past the five that "slow" needs, so the older answer arrives
  // after the newer one was shown.
  clock.advance(std::chrono::seconds(5));
  test::pump_for(10ms);
  // The over-supply launch started last: its answer alone is shown, under
  // its own title and mode; the late fulfilment answer is dropped.
  ASSERT_EQ(screen.shown.size(), 1u);
  EXPECT_EQ(screen.shown[0].title, "Over-supply");
  EXPECT_EQ(screen.shown[0].mode, app::SupplyReportMode::over_supply);
  EXPECT_EQ(controller->title(), "Over-supply");
  EXPECT_EQ(controller->supply_mode(), app::SupplyReportMode::over_supply);
  // The late answer must not leave the loading state on or switch it back on.
  EXPECT_FALSE(controller->loading());
  // Both calls were made: the older launch is not stopped, its answer is just not used.
  EXPECT_EQ(repo.calls, (Strings{"fulfillment|slow", "over|fast"}));

  // The same when the late one fails: no message for it.
  repo.failing = {"fulfillment"};
  // The queue was emptied by the first half, so both stocks are queued again.
  screen.stocks = {picked("slow", "Central"), picked("fast", "North")};
  app::run_detached(*controller, controller->show_supply_fulfillment(screen.ui()));
  app::run_detached(*controller, controller->show_over_supply(screen.ui()));
  test::pump_for(10ms);
  // Both sleeps, of one and five seconds, run out in this single step.
  clock.advance(std::chrono::seconds(6));
  test::pump_for(10ms);
  // Two in total: one report from the first half and the over-supply report of this one.
  EXPECT_EQ(screen.shown.size(), 2u);
  EXPECT_TRUE(screen.failures.empty());
}

// Day and month are padded with a zero in both forms; the server form runs from year to day, the
// human one from day to year.
TEST(ReportDates, ServerAndHumanForms) {
  EXPECT_EQ(app::report_server_date({2026, 3, 5}), "2026-03-05");
  EXPECT_EQ(app::report_human_date({2026, 3, 5}), "05.03.2026");
}

// Turns a page of stock entries into a page of plain products, so that both can feed the same kind
// of product list.
TEST(StockProductsAsProducts, KeepsTheProductFieldsAndCounters) {
  app::PaginatedStockProducts page;
  page.page = 2;
  page.limit = 20;
  // The page holds one item but claims 41 in total, so the counters must be copied and not worked
  // out from the items.
  page.total = 41;
  page.total_pages = 3;
  app::StockProductEntry e;
  e.product_id = "p1";
  e.product_name = "Bolt";
  e.product_full_name = "Bolt M8";
  e.product_model = "M8";
  e.product_article = "A-1";
  e.balance = "5";
  page.items = {e};
  const auto out = app::stock_products_as_products(page);
  EXPECT_EQ(out.page, 2);
  EXPECT_EQ(out.limit, 20);
  EXPECT_EQ(out.total, 41);
  EXPECT_EQ(out.total_pages, 3);
  ASSERT_EQ(out.items.size(), 1u);
  EXPECT_EQ(out.items[0].id, "p1");
  EXPECT_EQ(out.items[0].full_name, "Bolt M8");
  EXPECT_EQ(out.items[0].model, "M8");
  // The entry above sets neither an active state nor a manufacturer: the product comes out active,
  // and its manufacturer stays unset instead of being filled with an empty one.
  EXPECT_TRUE(out.items[0].is_active);
  EXPECT_FALSE(out.items[0].manufacturer);
}

}  // namespace
