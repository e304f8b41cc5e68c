// The anonymous cookie consents page in a window of its own, its controller
// reaching the stand-in HTTPS server through the real client, repository
// and use cases: the consents are found by id, one consent's history is
// shown with the visitor's data as plain text, a granted consent is
// withdrawn and a withdrawn one deleted, each after its confirmation.
// Pictures go to the widgets' test build directory.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/data/repositories/legal_repository_impl.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/view/app_overlay.h"
#include "app/view/apps/admin/anonymous_cookie_list_screen.h"
#include "tests/integration/account/account_fixture.h"
#include "tests/support/stand_in_https_server.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using json = nlohmann::json;

constexpr const char* kList = "/api/v1/root/cookie-consents";
const std::string kAgent = "Mozilla/5.0 <b>Firefox</b> & co";

json consent(const std::string& id, const std::string& action) {
  return {{"consent_id", id},
          {"action", action},
          {"ip", "203.0.113.7"},
          {"user_agent", kAgent},
          {"page_url", "https://quenlo.example/?a=1&b=<i>2</i>"},
          {"created_at", "2026-03-01T09:30:00Z"}};
}

json list_of(std::vector<json> items) {
  return {{"items", items}};
}

class CookieConsentsPage : public test::AccountFixture {
 protected:
  CookieConsentsPage() : overlay(queue) {
    sign_in({account, "refresh-1"});
    https.reply_json("GET", kList, 200,
                     list_of({consent("visitor-AB-1", "granted"), consent("visitor-cd-2", "withdrawn")}));
    overlay.set_page(holder);
    window.add(overlay);
    test::show_window(window, 1400, 900);
    test::focus_window(window);
    auto& controller = registry.put<app::AnonymousCookieListController>(
        std::make_unique<app::AnonymousCookieListController>(appearance, &legal, notices.bind()),
        app::AnonymousCookieListController::kTag);
    page = std::make_unique<app::AnonymousCookieListPage>(controller, true);
    holder.pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
    holder.show_all();
  }
  ~CookieConsentsPage() override {
    for (auto* child : holder.get_children()) holder.remove(*child);
    page.reset();
    registry.remove<app::AnonymousCookieListController>(app::AnonymousCookieListController::kTag);
    app::ServiceLocator::instance().reset();
  }

  app::ServerConfig both_servers() {
    app::ServerConfig config = test::point_client_at(server.endpoint(), dir);
    config.rest_base_url = app::rest_base_url("127.0.0.1", https.port(), "/api/");
    return config;
  }
  app::ModalLayer& layer() { return overlay.modal_layer(); }
  Gtk::Widget* top() {
    if (layer().empty()) return nullptr;
    auto children = layer().card(layer().top())->get_children();
    return children.empty() ? nullptr : children.front();
  }
  void press(const std::string& key) {
    const std::string caption = app::tr(app::TrKey(key));
    app::FormButtonBase* found = nullptr;
    ASSERT_TRUE(test::run_until([&] {
      if (!top()) return false;
      for (auto* b : test::find_all<app::FormButtonBase>(*top())) {
        if (b->label() && b->label()->get_text() == caption && test::clickable(*b)) found = b;
      }
      return found != nullptr;
    })) << key;
    test::click_button(*found);
  }
  std::size_t requests_to(const std::string& method, const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : https.requests()) n += r.method == method && r.path == path;
    return n;
  }
  app::GenericTable& table() { return page->table(); }
  std::size_t rows() { return table().model().grid().row_count(); }
  std::string details(std::size_t row) {
    return std::string(table().model().grid().row(row).text("details"));
  }
  bool click_action(std::size_t row, const std::string& tooltip_key) {
    test::pump_for(std::chrono::milliseconds(50));
    return test::click_cell_button(table(), row, 2, app::tr(app::TrKey(tooltip_key)));
  }

  const std::string account = token_expiring_in(3600, "account");
  test::StandInHttpsServer https;
  test::TempDir dir;
  app::ServerConfig config = both_servers();
  app::GrpcApiClient base{config, log};
  app::RefreshingApiClient authorized{base, log, app::token_callbacks(tokens, &ws_tokens), clock};
  app::LegalRepositoryImpl repository{authorized, tokens};
  app::LegalUseCases legal{repository};
  struct Notices {
    std::vector<std::string> errors;
    app::CatalogNotices bind() {
      app::CatalogNotices n;
      n.error_text = [this](std::string t) { errors.push_back(std::move(t)); };
      n.error = [this](std::exception_ptr, std::string key) { errors.push_back(std::move(key)); };
      return n;
    }
  } notices;
  app::AppearanceNotifier appearance;
  test::KitStyle style;
  Gtk::Window window;
  app::SnackBarQueue queue;
  app::AppOverlay overlay;
  Gtk::Box holder{Gtk::ORIENTATION_VERTICAL};
  app::ControllerRegistry registry;
  std::unique_ptr<app::AnonymousCookieListPage> page;
};

TEST_F(CookieConsentsPage, FindShowHistoryWithdrawAndDelete) {
  ASSERT_TRUE(test::run_until([&] { return rows() == 2u && table().get_mapped(); }));
  EXPECT_EQ(https.requests().front().authorization(), "Bearer " + account);
  EXPECT_NE(details(0).find("203.0.113.7 · https://quenlo.example/?a=1&b=<i>2</i>"), std::string::npos)
      << details(0);

  // Found by id only, in any case.
  table().filter_entry().set_text("ab");
  ASSERT_TRUE(test::run_until([&] { return rows() == 1u; }));
  EXPECT_EQ(table().model().grid().row(0).key, "visitor-AB-1");
  table().filter_entry().set_text("203.0");
  ASSERT_TRUE(test::run_until(
      [&] { return page->shown().empty() && test::shows_text(table(), app::tr("no_data")); }));
  table().filter_entry().set_text("");
  ASSERT_TRUE(test::run_until([&] { return rows() == 2u; }));

  // The history, with the visitor's browser as it was sent.
  https.reply_json("GET", std::string(kList) + "/visitor-AB-1", 200,
                   list_of({consent("visitor-AB-1", "granted")}));
  test::pump_for(std::chrono::milliseconds(50));
  test::click_table_cell(table(), 0, 1);
  ASSERT_TRUE(test::run_until([&] { return top() && test::shows_text(*top(), app::tr("close")); }));
  EXPECT_TRUE(test::shows_text(*top(), "visitor-AB-1"));
  EXPECT_TRUE(
      test::shows_text(*top(), app::format_legal_date_time(app::parse_iso_date_time("2026-03-01T09:30:00Z")) +
                                   "\n203.0.113.7\n" + kAgent + "\nhttps://quenlo.example/?a=1&b=<i>2</i>"));
  test::pump_for(std::chrono::milliseconds(50));
  test::save_png(window, "cookie_consent_history");
  press("close");
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));

  // Withdraw the granted one; a cancelled confirmation sends nothing.
  ASSERT_TRUE(click_action(0, "admin_anonymous_cookie_withdraw"));
  press("cancel");
  ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));
  const std::string withdraw = std::string(kList) + "/visitor-AB-1/withdraw";
  EXPECT_EQ(requests_to("POST", withdraw), 0u);
  https.reply_json("POST", withdraw, 200, {{"message", "ok"}});
  https.reply_json("GET", kList, 200,
                   list_of({consent("visitor-AB-1", "withdrawn"), consent("visitor-cd-2", "withdrawn")}));
  ASSERT_TRUE(click_action(0, "admin_anonymous_cookie_withdraw"));
  press("admin_anonymous_cookie_withdraw");
  ASSERT_TRUE(test::run_until([&] {
    return requests_to("POST", withdraw) == 1u &&
           details(0).rfind(app::tr("admin_audit_consent_withdrawn"), 0) == 0;
  }));

  // Delete the other withdrawn one.
  const std::string remove = std::string(kList) + "/visitor-cd-2";
  https.reply_json("DELETE", remove, 200, {{"message", "ok"}});
  https.reply_json("GET", kList, 200, list_of({consent("visitor-AB-1", "withdrawn")}));
  ASSERT_TRUE(click_action(1, "delete"));
  press("delete");
  ASSERT_TRUE(test::run_until([&] { return requests_to("DELETE", remove) == 1u && rows() == 1u; }));
  EXPECT_TRUE(notices.errors.empty());
  test::pump_for(std::chrono::milliseconds(50));
  test::save_png(window, "cookie_consents_list");
}

}  // namespace
