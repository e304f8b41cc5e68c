// The sign-in screen in a window: a signed-out start lands on it, its form
// shows its messages under the fields, and a sign-in against the stand-in
// server lands on the signed-in user's landing route.
#include "app/view/auth/login_screen.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/app_startup.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/my_app.h"
#include "app/view/layouts/home_screen.h"
#include "app/view/legal/cookie_consent_banner.h"
#include "app/view/legal/legal_accept_dialog.h"
#include "app/view/widget_route_content.h"
#include "quenlo/auth.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/legal.pb.h"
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

// Goes depth first and appends in that order; a hidden or empty label adds nothing.
void collect_texts(Gtk::Widget& widget, std::vector<std::string>& out) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
    if (label->is_visible() && !label->get_text().empty()) out.push_back(label->get_text());
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (auto* child : container->get_children()) collect_texts(*child, out);
  }
}

// Compares whole label texts, not parts of them: looking for "or" is not satisfied by a label
// "Password".
bool shows(Gtk::Widget& widget, const std::string& text) {
  std::vector<std::string> texts;
  collect_texts(widget, texts);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Tests the widget itself first, then its children depth first, and returns the first match or
// null. The pointer is borrowed from the tree and lasts only as long as that widget.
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

// Counts the calls captured so far whose path is exactly equal, so a check for zero speaks only
// for the time up to this point.
int calls_to(const test::StandInGrpcServer& server, const std::string& path) {
  auto calls = server.calls();
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.path == path; }));
}

class LoginScreenTest : public ::testing::Test {
 protected:
  // The legal reply is in place before any start, since the form reads from it whether
  // registration is allowed. A test that needs documents as well scripts the same path again.
  LoginScreenTest() {
    window.set_default_size(900, 760);
    test::point_client_at(server.endpoint(), dir);
    quenlo::LegalCurrentResponse legal;
    legal.set_registration_enabled(true);
    server.reply("/quenlo.LegalService/GetCurrentDocuments", legal);
  }
  ~LoginScreenTest() override {
    // The application was given pointers to the window and the plugins, so it has to stop before
    // those members are destroyed.
    Application::shut_down();
    window.remove();
  }

  // Call it once the test's replies are set. A failed assertion in here ends only this method, and
  // the test body would carry on after it.
  void start() {
    app::StartupHost host;
    host.view = &window;
    // The window is shown only when the application hands over its content, so nothing is mapped
    // before that.
    host.set_content = [this](Gtk::Widget& content) {
      window.add(content);
      content.show();
      window.show();
    };
    host.plugins = &plugins;
    host.environment.data_dir = test::source_dir();
    host.environment.secrets = secrets;
    // Lies in the test's own temporary directory, where the sign-in test later reads it back.
    host.environment.preferences_file = dir / "preferences.json";
    host.environment.log_sink = std::make_shared<NullSink>();
    ASSERT_TRUE(Application::start(std::move(host)));
    // The limit is long because it covers the whole startup, and the form must be mapped, not
    // merely created.
    ASSERT_TRUE(test::run_until([&] { return login() != nullptr && login()->get_mapped(); }, 20s));
  }
  app::MyApp& root() { return *Application::current()->root(); }
  std::string route() { return root().navigator().current_route().value_or(""); }
  // Needs a running application, since root() is dereferenced without a check. Gives null when the
  // current content is not a widget route.
  Gtk::Widget* screen() {
    auto* content = dynamic_cast<app::WidgetRouteContent*>(root().navigator().current_content());
    return content ? &content->widget() : nullptr;
  }
  // Checks for the application and its root before asking for the screen, so it can be polled
  // while startup is still under way; null also when another screen is shown.
  app::LoginScreen* login() {
    return Application::current() && Application::current()->root()
               ? dynamic_cast<app::LoginScreen*>(screen())
               : nullptr;
  }

  test::TempDir dir;
  // Starts empty, which is what makes every start here a signed-out one.
  std::shared_ptr<app::InMemorySecretStore> secrets = std::make_shared<app::InMemorySecretStore>();
  test::FakePluginRegistry plugins;
  test::StandInGrpcServer server;
  Gtk::Window window;
};

TEST_F(LoginScreenTest, ASignedOutStartShowsTheFormAndItsMessages) {
  start();
  EXPECT_EQ(route(), "/auth/login");
  app::LoginScreen& screen = *login();
  for (const char* text : {"Sign in to Quenlo", "E-mail address", "Password", "or"}) {
    EXPECT_TRUE(shows(screen, text)) << text;
  }
  EXPECT_EQ(screen.yandex_button().get_label(), "Sign in with Yandex ID");
  EXPECT_EQ(screen.vk_button().get_label(), "Sign in with VK ID");
  EXPECT_TRUE(screen.yandex_mark().get_pixbuf()) << "the Yandex ID mark";
  EXPECT_TRUE(screen.vk_mark().get_pixbuf()) << "the VK ID mark";
  // rfind with position 0 can match only at the very beginning, so this is a test for the prefix;
  // the rest of the line is left open.
  EXPECT_EQ(screen.legal_line().get_text().rfind("By continuing you accept the terms of service, ", 0), 0u)
      << screen.legal_line().get_text();
  EXPECT_TRUE(screen.register_link().is_visible()) << "the cached set allows registration";
  EXPECT_TRUE(screen.layout().card().is_ancestor(screen.layout().ime_scope()))
      << "a click on empty space of the sign-in layout ends editing";
  EXPECT_TRUE(screen.eye_button().is_visible());
  auto* footer = dynamic_cast<app::LegalFooter*>(screen.layout().legal_footer());
  ASSERT_NE(footer, nullptr) << "the layout shows the legal views' footer";
  EXPECT_TRUE(footer->get_mapped());

  // Both fields are still empty, so a single click has to bring up both messages.
  screen.login_button().clicked();
  ASSERT_TRUE(test::run_until([&] { return screen.email_field().error().has_value(); }));
  EXPECT_EQ(screen.email_field().error(), "E-mail address is required");
  EXPECT_EQ(screen.password_field().error(), "Password is required");
  // The form refuses the empty fields by itself, without asking the server.
  EXPECT_EQ(calls_to(server, "/quenlo.AuthService/Login"), 0);

  screen.remember_box().set_active(true);
  ASSERT_TRUE(test::run_until([&] { return screen.controller().remember_me(); }));
  ASSERT_TRUE(test::run_until([&] { return !screen.eye_button().is_visible(); }))
      << "a remembered password cannot be revealed";
}

TEST_F(LoginScreenTest, ASignInAgainstTheServerLandsOnTheLandingRoute) {
  quenlo::TokenPairResponse pair;
  pair.set_access_token("access-1");
  pair.set_refresh_token("refresh-1");
  // Login, current user and role information are all scripted before the start, because the
  // sign-in below goes through without another stop.
  server.reply("/quenlo.AuthService/Login", pair);
  quenlo::UserResponse user;
  user.mutable_user()->set_id("u1");
  user.mutable_user()->set_name("Anna Petrova");
  server.reply("/quenlo.UserService/GetCurrentUser", user);
  server.reply("/quenlo.InfoService/GetAclInfo", quenlo::AclInfoResponse());
  start();

  app::LoginScreen& form = *login();
  // Typed in mixed case on purpose: the preferences are later searched for the address in lower
  // case.
  form.email_field().entry().set_text("Anna@Mail.ru");
  form.password_field().entry().set_text("correct-horse-1");
  form.login_button().clicked();

  // No role bits and no last page: the landing is the home screen.
  ASSERT_TRUE(test::run_until(
      [&] {
        // While another screen is current the cast gives null and the condition stays false, so
        // the wait covers the whole way from the form to the home screen.
        auto* home = dynamic_cast<app::HomeScreen*>(screen());
        return route() == "/" && home && home->shows_welcome();
      },
      20s));
  EXPECT_TRUE(app::AuthService::instance().is_logged_in());
  EXPECT_EQ(calls_to(server, "/quenlo.AuthService/Login"), 1);
  std::stringstream prefs;
  // Reads the whole file as text, so the two searches below cover every key in it.
  prefs << std::ifstream(dir / "preferences.json").rdbuf();
  EXPECT_NE(prefs.str().find("anna@mail.ru"), std::string::npos) << "the last e-mail is remembered";
  EXPECT_EQ(prefs.str().find("correct-horse-1"), std::string::npos) << "a password is never a preference";
}

TEST_F(LoginScreenTest, EveryAuthRouteShowsItsScreen) {
  // A set ready for registration: the registration form shows the
  // acceptance box.
  quenlo::LegalCurrentResponse legal;
  legal.set_registration_enabled(true);
  // One current document of each kind, with ids such as "doc-offer".
  for (const char* kind : {"offer", "privacy", "pdn", "tariffs"}) {
    auto* document = legal.add_documents();
    document->set_id(std::string("doc-") + kind);
    document->set_kind(kind);
    document->set_version("1");
    document->set_title(kind);
    document->set_status("current");
  }
  server.reply("/quenlo.LegalService/GetCurrentDocuments", legal);
  start();
  // Each route is paired with a text its screen must show. The queries matter: "%40" is the
  // encoded @ of the address, and the error parameter leads to the provider message.
  const std::pair<const char*, const char*> screens[] = {
      {"/auth/register_account", "Create a Quenlo account"},
      {"/auth/verify_email?email=anna%40mail.ru", "Confirm your e-mail"},
      {"/auth/forgot_password", "Reset password"},
      {"/auth/oauth/vk?error=access_denied", "Could not sign in through the provider. Try again."},
  };
  for (const auto& [route_name, text] : screens) {
    root().navigator().off_all(route_name);
    ASSERT_TRUE(test::run_until([&] { return screen() && screen()->get_mapped() && shows(*screen(), text); }))
        << route_name;
    // The box may appear later than the heading that was just found, so it gets a wait of its own.
    if (std::string(route_name) == "/auth/register_account") {
      EXPECT_TRUE(test::run_until([&] {
        return find_widget<app::LegalAcceptanceCheckbox>(*screen()) != nullptr;
      })) << "registration shows the legal views' acceptance box";
    }
  }
  // The loop ends on the provider error route, so this text is looked for on that screen.
  EXPECT_TRUE(shows(*screen(), "Back to sign-in"));
  EXPECT_EQ(calls_to(server, "/quenlo.AuthService/OAuthComplete"), 0) << "a provider error is never sent";
}

TEST_F(LoginScreenTest, TheLegalFooterFollowsALanguageSwitch) {
  start();
  // The same footer pointer is used before and after the switch, so the test passes only if the
  // existing widget changes its text in place.
  auto* footer = dynamic_cast<app::LegalFooter*>(login()->layout().legal_footer());
  ASSERT_NE(footer, nullptr);
  EXPECT_NE(footer->line().get_text().find("Quenlo"), std::string::npos);
  test::run_task(root().app_notifier().change_language(app::Language::from_code("ru")));
  ASSERT_TRUE(test::run_until([&] { return footer->line().get_text().find("Квенло") != std::string::npos; }));
  // Puts English back, as the other tests here compare English texts.
  test::run_task(root().app_notifier().change_language(app::Language::from_code("en")));
}

}  // namespace
