// The whole start-up in a window: every step in its order, the interface
// on the route "/" behind its guards, with the server unreachable or a
// stand-in server answering; the configuration rebuilt on theme and language
// changes without losing the route; the session-expired alert; a second
// application after the first has ended; and a web-view window process that
// starts nothing.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "app/app_startup.h"
#include "app/controller/apps/support/issues/issue_inbox_link.h"
#include "app/controller/layout/session_frame_adapter.h"
#include "app/controller/notifications/inbox_open.h"
#include "app/core/navigation/navigation_service.h"
#include "app/helpers/services/notifications/notifications_inbox_service.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/services/url/url_service.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/my_app.h"
#include "app/view/apps/support/issues/issues_wiring.h"
#include "app/view/auth/login_screen.h"
#include "app/view/layouts/home_screen.h"
#include "app/view/layouts/layout.h"
#include "app/view/widget_route_content.h"
#include "quenlo/check.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/legal.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/user.pb.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using app::Application;

class NullSink final : public app::NetworkLogSink {
 public:
  void append(std::string) override {}
};

std::vector<std::string> texts_in(Gtk::Widget& widget) {
  std::vector<std::string> out;
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
    if (label->get_visible() && !label->get_text().empty()) out.push_back(label->get_text());
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) {
      auto more = texts_in(*child);
      out.insert(out.end(), more.begin(), more.end());
    }
  }
  return out;
}

app::Task<void> expire_and_flag(bool* done) {
  auto flow = app::AuthService::instance().handle_session_expired(false);
  co_await std::move(flow);
  *done = true;
}

bool shows(Gtk::Widget& widget, const std::string& text) {
  auto texts = texts_in(widget);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

Gtk::Button* button_with(Gtk::Widget& widget, const std::string& text) {
  if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) {
    if (shows(*button, text)) return button;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) {
      if (auto* found = button_with(*child, text)) return found;
    }
  }
  return nullptr;
}

class Startup : public ::testing::Test {
 protected:
  Startup() {
    // Beside the frame tests' windows at the top left, whose pixels they
    // read from the shared display.
    window.set_default_size(600, 560);
    window.move(1310, 10);
    prefs = dir / "preferences.json";
  }
  ~Startup() override {
    Application::shut_down();
    window.remove();
  }

  // Starts the application in the window and waits for its first frame.
  void start(std::vector<std::string> arguments = {}) {
    app::StartupHost host;
    host.arguments = std::move(arguments);
    host.view = &window;
    host.set_content = [this](Gtk::Widget& content) {
      window.add(content);
      content.show();
      window.show();
    };
    host.plugins = &plugins;
    host.environment.data_dir = test::source_dir();
    host.environment.secrets = secrets;
    host.environment.preferences_file = prefs;
    host.environment.log_sink = std::make_shared<NullSink>();
    started = Application::start(std::move(host), [this](std::string_view step, bool ok) {
      steps.emplace_back(step);
      if (!ok) failed.emplace_back(step);
    });
    if (!started) return;
    ASSERT_TRUE(test::run_until([&] { return !steps.empty() && steps.back() == "first_frame"; }, 20s));
    settle();
  }
  void settle() { test::pump_for(200ms); }
  app::MyApp& root() { return *Application::current()->root(); }
  std::string route() { return root().navigator().current_route().value_or(""); }
  Gtk::Widget& screen() {
    auto* content = dynamic_cast<app::WidgetRouteContent*>(root().navigator().current_content());
    EXPECT_TRUE(content);
    return content->widget();
  }
  // A signed-in account with the role bits `acl` (none: the landing stays
  // home) under the server's role table `roles` (empty: the default bits).
  void script_signed_in_server(std::int64_t acl = 0,
                               const std::vector<std::pair<std::string, int>>& table = {}) {
    test::point_client_at(server.endpoint(), dir);
    run_secret_write("quenlo_access_token", "access-1");
    run_secret_write("quenlo_refresh_token", "refresh-1");
    quenlo::UserResponse user;
    user.mutable_user()->set_id("u1");
    user.mutable_user()->set_name("Anna Petrova");
    user.mutable_user()->set_acl(acl);
    server.reply("/quenlo.UserService/GetCurrentUser", user);
    quenlo::AclInfoResponse roles;
    for (const auto& [name, bit] : table) {
      auto* role = roles.add_roles();
      role->set_name(name);
      role->set_bit(bit);
    }
    server.reply("/quenlo.InfoService/GetAclInfo", roles);
    quenlo::LegalCurrentResponse legal;
    legal.set_registration_enabled(true);
    legal.add_documents()->set_kind("offer");
    server.reply("/quenlo.LegalService/GetCurrentDocuments", legal);
  }
  void run_secret_write(const std::string& key, const std::string& value) {
    ASSERT_TRUE(test::run_task(secrets->set(key, value)));
  }

  test::TempDir dir;
  std::filesystem::path prefs;
  std::shared_ptr<app::InMemorySecretStore> secrets = std::make_shared<app::InMemorySecretStore>();
  test::FakePluginRegistry plugins;
  test::StandInGrpcServer server;
  Gtk::Window window;
  bool started = false;
  std::vector<std::string> steps;
  std::vector<std::string> failed;
};

TEST_F(Startup, EveryStepInOrderAndTheInterfaceWithTheServerUnreachable) {
  setenv("QUENLO_API_ENDPOINT", "127.0.0.1:9", 1);  // nobody answers there
  run_secret_write("quenlo_access_token", "access-1");
  run_secret_write("quenlo_refresh_token", "refresh-1");
  start();
  ASSERT_TRUE(started);

  EXPECT_EQ(steps, std::vector<std::string>(std::begin(app::kStartupSteps), std::end(app::kStartupSteps)));
  EXPECT_EQ(failed, (std::vector<std::string>{"legal"})) << "only the legal pre-load needs the server";
  EXPECT_FALSE(app::LegalBundleCache::instance().current());
  EXPECT_FALSE(app::AuthService::instance().is_logged_in());
  EXPECT_EQ(test::run_task(secrets->get("quenlo_refresh_token")), "refresh-1")
      << "an unreachable server does not cost the stored sign-in";

  // "/" asks for a signed-in user: the sign-in screen.
  EXPECT_EQ(route(), "/auth/login");
  EXPECT_TRUE(dynamic_cast<app::LoginScreen*>(&screen()));
  EXPECT_TRUE(shows(screen(), "Sign in to Quenlo"));
  EXPECT_EQ(window.get_child(), &root());

  // A route nobody knows has no page.
  EXPECT_EQ(root().navigator().resolve("/app/no-such-screen"), "/error/404");

  // The issues' badge follows the notifications inbox's revision.
  auto& link = app::ServiceLocator::instance().get<app::IssueInboxLink>();
  int revisions = 0;
  sigc::connection watch = link.watch_revision([&] { ++revisions; });
  auto& inbox = app::ServiceLocator::instance().get<app::NotificationsInboxService>();
  inbox.revision().set(inbox.revision().value() + 1);
  EXPECT_EQ(revisions, 1);
  watch.disconnect();

  // The URL launcher plug-in opens addresses for UrlService.
  auto& urls = app::ServiceLocator::instance().get<app::UrlService>();
  EXPECT_TRUE(test::run_task(urls.go_to_url("/privacy.html")));
  EXPECT_EQ(plugins.urls->launched, (std::vector<std::string>{"https://quenlo.app/privacy.html"}));
}

TEST_F(Startup, TheStoredLanguageIsUsed) {
  std::ofstream(prefs) << R"({"lang_code": "ru", "theme_customizer": "{\"theme\":\"dark\"}"})";
  start();
  EXPECT_EQ(app::ServiceLocator::instance().get<app::ThemeCustomizer>().current_language().code, "ru");
  EXPECT_EQ(app::ServiceLocator::instance().get<app::ThemeCustomizer>().theme(), app::ThemeMode::dark);
  EXPECT_TRUE(shows(screen(), "Вход в Квенло"));
}

TEST_F(Startup, SignedInTheHomeScreenStaysAndChangesKeepTheRoute) {
  script_signed_in_server();
  start();
  EXPECT_TRUE(failed.empty());
  EXPECT_TRUE(app::AuthService::instance().is_logged_in());
  ASSERT_TRUE(app::LegalBundleCache::instance().current());
  EXPECT_EQ(app::LegalBundleCache::instance().current()->documents.size(), 1u);

  ASSERT_TRUE(test::run_until([&] {
    auto* home = dynamic_cast<app::HomeScreen*>(&screen());
    return home && home->shows_welcome();
  }));
  EXPECT_EQ(route(), "/");
  EXPECT_TRUE(shows(screen(), "Welcome to Quenlo"));

  // The about box asks the server's health for its version.
  quenlo::HealthResponse health;
  health.set_version("7.1.0");
  server.reply("/quenlo.CheckService/Health", health);
  EXPECT_EQ(test::run_task(root().frame().health()), "7.1.0");

  // Theme and language: the configuration is built again, the screen stays.
  Gtk::Widget* home = &screen();
  const int built = root().configurations();
  auto& customizer = app::ServiceLocator::instance().get<app::ThemeCustomizer>();
  customizer.set_theme(app::ThemeMode::dark);
  EXPECT_EQ(root().configurations(), built + 1);
  test::run_task(root().app_notifier().change_language(app::Language::from_code("ru")));
  customizer.notify();
  EXPECT_TRUE(test::run_until([&] { return root().configurations() == built + 2; }))
      << root().configurations();
  settle();
  EXPECT_EQ(route(), "/");
  EXPECT_EQ(&screen(), home);
  EXPECT_TRUE(shows(screen(), "Добро пожаловать в Квенло"));
}

// The left bar of a signed-in session: the roles come from the server's
// account and role table, through the application's own session adapter.
struct MenuCase {
  const char* who;
  std::int64_t acl;
  std::vector<std::string> first_entries;
  std::size_t count;
};

class StartupMenus : public Startup, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(StartupMenus, LeftBarFollowsTheServersRoles) {
  const MenuCase& row = GetParam();
  // The server numbers its roles its own way: the bits are found by name.
  script_signed_in_server(row.acl, {{"Root", 5}, {"Admin", 6}, {"User", 7}});
  start();
  ASSERT_TRUE(app::AuthService::instance().is_logged_in());
  // The landing has run: home stays for no role, a user lands on the
  // workspace list, an administrator on the user list.
  ASSERT_TRUE(test::run_until([&] {
    auto* home = dynamic_cast<app::HomeScreen*>(&screen());
    return route() == "/app/contact/member_list" || route() == "/app/workspace/list" ||
           (home && home->shows_welcome());
  }));
  app::FrameContext& frame = root().frame();
  ASSERT_NE(dynamic_cast<app::SessionFrameAdapter*>(&frame.session()), nullptr);

  app::Layout layout(frame, std::make_unique<Gtk::Label>("page"));
  std::vector<std::string> labels;
  for (auto* button : layout.left_bar().entry_buttons()) {
    auto texts = texts_in(*button);
    if (!texts.empty()) labels.push_back(texts.front());
  }
  EXPECT_EQ(labels.size(), row.count) << row.who;
  labels.resize(std::min(labels.size(), row.first_entries.size()));
  EXPECT_EQ(labels, row.first_entries) << row.who;
}

INSTANTIATE_TEST_SUITE_P(
    Roles, StartupMenus,
    ::testing::Values(
        MenuCase{"user", std::int64_t{1} << 7, {"My workspaces", "JSON to Excel"}, 2},
        MenuCase{"administrator", std::int64_t{1} << 6, {"JSON to Excel", "Users", "Organisations"}, 10},
        // The default administrator bit is no role under this table.
        MenuCase{"default admin bit", std::int64_t{1} << 2, {}, 0}),
    [](const ::testing::TestParamInfo<MenuCase>& info) {
      std::string name = info.param.who;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST_F(Startup, AnEndedSessionShowsTheAlertThenTheSignInRoute) {
  script_signed_in_server();
  start();
  ASSERT_TRUE(app::AuthService::instance().is_logged_in());
  bool done = false;
  app::UiScope scope;
  scope.spawn(expire_and_flag(&done));
  auto& modal = root().overlay().modal_layer();
  // The signed-in flag file is rewritten off the main loop before the alert.
  ASSERT_TRUE(test::run_until([&] { return !modal.empty(); }));
  settle();
  ASSERT_EQ(modal.size(), 1u);
  EXPECT_TRUE(shows(*modal.card(modal.top()), "Session expired"));
  // A click outside does not close it.
  modal.signal_dismiss_requested().emit(modal.top());
  settle();
  ASSERT_EQ(modal.size(), 1u);
  EXPECT_FALSE(done);

  Gtk::Button* ok = button_with(*modal.card(modal.top()), "OK");
  ASSERT_TRUE(ok);
  ok->clicked();
  ASSERT_TRUE(test::run_until([&] { return done; }));
  settle();
  EXPECT_TRUE(modal.empty());
  EXPECT_FALSE(app::AuthService::instance().is_logged_in());
  EXPECT_EQ(root().navigator().history(), (std::vector<std::string>{"/auth/login"}))
      << "the sign-in route replaced the history";
}

// The first application ends while an issue card waits for its refresh of
// the inbox, whose call the server answers only once released; the reply
// comes while a second application runs in the same process.
TEST_F(Startup, AReplyToAnEndedApplicationsCallReachesNothingOfIt) {
  script_signed_in_server();
  quenlo::IssueResponse issue;
  issue.mutable_issue()->set_id("i1");
  issue.mutable_issue()->set_summary("Printing fails");
  issue.mutable_issue()->set_status("open");
  server.reply("/quenlo.IssuesService/GetIssue", issue);
  server.reply("/quenlo.IssuesService/PollIssueComments", quenlo::PollIssueCommentsResponse());
  std::mutex mutex;
  std::condition_variable released_changed;
  bool holding = false;
  std::atomic<int> held{0};
  auto release = [&] {
    std::lock_guard lock(mutex);
    holding = false;
    released_changed.notify_all();
  };
  struct Releaser {
    std::function<void()> release;
    ~Releaser() { release(); }
  } releaser{release};
  auto inbox_reply = [&](const test::CapturedCall& call) {
    std::unique_lock lock(mutex);
    if (holding) {
      ++held;
      released_changed.wait(lock, [&] { return !holding; });
    }
    quenlo::UnreadCountResponse count;
    count.set_count(2);
    return call.path.ends_with("GetUnreadCount") ? test::ok(count) : test::ScriptedReply{};
  };
  for (const char* path :
       {"/quenlo.NotificationsService/GetUnreadCount", "/quenlo.NotificationsService/ListNotifications"}) {
    server.respond(path, inbox_reply);
  }
  auto inbox_counted = [] { return app::NotificationsInboxService::instance().unread_count().value() == 2; };
  start();
  ASSERT_TRUE(test::run_until(inbox_counted));
  {
    std::lock_guard lock(mutex);
    holding = true;
  }
  auto& locator = app::ServiceLocator::instance();
  auto card = locator.get<app::IssueCardOpener>().open(false, "i1");
  ASSERT_TRUE(card);
  locator.get<app::IssuesWorkScope>().scope.spawn(std::move(*card));
  ASSERT_TRUE(test::run_until([&] { return held > 0; }));

  Application::shut_down();
  release();
  steps.clear();
  start();
  // The second application's own poll has come back: the first one's reply
  // was delivered before it.
  ASSERT_TRUE(test::run_until(inbox_counted));
  settle();
  EXPECT_EQ(route(), "/");
}

TEST_F(Startup, AWebViewWindowProcessStartsNothingElse) {
  start(quenlo::embedding::webview_window_arguments({"https://example.org/", "Sign in"}));
  EXPECT_FALSE(started);
  EXPECT_EQ(plugins.webviews->consumed.size(), 1u);
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(Application::current());
  EXPECT_FALSE(window.get_child());
}

}  // namespace
