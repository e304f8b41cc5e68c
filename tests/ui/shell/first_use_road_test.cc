// What a new user meets in the running application at the window's opening
// size, against the stand-in server: a failed list load that stays failed
// with a retry, page texts that follow a language switch made on the page,
// a screen's error notices that go with it, and screens that ask the
// server once for what they show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/apps/support/issues/issue_list_screen.h"
#include "app/view/notifications/broadcast_notification_dialog.h"
#include "app/view/notifications/notifications_list_screen.h"
#include "quenlo/common.pb.h"
#include "quenlo/consent.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/notifications.pb.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kRootAdminUser =
    (std::int64_t{1} << 1) | (std::int64_t{1} << 2) | (std::int64_t{1} << 3);
const std::string kListNotifications = "/quenlo.NotificationsService/ListNotifications";

// The keyed texts shown under `widget` that do not read as their key in the
// current language.
void collect_stale_texts(Gtk::Widget& widget, std::vector<std::string>& stale) {
  if (auto* text = dynamic_cast<app::MyText*>(&widget)) {
    if (text->get_mapped() && text->value().is_key() && text->get_text() != text->value().resolve())
      stale.push_back(text->get_text());
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    container->forall([&](Gtk::Widget& child) { collect_stale_texts(child, stale); });
  }
}

class FirstUseRoad : public test::AppRoadTest {
 protected:
  FirstUseRoad() : test::AppRoadTest(kRootAdminUser) { window.set_default_size(1280, 720); }

  // Signed in and on the frame of the signed-in screens.
  void signed_in() {
    start();
    if (HasFatalFailure()) return;
    sign_in();
    ASSERT_TRUE(
        test::run_until([&] { return !route().empty() && screen_as<app::LoginScreen>() == nullptr; }, 20s));
  }
  // Opens `name` and waits for its frame to be shown.
  void open(const std::string& name) {
    ASSERT_TRUE(root().navigator().to(name)) << name;
    ASSERT_TRUE(test::run_until(
        [&] {
          auto* content = dynamic_cast<app::WidgetRouteContent*>(root().navigator().current_content());
          return route() == name && content && content->widget().get_mapped();
        },
        20s))
        << name;
  }
  void switch_language(const char* code) {
    root().frame().actions.change_language(app::Language::from_code(code));
    ASSERT_TRUE(test::run_until([&] { return root().frame().customizer.current_language().code == code; }));
  }
  std::vector<std::string> stale_texts() {
    std::vector<std::string> stale;
    collect_stale_texts(window, stale);
    return stale;
  }

  static quenlo::NotificationsListResponse one_broadcast() {
    quenlo::NotificationsListResponse inbox;
    auto* n = inbox.add_notifications();
    n->set_id("n1");
    n->set_type("admin_broadcast");
    n->set_title("Stocktaking on Friday");
    n->set_body("The warehouses close at noon.");
    n->set_is_active(true);
    n->mutable_created_at()->set_seconds(1'760'000'000);
    return inbox;
  }
};

// After a failed load the list says so, with a retry, also once the red
// notice is gone; it never says the list is empty.
TEST_F(FirstUseRoad, AFailedListLoadStaysFailedWithARetry) {
  server.fail(kListNotifications, grpc::StatusCode::UNAVAILABLE, "down");
  auto* screen = sign_in_and_open<app::NotificationsListScreen>("/app/notifications");
  ASSERT_NE(screen, nullptr);
  auto& table = screen->page().table_box().table();
  ASSERT_TRUE(test::run_until([&] { return notices().current().has_value(); }, 20s))
      << "the failure's notice";
  ASSERT_TRUE(
      test::run_until([&] { return !notices().current() && !table.model().params().is_loading; }, 20s));
  painted_twice();
  EXPECT_TRUE(test::shows_text(table, app::tr("table_load_failed")));
  EXPECT_FALSE(test::shows_text(table, app::tr("no_notifications"))) << "a failed load read as an empty list";
  ASSERT_TRUE(table.retry_button().get_mapped());

  reply_inbox(one_broadcast());
  table.retry_button().clicked();
  ASSERT_TRUE(test::run_until([&] { return table.model().grid().row_count() == 1u; }, 20s));
  EXPECT_FALSE(test::shows_text(table, app::tr("table_load_failed")));
}

// A language switch made on a screen reaches every text of its page: the
// title and the hints as well as the table.
TEST_F(FirstUseRoad, EveryScreenFollowsALanguageSwitchMadeOnIt) {
  signed_in();
  ASSERT_FALSE(HasFatalFailure());
  for (const char* name :
       {"/app/notifications", "/app/issues/mine", "/app/admin/issues", "/app/contact/org_list",
        "/app/admin/unit_list", "/app/contact/member_list", "/app/admin/user-audit", "/app/admin/broadcasts",
        "/app/admin/broadcast-templates", "/app/admin/inbox", "/app/admin/promo", "/app/admin/tariffs",
        "/app/admin/legal-bundles", "/app/workspace/list", "/app/admin/workspace_list"}) {
    SCOPED_TRACE(name);
    open(name);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* code : {"ru", "en"}) {
      switch_language(code);
      EXPECT_TRUE(test::run_until([&] { return stale_texts().empty(); }))
          << "still shown in the other language: " << testing::PrintToString(stale_texts());
    }
  }
}

// An error notice is told in full wherever the user goes next: moving to
// another screen neither drops it nor cuts it short.
TEST_F(FirstUseRoad, AScreensErrorNoticeIsToldWhereverTheUserGoes) {
  server.fail(kListNotifications, grpc::StatusCode::UNAVAILABLE, "down");
  ASSERT_NE(sign_in_and_open<app::NotificationsListScreen>("/app/notifications"), nullptr);
  ASSERT_TRUE(test::run_until(
      [&] { return notices().current() && notices().current()->style == app::SnackBarStyle::error; }, 20s));
  const std::string told = notices().current()->message;
  open("/app/admin/user-audit");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(notices().current() && notices().current()->message == told)
      << "the notice of the left screen was dropped when the user moved on";
}

// Opening a notification marks it read on the server; moving between screens asks
// for the cookie consents once.
TEST_F(FirstUseRoad, ScreensAskTheServerOnceForWhatTheyShow) {
  reply_inbox(one_broadcast());
  server.reply("/quenlo.NotificationsService/MarkNotificationRead", quenlo::MessageResponse());
  server.reply("/quenlo.ConsentService/ListUserConsents", quenlo::ConsentsListResponse());
  auto* screen = sign_in_and_open<app::NotificationsListScreen>("/app/notifications");
  ASSERT_NE(screen, nullptr);
  auto& table = screen->page().table_box().table();
  ASSERT_TRUE(test::run_until(
      [&] { return table.model().grid().row_count() == 1u && table.grid_view().get_mapped(); }, 20s));
  painted_twice();
  test::click_table_cell(table, 0, 1);
  ASSERT_TRUE(test::run_until([&] { return on_top<app::BroadcastNotificationDialog>() != nullptr; }, 20s));
  // The list read again on the way back is asked after the dialog's mark.
  const std::size_t lists = calls_to(kListNotifications);
  for (const char* name :
       {"/app/admin/user-audit", "/app/admin/promo", "/app/admin/tariffs", "/app/notifications"}) {
    open(name);
    ASSERT_FALSE(HasFatalFailure());
  }
  ASSERT_TRUE(test::run_until([&] { return calls_to(kListNotifications) > lists; }, 20s));
  // The list marks the opened item and the dialog marks it again: a mark is
  // always sent, also for an item already read here.
  EXPECT_EQ(calls_to("/quenlo.NotificationsService/MarkNotificationRead"), 2u);
  // Each banner shown reads the consents: one per screen opened at least.
  EXPECT_GE(calls_to("/quenlo.ConsentService/ListUserConsents"), 5u);
}

// "My requests" asks for its page of requests once when it opens (the
// counts of open and in-progress requests are one-row asks of their own).
TEST_F(FirstUseRoad, MyRequestsAsksForItsListOnce) {
  const std::string list = "/quenlo.IssuesService/ListMyIssues";
  quenlo::IssuesListResponse none;
  server.reply(list, none);
  reply_inbox(one_broadcast());  // the inbox the list watches has something in it
  auto* screen = sign_in_and_open<app::MyIssuesScreen>("/app/issues/mine");
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::run_until([&] { return calls_to(list) >= 1u && !screen->controller().any_flag(); }, 20s));
  painted_twice();
  test::pump_for(1s);  // a second load would start by now
  std::size_t pages = 0;
  for (const auto& call : server.calls()) {
    if (call.path == list && call.request<quenlo::ListMyIssuesRequest>().limit() > 1) ++pages;
  }
  EXPECT_EQ(pages, 1u);
}

}  // namespace
