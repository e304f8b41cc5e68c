// The running application in a test window against the stand-in server:
// started through the real startup, signed in from the login screen, then
// driven through the navigator as a user moves between screens. The sign-in
// replies are scripted here; each test adds the replies of its screens.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_startup.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/my_app.h"
#include "app/view/auth/login_screen.h"
#include "app/view/layouts/home_screen.h"
#include "app/view/widget_route_content.h"
#include "quenlo/auth.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/legal.pb.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/user.pb.h"
#include "tests/support/fake_plugins.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/stand_in_https_server.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/layout_checks.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace test {

template <typename T>
T* find_widget(Gtk::Widget& widget) {
  if (auto* found = dynamic_cast<T*>(&widget)) return found;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) {
      if (T* found = find_widget<T>(*child)) return found;
    }
  }
  return nullptr;
}

inline bool shows_text(Gtk::Widget& widget, const std::string& text) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
    if (label->get_mapped() && label->get_text() == text) return true;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) {
      if (shows_text(*child, text)) return true;
    }
  }
  return false;
}

// A press and release of the primary button at a point of a tree view's
// rows, through the main event path.
inline void click_at(Gtk::TreeView& view, double x, double y) {
  GdkWindow* bin = view.get_bin_window()->gobj();
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(bin));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(bin));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.button = GDK_BUTTON_PRIMARY;
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

inline Gdk::Rectangle cell_area(app::GenericTable& table, std::size_t row, std::size_t column) {
  auto& grid = table.grid_view();
  Gdk::Rectangle area;
  grid.view_of(column)->get_cell_area(Gtk::TreeModel::Path(std::to_string(row)), *grid.tree_column(column),
                                      area);
  return area;
}

// A click on the icon button of a cell whose tooltip is `tooltip`, found as
// the pointer would find it; false when the cell shows no such button.
inline bool click_cell_button(app::GenericTable& table, std::size_t row, std::size_t column,
                              const std::string& tooltip) {
  auto& grid = table.grid_view();
  Gtk::TreeView& view = *grid.view_of(column);
  const Gdk::Rectangle area = cell_area(table, row, column);
  const double y = area.get_y() + area.get_height() / 2.0;
  for (int x = area.get_x(); x < area.get_x() + area.get_width(); x += 2) {
    if (grid.tooltip_at(view, x, y) == tooltip) {
      click_at(view, x + 4, y);
      return true;
    }
  }
  return false;
}

// The index of the column showing `field`; the column count when none does.
inline std::size_t column_of(app::GenericTable& table, const std::string& field) {
  const auto& columns = table.model().columns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field) return i;
  return columns.size();
}

// A click on the icon button `id` of a cell, found as the pointer would find
// it; false when the cell shows no such button. Its tooltip, if any, in
// `tooltip`.
inline bool click_cell_action(app::GenericTable& table, std::size_t row, std::size_t column,
                              const std::string& id, std::optional<std::string>* tooltip = nullptr) {
  auto& grid = table.grid_view();
  Gtk::TreeView& view = *grid.view_of(column);
  const Gdk::Rectangle area = cell_area(table, row, column);
  const double y = area.get_y() + area.get_height() / 2.0;
  for (int x = area.get_x(); x < area.get_x() + area.get_width(); x += 2) {
    if (grid.button_at(view, x, y) == id) {
      if (tooltip) *tooltip = grid.tooltip_at(view, x + 4, y);
      click_at(view, x + 4, y);
      return true;
    }
  }
  return false;
}

class AppRoadTest : public ::testing::Test {
 protected:
  // The role bits of the user who signs in; 1 << 3 is the role "user",
  // 1 << 2 "admin".
  explicit AppRoadTest(std::int64_t acl = std::int64_t{1} << 3) {
    window.set_default_size(1400, 860);
    // The plain HTTPS calls (billing, cookie consents) go to `https`.
    setenv("QUENLO_API_REST_ENDPOINT", https.endpoint().c_str(), 1);
    point_client_at(server.endpoint(), dir);
    quenlo::LegalCurrentResponse legal;
    legal.set_registration_enabled(true);
    server.reply("/quenlo.LegalService/GetCurrentDocuments", legal);
    quenlo::TokenPairResponse pair;
    pair.set_access_token("access-1");
    pair.set_refresh_token("refresh-1");
    server.reply("/quenlo.AuthService/Login", pair);
    quenlo::UserResponse user;
    user.mutable_user()->set_id("u1");
    user.mutable_user()->set_name("Anna Petrova");
    user.mutable_user()->set_acl(acl);
    server.reply("/quenlo.UserService/GetCurrentUser", user);
    server.reply("/quenlo.InfoService/GetAclInfo", quenlo::AclInfoResponse());
    server.reply("/quenlo.InfoService/GetAclWsInfo", quenlo::AclInfoResponse());
  }
  ~AppRoadTest() override {
    dialog_reach.report();
    routes_seen.disconnect();
    app::Application::shut_down();
    window.remove();
    unsetenv("QUENLO_API_REST_ENDPOINT");
  }

  // The signed-in user's inbox: these notifications on one page, all unread.
  void reply_inbox(quenlo::NotificationsListResponse inbox) {
    inbox.set_total(inbox.notifications_size());
    inbox.set_page(1);
    inbox.set_total_pages(1);
    quenlo::UnreadCountResponse unread;
    unread.set_count(inbox.notifications_size());
    server.reply("/quenlo.NotificationsService/ListNotifications", inbox);
    server.reply("/quenlo.NotificationsService/GetUnreadCount", unread);
  }

  // Starts the application and waits for the login screen.
  void start() {
    launch();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(
        run_until([&] { return screen_as<app::LoginScreen>() != nullptr; }, std::chrono::seconds(20)));
    watch_routes();
  }
  // Starts with the session's tokens already stored, as after an earlier
  // sign-in, and waits for the frame of the signed-in screens.
  void start_signed_in() {
    EXPECT_TRUE(run_task(secrets->set("quenlo_access_token", "access-1")));
    EXPECT_TRUE(run_task(secrets->set("quenlo_refresh_token", "refresh-1")));
    launch();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(run_until(
        [&] {
          auto* home = screen_as<app::HomeScreen>();
          return home && home->get_mapped();
        },
        std::chrono::seconds(20)));
    watch_routes();
    focus_window(window);
  }
  void launch() {
    app::StartupHost host;
    host.view = &window;
    host.set_content = [this](Gtk::Widget& content) {
      window.add(content);
      content.show();
      window.show();
    };
    host.plugins = &plugins;
    host.environment.data_dir = source_dir();
    host.environment.secrets = secrets;
    host.environment.preferences_file = dir / "preferences.json";
    host.environment.log_sink = log_sink ? log_sink : std::make_shared<NullSink>();
    ASSERT_TRUE(app::Application::start(std::move(host)));
  }
  void watch_routes() {
    routes_seen = root().navigator().signal_changed().connect([this] { seen.push_back(route()); });
    dialog_reach.watch(layer());
  }
  void sign_in() {
    auto* form = screen_as<app::LoginScreen>();
    form->email_field().entry().set_text("anna@mail.ru");
    form->password_field().entry().set_text("correct-horse-1");
    form->login_button().clicked();
  }
  // Signs in, waits to land past the login screen, then opens `route` and
  // waits for its screen.
  template <typename T>
  T* sign_in_and_open(const std::string& name) {
    start();
    if (::testing::Test::HasFatalFailure()) return nullptr;
    sign_in();
    if (!run_until([&] { return !route().empty() && screen_as<app::LoginScreen>() == nullptr; },
                   std::chrono::seconds(20)))
      return nullptr;
    if (!root().navigator().to(name)) return nullptr;
    T* screen = nullptr;
    run_until([&] { return route() == name && (screen = screen_as<T>()) != nullptr; },
              std::chrono::seconds(20));
    return screen;
  }
  app::MyApp& root() { return *app::Application::current()->root(); }
  std::string route() { return root().navigator().current_route().value_or(""); }
  template <typename T>
  T* screen_as() {
    if (!app::Application::current() || !app::Application::current()->root()) return nullptr;
    auto* content = dynamic_cast<app::WidgetRouteContent*>(root().navigator().current_content());
    return content ? dynamic_cast<T*>(&content->widget()) : nullptr;
  }
  app::ModalLayer& layer() { return root().overlay().modal_layer(); }
  // The first `T` inside the top dialog, if any.
  template <typename T>
  T* on_top() {
    if (layer().empty()) return nullptr;
    auto found = find_all<T>(*layer().card(layer().top()));
    return found.empty() ? nullptr : found.front();
  }
  app::SnackBarQueue& notices() { return app::ServiceLocator::instance().get<app::SnackBarQueue>(); }
  template <typename M>
  M last_request(const std::string& path) const {
    return server.last_request<M>(path);
  }
  std::size_t calls_to(const std::string& path) const { return server.calls_to(path); }
  // `since` counts the routes already seen that are not this test's concern.
  void expect_no_not_found(std::size_t since = 0) {
    EXPECT_EQ(std::count(seen.begin() + static_cast<std::ptrdiff_t>(std::min(since, seen.size())), seen.end(),
                         "/error/404"),
              0)
        << "the not-found page was shown";
  }
  // Two frames reach the display, so a picture shows the settled window.
  void painted_twice() {
    pump_for(std::chrono::milliseconds(0));
    for (int i = 0; i < 2; ++i) {
      GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
      if (!clock) return;
      bool painted = false;
      const gulong handler = g_signal_connect_swapped(
          clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
      window.queue_draw();
      EXPECT_TRUE(run_until([&] { return painted; }));
      g_signal_handler_disconnect(clock, handler);
    }
  }

  // Switches the running application to the language of `code` ("en",
  // "ru") and waits until its screens show that language's texts.
  bool switch_language(const char* code) {
    root().frame().actions.change_language(app::Language::from_code(code));
    const bool done = run_until([&] {
      return root().frame().customizer.current_language().code == code &&
             !root().frame().actions.language_switch_running();
    });
    painted_twice();
    return done;
  }

  class NullSink final : public app::NetworkLogSink {
   public:
    void append(std::string) override {}
  };

  TempDir dir;
  // Where the network and support log goes (none: nowhere), set before the start.
  std::shared_ptr<app::NetworkLogSink> log_sink;
  std::shared_ptr<app::InMemorySecretStore> secrets = std::make_shared<app::InMemorySecretStore>();
  FakePluginRegistry plugins;
  StandInGrpcServer server;
  StandInHttpsServer https;
  Gtk::Window window;
  std::vector<std::string> seen;
  sigc::connection routes_seen;
  DialogReachWatch dialog_reach;
};

}  // namespace test
