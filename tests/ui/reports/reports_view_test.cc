// The reports catalogue in the whole application, against the stand-in
// server: inside a workspace the catalogue lists its twenty cards; the
// turnover report asks for a stock and a period, shows its table and is
// saved as a spreadsheet that reads back; the stock balance report asks for
// several stocks through the multi-stock picker. Pictures go to the build
// directory.
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/core/navigation/snack_bar_queue.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/widgets/app_date_picker.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/stock/stock_tree_tile.h"
#include "app/view/apps/workspace/reports/ws_report_dialog.h"
#include "app/view/apps/workspace/reports/ws_reports_screen.h"
#include "quenlo/workspaces.pb.h"
#include "quenlo/ws_reports.pb.h"
#include "quenlo/ws_stocks.pb.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"

namespace {

using namespace std::chrono_literals;

std::string reports(const std::string& name) {
  return "/quenlo.WsReportsService/" + name;
}

template <typename M>
M parsed(const std::string& text) {
  M message;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
  return message;
}

class ReportsInApp : public test::AppRoadTest {
 protected:
  ReportsInApp() {
    server.reply("/quenlo.WsStocksService/ListTopLevelStocks", parsed<quenlo::ListStocksArrayResponse>(R"(
                   stocks { id: "s1" inn: "7701" name: "Central" path: "1" has_children: true }
                   stocks { id: "s2" inn: "7702" name: "North" path: "2" })"));
    server.reply("/quenlo.WsStocksService/ListNextLevelStocks", parsed<quenlo::ListStocksArrayResponse>(R"(
                   stocks { id: "s11" inn: "7701" name: "Shelf A" path: "1.1" })"));
    server.reply("/quenlo.WsStocksService/ListStockSubtree", parsed<quenlo::ListStocksArrayResponse>(R"(
                   stocks { id: "s11" inn: "7701" name: "Shelf A" path: "1.1" })"));
    server.reply(reports("GetTurnover"), parsed<quenlo::TurnoverResponse>(R"(
      entries { product { product_name: "Bolt M8" product_model: "M8-40" unit { base { name: "pcs" } } }
                opening_balance: "10" incoming: "2.500" outgoing: "1" closing_balance: "11.500" }
      entries { product { product_name: "Nut M8" } opening_balance: "0" incoming: "40" outgoing: "0"
                closing_balance: "40" })"));
    server.reply(reports("GetMultiStockBalance"), parsed<quenlo::ReportMultiStockBalanceResponse>(R"(
      entries { product { product_name: "Bolt M8" } balance: "12.500" } stock_ids_with_entries: "s2")"));
  }

  // Signed in, inside workspace "Site 7" with its tokens, on the catalogue.
  app::WsReportsScreen* open_catalogue() {
    start_signed_in();
    if (HasFatalFailure()) return nullptr;
    // The landing comes after the frame: moving on before it would be undone.
    if (!test::run_until([&] { return route() == "/app/workspace/list"; }, std::chrono::seconds(20)))
      return nullptr;
    app::ServiceLocator::instance().get<app::WsTokenManager>().save(
        app::TokenPair{"ws-access", "ws-refresh"});
    app::WorkspaceSessionService::instance().set_connected("Site 7");
    root().navigator().off_all("/app/ws/reports");
    app::WsReportsScreen* screen = nullptr;
    test::run_until([&] { return (screen = screen_as<app::WsReportsScreen>()) && screen->get_mapped(); },
                    20s);
    return screen;
  }
  Gtk::Widget* top() {
    if (layer().empty()) return nullptr;
    auto children = layer().card(layer().top())->get_children();
    return children.empty() ? nullptr : children.front();
  }
  // The top dialog's widget of type T once it is shown and drawn (looked up
  // again after the drawing: a tree may rebuild its rows meanwhile).
  template <typename T>
  T* shown_in_top(std::function<bool(T&)> accept = nullptr) {
    const auto find = [&]() -> T* {
      if (!top()) return nullptr;
      T* found = nullptr;
      for (auto* w : test::find_all<T>(*top())) {
        if (w->get_mapped() && (!accept || accept(*w))) found = w;
      }
      return found;
    };
    EXPECT_TRUE(test::run_until([&] { return find() != nullptr; })) << "not shown: " << typeid(T).name();
    painted_twice();
    T* found = nullptr;
    EXPECT_TRUE(test::run_until([&] { return (found = find()) != nullptr; }));
    return found;
  }
  app::StockTreeTile* tile(const std::string& id) {
    return shown_in_top<app::StockTreeTile>([&](app::StockTreeTile& t) { return t.stock_id() == id; });
  }
};

TEST_F(ReportsInApp, RunsTwoReportsWithTheirPickersAndSavesASpreadsheet) {
  auto* screen = open_catalogue();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->page().row_count(), 20u);
  EXPECT_TRUE(test::shows_text(*screen, "Reports"));
  EXPECT_TRUE(test::shows_text(*screen, "Supply plans"));
  painted_twice();
  test::save_png(window, "reports_catalogue");

  // Turnover: a stock, then the period.
  screen->page().row("rpt_item_turnover_title")->tap();
  auto* central = tile("s1");
  ASSERT_NE(central, nullptr);
  central->tap();
  test::press_key(window, GDK_KEY_Return);
  auto* period = shown_in_top<app::ReportPeriodContent>();
  ASSERT_NE(period, nullptr);
  // The start's calendar offers nothing after the end; a day picked there
  // becomes the start.
  // Offered first: the last 30 days up to today.
  const app::CalendarDate end{period->range().to.year, period->range().to.month, period->range().to.day};
  const auto month_ago = end.add_days(-30);
  EXPECT_EQ(period->range().to, app::report_today());
  EXPECT_EQ(period->range().from, (app::ReportDay{month_ago.year, month_ago.month, month_ago.day}));
  period->from_field().tap();
  auto* calendar = shown_in_top<app::AppDatePicker>();
  ASSERT_NE(calendar, nullptr);
  EXPECT_FALSE(calendar->select(end.add_days(1)));
  ASSERT_TRUE(calendar->select(end.add_days(-40)));
  test::press_key(window, GDK_KEY_Return);
  ASSERT_TRUE(test::run_until([&] { return test::find_all<app::AppDatePicker>(*top()).empty(); }));
  period = shown_in_top<app::ReportPeriodContent>();
  ASSERT_NE(period, nullptr);
  const auto range = period->range();
  const auto start = end.add_days(-40);
  EXPECT_EQ(range.from, (app::ReportDay{start.year, start.month, start.day}));
  test::click_button(period->apply_button());
  ASSERT_TRUE(test::run_until([&] { return calls_to(reports("GetTurnover")) == 1; }));
  const auto asked = last_request<quenlo::ReportTurnoverRequest>(reports("GetTurnover"));
  EXPECT_EQ(asked.stock_id(), "s1");
  EXPECT_EQ(asked.period().date_from(), app::report_server_date(range.from));
  EXPECT_EQ(asked.period().date_to(), app::report_server_date(app::report_today()));

  auto* body = shown_in_top<app::WsReportDialogBody>();
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(test::run_until([&] { return body->table().table()->model().grid().row_count() == 2; }));
  EXPECT_TRUE(test::shows_text(*top(), "Turnover"));
  EXPECT_TRUE(test::shows_text(*top(), "Stock: Central"));
  EXPECT_TRUE(test::shows_text(
      *top(), "Period: " + app::report_human_date(range.from) + " – " + app::report_human_date(range.to)));
  EXPECT_EQ(body->table().data().rows->at(0).at(5), "10");
  test::save_png(window, "reports_turnover");

  // Save: the bytes go to the save dialog under the report's name and read
  // back as the sheet of this report.
  const auto saved_to = dir / "turnover.xlsx";
  plugins.files->saves.push_back({saved_to.string(), std::nullopt});
  test::click_button(body->save_button());
  ASSERT_TRUE(
      test::run_until([&] { return plugins.files->save_requests.size() == 1 && !body->exporting(); }));
  const auto& request = plugins.files->save_requests[0];
  EXPECT_EQ(request.options.suggested_name.rfind("Turnover_", 0), 0u) << request.options.suggested_name;
  EXPECT_EQ(request.options.suggested_name.substr(request.options.suggested_name.size() - 5), ".xlsx");
  const auto file = dir / "read_back.xlsx";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(request.bytes.data()),
             static_cast<std::streamsize>(request.bytes.size()));
  FILE* pipe = popen(("unzip -p '" + file.string() + "' xl/worksheets/sheet1.xml").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string sheet;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) sheet.append(buf, n);
  pclose(pipe);
  for (const char* text : {"<t>Turnover</t>", "<t>Stock: Central</t>", "<t>Bolt M8</t>", "<t>11.500</t>",
                           "<mergeCell ref=\"A1:I1\"/>"}) {
    EXPECT_NE(sheet.find(text), std::string::npos) << text;
  }
  // A save that cannot be written is said so (the dialog stays open).
  plugins.files->saves.push_back(
      {std::nullopt, quenlo::embedding::FileError{"g-io-error-quark/12", "No space"}});
  test::click_button(body->save_button());
  auto& bars = notices();
  EXPECT_TRUE(test::run_until(
      [&] { return bars.current() && bars.current()->message == "The spreadsheet could not be saved."; }));
  ASSERT_TRUE(test::run_until([&] { return !body->exporting(); }));
  EXPECT_EQ(plugins.files->save_requests.size(), 2u);
  // The dialog stays open; cancel closes it.
  EXPECT_FALSE(layer().empty());
  test::click_button(body->cancel_button());
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));

  // Stock balances: two stocks ticked in the multi-stock picker.
  screen->page().row("rpt_item_stock_balance_title")->tap();
  auto* north = tile("s2");
  ASSERT_NE(north, nullptr);
  test::click_button(*north->check());
  test::click_button(*tile("s1")->check());
  ASSERT_TRUE(test::run_until([&] { return calls_to("/quenlo.WsStocksService/ListStockSubtree") >= 1; }));
  test::pump_for(100ms);
  test::save_png(window, "reports_multi_stock_picker");
  test::press_key(window, GDK_KEY_Return);
  ASSERT_TRUE(test::run_until([&] { return calls_to(reports("GetMultiStockBalance")) == 1; }));
  const auto balance = last_request<quenlo::ReportMultiStockBalanceRequest>(reports("GetMultiStockBalance"));
  EXPECT_EQ(std::vector<std::string>(balance.stock_ids().begin(), balance.stock_ids().end()),
            (std::vector<std::string>{"s1", "s11", "s2"}));
  body = shown_in_top<app::WsReportDialogBody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->table().data().table_id, "rpt_balance");
  EXPECT_TRUE(test::shows_text(*top(), "Stocks: Central, Central/Shelf A, North"));
  test::save_png(window, "reports_stock_balance");
  // In a narrow window the dialog fills it and its buttons stand one above
  // the other.
  test::resize_window(window, 560, 860);
  ASSERT_TRUE(test::run_until([&] { return body->narrow(); }));
  painted_twice();
  test::save_png(window, "reports_stock_balance_narrow");
  test::press_key(window, GDK_KEY_Return);  // Enter closes the report dialog
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));
  test::resize_window(window, 1400, 860);

  // A refused report: its title, ": " and the error's text form; no dialog.
  server.fail(reports("GetSettlementSummary"), grpc::StatusCode::UNAVAILABLE, "raw transport text");
  bars.clear();
  screen->page().row("rpt_item_settlement_summary_title")->tap();
  ASSERT_TRUE(test::run_until(
      [&] { return bars.current() && bars.current()->message.rfind("Settlement summary: ", 0) == 0; }));
  EXPECT_NE(bars.current()->message.find("ApiException("), std::string::npos) << bars.current()->message;
  EXPECT_NE(bars.current()->message.find("raw transport text"), std::string::npos) << bars.current()->message;
  EXPECT_EQ(bars.current()->style, app::SnackBarStyle::error);
  EXPECT_EQ(bars.current()->duration, std::chrono::milliseconds(8000));
  EXPECT_TRUE(layer().empty());
  expect_no_not_found();
}

}  // namespace
