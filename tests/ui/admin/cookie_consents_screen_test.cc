// The anonymous cookie consents screen inside the running application, its
// calls going over the plain HTTPS side channel to the stand-in with the
// account's token: the consents are found by id, one consent's history is
// shown with the visitor's data as plain text, each consent a card, a granted consent is
// withdrawn and a withdrawn one deleted by a root administrator, each after
// its confirmation.
#include <gtest/gtest.h>

#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/apps/admin/anonymous_cookie_list_screen.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/widgets/widget_test_support.h"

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

// Runs in the language of its parameter, at 1280x720.
class CookieConsentsInTheApp : public test::AdminInAppTest,
                               public ::testing::WithParamInterface<const char*> {
 protected:
  // Signs in, switches to the test's language and the window to 1280x720,
  // then opens the screen.
  app::AnonymousCookieListScreen* open_screen() {
    start();
    if (HasFatalFailure()) return nullptr;
    sign_in();
    if (!test::run_until([&] { return !route().empty() && screen_as<app::LoginScreen>() == nullptr; }))
      return nullptr;
    if (!switch_language(GetParam())) return nullptr;
    test::resize_window(window, 1280, 720);
    if (!root().navigator().to("/app/admin/site-cookies")) return nullptr;
    app::AnonymousCookieListScreen* shown = nullptr;
    test::run_until([&] {
      return route() == "/app/admin/site-cookies" && (shown = screen_as<app::AnonymousCookieListScreen>());
    });
    return shown;
  }
  std::size_t requests_to(const std::string& method, const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : https.requests()) n += r.method == method && r.path == path;
    return n;
  }
  app::AnonymousCookieListPage& page() { return screen->page(); }
  std::size_t cards() { return page().cards().size(); }
  app::ConsentCard& card(std::size_t i) { return *page().cards().at(i); }
  std::string details(std::size_t i) { return card(i).summary().get_text(); }
  bool cards_shown(std::size_t n) {
    if (cards() != n) return false;
    for (auto* c : page().cards())
      if (!test::clickable(*c)) return false;
    return true;
  }
  // The card's action, when it is the one with `tooltip`, pressed as the
  // pointer would.
  bool click_action(std::size_t i, const std::string& tooltip) {
    painted_twice();
    Gtk::Button* action = card(i).action();
    if (!action || action->get_tooltip_text() != tooltip || !test::clickable(*action)) return false;
    test::click_button(*action);
    return true;
  }
  // Types into the search field as the user does.
  void search(const std::string& text) {
    Gtk::Entry& field = page().search_field();
    field.grab_focus();
    field.select_region(0, -1);
    test::press_key(window, GDK_KEY_Delete);
    if (!text.empty()) test::type_text(window, text);
  }
  bool confirm(const std::string& label) {
    auto* button = top_button(label);
    if (!button) return false;
    test::click_button(*button);
    return test::run_until([&] { return layer().empty(); });
  }

  app::AnonymousCookieListScreen* screen = nullptr;
};

TEST_P(CookieConsentsInTheApp, FindShowHistoryWithdrawAndDelete) {
  https.reply_json("GET", kList, 200,
                   list_of({consent("visitor-AB-1", "granted"), consent("visitor-cd-2", "withdrawn")}));
  screen = open_screen();
  ASSERT_NE(screen, nullptr) << route();
  ASSERT_TRUE(test::run_until([&] { return cards_shown(2); }));
  EXPECT_EQ(window.get_allocated_width(), 1280);
  EXPECT_EQ(window.get_allocated_height(), 720);
  EXPECT_EQ(https.requests().front().authorization().value_or(""), "Bearer access-1");
  // The id, then state, time, address and page (the browser left out) in
  // at most two lines; the visitor's texts as sent.
  EXPECT_EQ(card(0).id().get_text(), "visitor-AB-1");
  EXPECT_EQ(details(0), app::tr("admin_audit_consent_granted") + " · " +
                            app::format_legal_date_time(app::parse_iso_date_time("2026-03-01T09:30:00Z")) +
                            " · 203.0.113.7 · " + kPage);
  EXPECT_FALSE(card(0).summary().get_use_markup());
  EXPECT_EQ(card(0).summary().get_lines(), 2);
  EXPECT_EQ(card(0).summary().get_ellipsize(), Pango::ELLIPSIZE_END);
  // The square outlined action, 40 px a side, and the sides 24 from the page.
  ASSERT_NE(card(0).action(), nullptr);
  EXPECT_EQ(card(0).action()->get_allocated_width(), 40);
  EXPECT_EQ(card(0).action()->get_allocated_height(), 40);
  EXPECT_EQ(page().get_margin_start(), 24);
  EXPECT_EQ(page().get_margin_end(), 24);
  // Refresh stands in the header, the search field below it, the cards below that.
  const auto refresh = test::area_in(page().refresh_button(), window);
  const auto field = test::area_in(page().search_field(), window);
  const auto first = test::area_in(card(0), window);
  ASSERT_TRUE(refresh && field && first);
  EXPECT_LT(refresh->get_y() + refresh->get_height(), field->get_y() + 1);
  EXPECT_LT(field->get_y() + field->get_height(), first->get_y() + 1);
  EXPECT_EQ(page().refresh_button().get_tooltip_text(), app::tr("refresh"));
  EXPECT_EQ(page().search_field().get_placeholder_text(), app::tr("admin_anonymous_cookie_find"));

  test::save_png(window, std::string("cookie_consents_cards_") + GetParam());

  // Found by id only, in any case.
  search("ab");
  ASSERT_TRUE(test::run_until([&] { return cards_shown(1); }));
  EXPECT_EQ(card(0).id().get_text(), "visitor-AB-1");
  search("203.0");
  ASSERT_TRUE(test::run_until([&] {
    return page().shown().empty() && cards() == 0u && test::shows_text(page(), app::tr("no_data"));
  }));
  search("");
  ASSERT_TRUE(test::run_until([&] { return cards_shown(2); }));

  // The header's refresh reads the list again.
  const std::size_t reads = requests_to("GET", kList);
  test::click_button(page().refresh_button());
  ASSERT_TRUE(test::run_until([&] { return requests_to("GET", kList) == reads + 1 && cards_shown(2); }));

  // The history, with the visitor's browser and page as they were sent.
  https.reply_json("GET", std::string(kList) + "/visitor-AB-1", 200,
                   list_of({consent("visitor-AB-1", "granted")}));
  painted_twice();
  test::click(card(0), 20, 10);
  ASSERT_TRUE(test::run_until([&] { return top_button(app::tr("close")) != nullptr; }));
  auto* dialog = layer().card(layer().top());
  EXPECT_TRUE(test::shows_text(*dialog, "visitor-AB-1"));
  EXPECT_TRUE(test::shows_text(*dialog,
                               app::format_legal_date_time(app::parse_iso_date_time("2026-03-01T09:30:00Z")) +
                                   "\n203.0.113.7\n" + kAgent + "\n" + kPage));
  test::save_png(window, std::string("cookie_consent_history_") + GetParam());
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
    return requests_to("POST", withdraw) == 1u && cards_shown(2) &&
           details(0).rfind(app::tr("admin_audit_consent_withdrawn"), 0) == 0;
  }));

  // Delete the other withdrawn one.
  const std::string remove = std::string(kList) + "/visitor-cd-2";
  https.reply_json("DELETE", remove, 200, {{"message", "ok"}});
  https.reply_json("GET", kList, 200, list_of({consent("visitor-AB-1", "withdrawn")}));
  ASSERT_TRUE(click_action(1, app::tr("delete")));
  ASSERT_TRUE(confirm(app::tr("delete")));
  ASSERT_TRUE(test::run_until([&] { return requests_to("DELETE", remove) == 1u && cards_shown(1); }));
  EXPECT_FALSE(notices().current().has_value());
  painted_twice();
  test::save_png(window, std::string("cookie_consents_list_") + GetParam());
  expect_no_not_found();
}

INSTANTIATE_TEST_SUITE_P(Languages, CookieConsentsInTheApp, ::testing::Values("en", "ru"));

}  // namespace
