// The reports catalogue's controller: the twenty launchers. A launcher asks
// for the report's parameters in turn (a picker closed without a choice ends
// the launch quietly), builds the title and the parameter lines, calls the
// report and hands the answer to the screen's report dialog. Only the newest
// launch's answer or failure is shown: an answer that arrives after a later
// launch has started is dropped. No GTK: the pickers and dialogs are the
// screen's, reached through ReportLaunchUi.
#pragma once

#include <compare>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/reports/report_tables.h"
#include "app/controller/apps/workspace/warehouses/stock_picker_model.h"
#include "app/controller/my_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/product.h"

namespace app {

class WsReportsUseCases;
class WsStocksUseCases;
class ProductsUseCases;

struct ReportDay {
  int year = 1970;
  int month = 1;
  int day = 1;
  friend auto operator<=>(const ReportDay&, const ReportDay&) = default;
};

struct ReportDateRange {
  ReportDay from;
  ReportDay to;
  bool operator==(const ReportDateRange&) const = default;
};

// "2026-03-05" for the server, "05.03.2026" for people.
std::string report_server_date(const ReportDay& day);
std::string report_human_date(const ReportDay& day);

// One answered launch, as the report dialog shows it.
struct ReportShown {
  std::string title;
  std::vector<std::string> context_lines;
  SupplyReportMode mode = SupplyReportMode::fulfillment;
  WsReport report;
};

// What a launch asks of the screen. Each picker gives none when it was
// closed without a choice (or the screen is gone).
struct ReportLaunchUi {
  std::function<Task<std::optional<StockPickResult>>(std::string title_key)> pick_stock;
  std::function<Task<std::optional<StockPickResult>>()> pick_top_level_stock;
  std::function<Task<std::optional<std::vector<StockPickResult>>>(std::string title_key)> pick_stocks;
  std::function<Task<std::optional<Product>>()> pick_product;
  std::function<Task<std::optional<Product>>(std::string stock_id)> pick_product_on_stock;
  std::function<Task<std::optional<ReportDateRange>>()> pick_period;
  // Whether the catalogue is still shown.
  std::function<bool()> mounted;
  std::function<void(const ReportShown&)> show_report;
  std::function<void(std::string text)> show_failure;
};

struct WsReportsEnvironment {
  // Null while the families are not registered.
  std::function<WsReportsUseCases*()> reports;
  std::function<WsStocksUseCases*()> stocks;
  std::function<ProductsUseCases*()> products;
};

// The application's services, found in the locator.
WsReportsEnvironment ws_reports_environment();

// The stock's products as products of the search dialog: id, names, model,
// article and units, active; the page counters unchanged.
PaginatedProducts stock_products_as_products(const PaginatedStockProducts& page);

class WsReportsController : public MyController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kFailureKey = "ws_report.load.failed";

  WsReportsController(AppearanceNotifier& appearance, WsReportsEnvironment env);
  ~WsReportsController() override;

  void on_init() override;

  // The launchers, in the catalogue's order.
  Work<void> show_supply_statement(ReportLaunchUi ui);
  Work<void> show_supply_fulfillment(ReportLaunchUi ui);
  Work<void> show_supply_underfulfillment(ReportLaunchUi ui);
  Work<void> show_over_supply(ReportLaunchUi ui);
  Work<void> show_stock_balance(ReportLaunchUi ui);
  Work<void> show_org_balance(ReportLaunchUi ui);
  Work<void> show_turnover(ReportLaunchUi ui);
  Work<void> show_product_card(ReportLaunchUi ui);
  Work<void> show_product_movements(ReportLaunchUi ui);
  Work<void> show_stock_transfers(ReportLaunchUi ui);
  Work<void> show_incoming(ReportLaunchUi ui);
  Work<void> show_outgoing(ReportLaunchUi ui);
  Work<void> show_organization_debts(ReportLaunchUi ui);
  Work<void> show_settlement_by_provider(ReportLaunchUi ui);
  Work<void> show_settlement_by_target(ReportLaunchUi ui);
  Work<void> show_settlement_summary(ReportLaunchUi ui);
  Work<void> show_inventory(ReportLaunchUi ui);
  Work<void> show_storno(ReportLaunchUi ui);
  Work<void> show_user_activity(ReportLaunchUi ui);
  Work<void> show_abc_analysis(ReportLaunchUi ui);

  // The pickers' loaders.
  Work<std::vector<Stock>> list_top_stocks();
  Work<std::vector<Stock>> list_child_stocks(std::string parent_id);
  Work<std::vector<Stock>> list_stock_subtree(std::string parent_id);
  Work<PaginatedProducts> list_active_products(int page, int limit, std::optional<std::string> search);
  Work<PaginatedProducts> list_stock_products(std::string stock_id, int page, int limit,
                                              std::optional<std::string> search);

  // The newest launch's title, lines and mode, and the newest answer.
  const std::string& title() const noexcept { return title_; }
  const std::vector<std::string>& context_lines() const noexcept { return context_lines_; }
  SupplyReportMode supply_mode() const noexcept { return supply_mode_; }
  const WsReport& report() const noexcept { return report_; }
  bool loading() const noexcept { return loading_; }

 private:
  using Fetch = std::function<Task<WsReport>(WsReportsUseCases&)>;
  Task<void> run_report(ReportLaunchUi ui, std::string title, Fetch fetch, std::vector<std::string> lines,
                        SupplyReportMode mode = SupplyReportMode::fulfillment);
  // A stock, then a period: the launchers of one stock over a period.
  Task<void> stock_and_period(
      ReportLaunchUi ui, const char* title_key,
      std::function<Task<WsReport>(WsReportsUseCases&, ReportPeriod, std::string)> call);
  Task<void> one_stock(ReportLaunchUi ui, const char* title_key, const char* picker_key,
                       std::function<Task<WsReport>(WsReportsUseCases&, std::string)> call,
                       SupplyReportMode mode = SupplyReportMode::fulfillment);
  Task<void> period_only(ReportLaunchUi ui, const char* title_key,
                         std::function<Task<WsReport>(WsReportsUseCases&, ReportPeriod)> call);

  WsReportsEnvironment env_;
  WsReportsUseCases* reports_ = nullptr;
  WsStocksUseCases* stocks_ = nullptr;
  ProductsUseCases* products_ = nullptr;
  WsReport report_;
  std::string title_;
  std::vector<std::string> context_lines_;
  SupplyReportMode supply_mode_ = SupplyReportMode::fulfillment;
  bool loading_ = false;
  std::uint64_t launch_ = 0;
  UiScope scope_;  // last: dies first
};

}  // namespace app
