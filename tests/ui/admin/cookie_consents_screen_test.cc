// The anonymous cookie consents screen inside the running application, its
// calls going over the plain HTTPS side channel to the stand-in with the
// account's token: the consents are found by id, one consent's history is
// shown with the visitor's data as plain text, a granted consent is
// withdrawn and a withdrawn one deleted by a root administrator, each after
// its confirmation.
#include <gtest/gtest.h>

#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/apps/admin/anonymous_cookie_list_screen.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using json = nlohmann::json;

constexpr const char* kList = "/api/v1/root/cookie-consents";
const std::string kAgent = "Mozilla/5.0 <b>Firefox</b> & co";
const std::string kPage = "https://quenlo.example/?a=1&b=<i>2</i>";

json consent(const std::string& id, const std::string& action) {
  return {{"consent_id", id},     {"action", action},  {"ip", "203.0.113.7"},
          {"user_agent", kAgent}, {"page_url", kPage}, {"created_at", "2026-03-01T09:30:00Z"}};
}

json list_of(std::vector<json> items) {
  return {{"items", items}};
}

class CookieConsentsInTheApp : public test::AdminInAppTest {
 protected:
  std::size_t requests_to(const std::string& method, const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : https.requests()) n += r.method == method && r.path == path;
    return n;
  }
  std::string details(std::size_t row) {
    return std::string(table().model().grid().row(row).text("details"));
  }
  app::GenericTable& table() { return screen->page().table(); }
  std::size_t rows() { return table().model().grid().row_count(); }
  bool click_action(std::size_t row, const std::string& tooltip) {
    painted_twice();
    return test::click_cell_button(table(), row, 2, tooltip);
  }
  bool confirm(const std::string& label) {
    auto* button = top_button(label);
    if (!button) return false;
    test::click_button(*button);
    return test::run_until([&] { return layer().empty(); });
  }

  app::AnonymousCookieListScreen* screen = nullptr;
};

TEST_F(CookieConsentsInTheApp, FindShowHistoryWithdrawAndDelete) {
  https.reply_json("GET", kList, 200,
                   list_of({consent("visitor-AB-1", "granted"), consent("visitor-cd-2", "withdrawn")}));
  screen = sign_in_and_open<app::AnonymousCookieListScreen>("/app/admin/site-cookies");
  ASSERT_NE(screen, nullptr) << route();
  ASSERT_TRUE(test::run_until([&] { return rows() == 2u && table().get_mapped(); }));
  EXPECT_EQ(https.requests().front().authorization().value_or(""), "Bearer access-1");
  EXPECT_NE(details(0).find("203.0.113.7 · " + kPage), std::string::npos) << details(0);

  // Found by id only, in any case.
  table().filter_entry().set_text("ab");
  ASSERT_TRUE(test::run_until([&] { return rows() == 1u; }));
  EXPECT_EQ(table().model().grid().row(0).key, "visitor-AB-1");
  table().filter_entry().set_text("203.0");
  ASSERT_TRUE(test::run_until(
      [&] { return screen->page().shown().empty() && test::shows_text(table(), app::tr("no_data")); }));
  table().filter_entry().set_text("");
  ASSERT_TRUE(test::run_until([&] { return rows() == 2u; }));

  // The history, with the visitor's browser and page as they were sent.
  https.reply_json("GET", std::string(kList) + "/visitor-AB-1", 200,
                   list_of({consent("visitor-AB-1", "granted")}));
  painted_twice();
  test::click_table_cell(table(), 0, 1);
  ASSERT_NE(top_button(app::tr("close")), nullptr);
  auto* card = layer().card(layer().top());
  EXPECT_TRUE(test::shows_text(*card, "visitor-AB-1"));
  EXPECT_TRUE(
      test::shows_text(*card, app::format_legal_date_time(app::parse_iso_date_time("2026-03-01T09:30:00Z")) +
                                  "\n203.0.113.7\n" + kAgent + "\n" + kPage));
  test::save_png(window, "cookie_consent_history");
  ASSERT_TRUE(confirm(app::tr("close")));

  // Withdraw the granted one; a cancelled confirmation sends nothing.
  const std::string withdraw = std::string(kList) + "/visitor-AB-1/withdraw";
  ASSERT_TRUE(click_action(0, app::tr("admin_anonymous_cookie_withdraw")));
  ASSERT_TRUE(confirm(app::tr("cancel")));
  EXPECT_EQ(requests_to("POST", withdraw), 0u);
  https.reply_json("POST", withdraw, 200, {{"message", "ok"}});
  https.reply_json("GET", kList, 200,
                   list_of({consent("visitor-AB-1", "withdrawn"), consent("visitor-cd-2", "withdrawn")}));
  ASSERT_TRUE(click_action(0, app::tr("admin_anonymous_cookie_withdraw")));
  ASSERT_TRUE(confirm(app::tr("admin_anonymous_cookie_withdraw")));
  ASSERT_TRUE(test::run_until([&] {
    return requests_to("POST", withdraw) == 1u &&
           details(0).rfind(app::tr("admin_audit_consent_withdrawn"), 0) == 0;
  }));

  // Delete the other withdrawn one.
  const std::string remove = std::string(kList) + "/visitor-cd-2";
  https.reply_json("DELETE", remove, 200, {{"message", "ok"}});
  https.reply_json("GET", kList, 200, list_of({consent("visitor-AB-1", "withdrawn")}));
  ASSERT_TRUE(click_action(1, app::tr("delete")));
  ASSERT_TRUE(confirm(app::tr("delete")));
  ASSERT_TRUE(test::run_until([&] { return requests_to("DELETE", remove) == 1u && rows() == 1u; }));
  EXPECT_FALSE(notices().current().has_value());
  painted_twice();
  test::save_png(window, "cookie_consents_list");
  expect_no_not_found();
}

}  // namespace
