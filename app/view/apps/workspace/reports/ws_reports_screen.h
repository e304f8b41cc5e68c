// The reports catalogue at "/app/ws/reports": the page header and five
// group cards of report rows; a tap on a row starts that report's launcher,
// which asks for the parameters through the stock, product and period
// pickers and shows the answer in the report dialog.
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controller/apps/workspace/reports/ws_reports_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/helpers/widgets/my_container.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/page_gap.h"

namespace app {

struct FrameContext;
class Layout;
class LocalStorage;

using ReportLauncher = Work<void> (WsReportsController::*)(ReportLaunchUi);

struct ReportCatalogItem {
  const char* title_key;
  const char* subtitle_key;
  ReportLauncher launch;
};

struct ReportCatalogGroup {
  const char* title_key;
  std::vector<ReportCatalogItem> items;
};

// The twenty cards in their five groups, in display order.
const std::vector<ReportCatalogGroup>& report_catalog();

class WsReportsPage : public Gtk::Box {
 public:
  WsReportsPage(WsReportsController& controller, LocalStorage* storage);
  ~WsReportsPage() override;

  // The row of a card by its title key, or null.
  MyContainer* row(const std::string& title_key) const;
  std::size_t row_count() const noexcept { return rows_.size(); }
  int page_gap() const noexcept { return gap_.gap(); }

 private:
  void launch(ReportLauncher launcher);
  ReportLaunchUi launch_ui();
  static Task<std::optional<StockPickResult>> pick_stock(std::weak_ptr<int> alive, WsReportsPage* self,
                                                         std::optional<std::string> title, bool top_level);
  static Task<std::optional<std::vector<StockPickResult>>> pick_stocks(std::weak_ptr<int> alive,
                                                                       WsReportsPage* self,
                                                                       std::string title);
  static Task<std::optional<Product>> pick_product(std::weak_ptr<int> alive, WsReportsPage* self,
                                                   std::optional<std::string> stock_id);
  static Task<std::optional<ReportDateRange>> pick_period(std::weak_ptr<int> alive, WsReportsPage* self);

  WsReportsController& controller_;
  LocalStorage* storage_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<std::pair<std::string, MyContainer*>> rows_;
  // Every text of the catalogue, re-read when the language changes.
  std::vector<MyText*> texts_;
  sigc::connection updates_;
  PageGapFollower gap_{*this};
  UiScope scope_;  // last: dies first
};

class WsReportsScreen : public Gtk::Box {
 public:
  explicit WsReportsScreen(FrameContext& frame);
  ~WsReportsScreen() override;

  WsReportsController& controller() noexcept { return controller_; }
  WsReportsPage& page() noexcept { return *page_; }

 private:
  WsReportsController& controller_;
  std::unique_ptr<WsReportsPage> page_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
