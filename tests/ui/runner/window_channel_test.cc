// The window channel's notification methods and argument errors, observed
// through a stand-in notification service on a private session bus.
#include "runner/window_channel.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/main_loop.h"
#include "tests/ui/runner/app_runner.h"
#include "tests/ui/runner/fake_notifications.h"

namespace {

using quenlo::embedding::EncodableList;
using quenlo::embedding::EncodableMap;
using quenlo::embedding::EncodableValue;
using quenlo::embedding::MethodCall;
using quenlo::embedding::MethodChannel;
using quenlo::embedding::MethodResponder;
using quenlo::embedding::MethodResult;
using quenlo::runner::MyApplication;

// A session bus of this test process alone: the stand-in notification service
// can own its well-known name without meeting other tests on a shared bus.
// The service lives as long as the bus: GLib's freedesktop notification
// backend of an application that is gone (each test runs a new one) crashes
// when the service leaves the bus while it still lists notifications.
class PrivateSessionBus : public testing::Environment {
 public:
  // Usable only between SetUp and TearDown; outside them service_ is null.
  static test::FakeNotifications& service() { return *service_; }

  void SetUp() override {
    // GApplication picks the freedesktop backend where no other exists, but
    // make sure it does not try org.gtk.Notifications.
    g_setenv("GNOTIFICATION_BACKEND", "freedesktop", TRUE);
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    // Starting the bus also points DBUS_SESSION_BUS_ADDRESS at it. It therefore comes before the
    // service is made and before an application connects, as a session connection opened earlier
    // would belong to another bus.
    g_test_dbus_up(bus_);
    service_ = std::make_unique<test::FakeNotifications>();
  }
  void TearDown() override {
    // The service leaves the bus while the bus is there, not at exit.
    service_.reset();
    // Connections still open (GTK keeps some) must not end the process when
    // the bus goes away.
    if (GDBusConnection* c = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      // g_bus_get_sync returns the process's shared session connection, so the setting reaches the
      // same object that GTK and GLib use. It has to be made before the bus stops.
      g_dbus_connection_set_exit_on_close(c, FALSE);
      g_object_unref(c);
    }
    g_test_dbus_stop(bus_);
  }

 private:
  GTestDBus* bus_ = nullptr;
  // Static, because googletest owns the environment object and the fixture reaches the service
  // without a pointer to it.
  static inline std::unique_ptr<test::FakeNotifications> service_;
};

// The variable exists for its initializer, which registers the environment before main runs the
// tests. Googletest takes ownership of the object and deletes it.
[[maybe_unused]] testing::Environment* const kBus = testing::AddGlobalTestEnvironment(new PrivateSessionBus);

// The id is taken as an EncodableValue and not as an integer, so that a test can also pass one of
// the wrong type, such as the string "12".
EncodableMap notification(EncodableValue id, std::string title, std::string body, std::string payload) {
  return EncodableMap{{EncodableValue("id"), std::move(id)},
                      {EncodableValue("title"), EncodableValue(std::move(title))},
                      {EncodableValue("body"), EncodableValue(std::move(body))},
                      {EncodableValue("payload"), EncodableValue(std::move(payload))}};
}

// Each test runs a new application against the one notification service that the whole process
// shares. What the service recorded can therefore still be read after with_app has returned, while
// the application's own state is read inside the body.
class WindowChannelTest : public testing::Test {
 protected:
  // Runs the application and `body` with a channel on the application's side.
  void with_app(const std::function<void(MyApplication&, MethodChannel&)>& body) {
    auto app = MyApplication::create(test::stub_bundle_dir());
    const test::AppRun run = test::run_app(app, {"quenlo"}, [&](MyApplication& a) {
      // The channel sits on the messenger's application side, so a call through it reaches the
      // runner's handler as one from the application would. It lives only as long as this
      // callback, and the body must not keep a reference to it.
      MethodChannel channel(a.view()->engine().messenger().app(), "quenlo/window");
      body(a, channel);
    });
    // A failed ASSERT leaves only the function it stands in. Here that is this helper, and in a
    // body it is the lambda; the calling test goes on with its later checks in both cases.
    ASSERT_TRUE(run.shown_seen);
  }

  bool urgent(MyApplication& app) {
    return gtk_window_get_urgency_hint(GTK_WINDOW(app.main_window()->gobj()));
  }

  // The service outlives the tests, so the records of the one before are cleared here; otherwise
  // counts such as shown.size() would include them.
  WindowChannelTest() : service(PrivateSessionBus::service()) { service.clear(); }

  test::FakeNotifications& service;
};

TEST_F(WindowChannelTest, ArgumentErrorsAnswerWithTheTableAndChangeNothing) {
  struct Case {
    std::string method;
    EncodableValue arguments;
    std::string code;
    std::string message;
  };
  const EncodableValue url("https://id.example/authorize");
  const EncodableValue redirect("https://quenlo.app/app/auth/oauth/yandex");
  // The rows go from the outside in: arguments that are no map at all, then a map with both or one
  // of the keys missing, then a value of the wrong type, then an empty string. An empty url is
  // answered just like a missing one.
  const std::vector<Case> cases = {
      {"showNotification", EncodableValue(), "bad_args", "showNotification expects a map"},
      {"showNotification", EncodableValue("id=1"), "bad_args", "showNotification expects a map"},
      {"showNotification", EncodableValue(EncodableList{EncodableValue(1)}), "bad_args",
       "showNotification expects a map"},
      {"openOAuth", EncodableValue(), "bad_args", "openOAuth expects a map"},
      {"openOAuth", EncodableValue(7), "bad_args", "openOAuth expects a map"},
      {"openOAuth", EncodableValue(EncodableMap{}), "bad_args", "url and redirectUri are required"},
      {"openOAuth", EncodableValue(EncodableMap{{EncodableValue("url"), url}}), "bad_args",
       "url and redirectUri are required"},
      {"openOAuth", EncodableValue(EncodableMap{{EncodableValue("redirectUri"), redirect}}), "bad_args",
       "url and redirectUri are required"},
      {"openOAuth",
       EncodableValue(
           EncodableMap{{EncodableValue("url"), url}, {EncodableValue("redirectUri"), EncodableValue(42)}}),
       "bad_args", "url and redirectUri are required"},
      {"openOAuth",
       EncodableValue(EncodableMap{{EncodableValue("url"), EncodableValue("")},
                                   {EncodableValue("redirectUri"), redirect}}),
       "bad_args", "url and redirectUri are required"},
  };
  with_app([&](MyApplication& app, MethodChannel& channel) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.method + " / " + c.message);
      const MethodResult result = test::call_method(channel, c.method, c.arguments);
      // An ASSERT, as the fields of the error are worth reading only when the result is an error.
      ASSERT_EQ(result.kind, MethodResult::Kind::kError);
      EXPECT_EQ(result.error.code, c.code);
      EXPECT_EQ(result.error.message, c.message);
      EXPECT_TRUE(result.error.details.is_null());
    }
    // The first name differs from a real method by one letter. The second is a message the runner
    // sends to the application, and it is not accepted in the other direction.
    EXPECT_EQ(test::call_method(channel, "showNotifications", EncodableValue()).kind,
              MethodResult::Kind::kNotImplemented);
    EXPECT_EQ(test::call_method(channel, "iconified", EncodableValue()).kind,
              MethodResult::Kind::kNotImplemented);
    // Leaves time for a notification sent by mistake to cross the bus before the test looks for
    // one.
    test::pump_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(app.channel_handler().notification_ids().empty());
    EXPECT_FALSE(app.oauth().pending());
    EXPECT_EQ(app.oauth().window(), nullptr);
    EXPECT_FALSE(urgent(app));
  });
  EXPECT_TRUE(service.shown.empty());
}

TEST_F(WindowChannelTest, ShowsANotificationWithItsPayloadAsDefaultAction) {
  with_app([&](MyApplication& app, MethodChannel& channel) {
    const MethodResult result = test::call_method(
        channel, "showNotification",
        EncodableValue(notification(EncodableValue(7), "Новое сообщение", "Склад обновлён", "issue:42")));
    ASSERT_EQ(result.kind, MethodResult::Kind::kSuccess);
    EXPECT_EQ(result.value, EncodableValue(true));
    // The notification crosses the bus on its own, so a successful answer to the call does not yet
    // mean that the service has it.
    ASSERT_TRUE(test::run_until([&] { return !service.shown.empty(); }));
    EXPECT_EQ(app.channel_handler().notification_ids(), std::vector<std::string>{"inbox-7"});
    EXPECT_TRUE(urgent(app));
  });
  ASSERT_EQ(service.shown.size(), 1u);
  const auto& n = service.shown[0];
  EXPECT_EQ(n.summary, "Новое сообщение");
  EXPECT_EQ(n.body, "Склад обновлён");
  // Actions come as pairs of key and label, so this is one action: "default" with an empty label.
  EXPECT_EQ(n.actions, (std::vector<std::string>{"default", ""}));
  EXPECT_EQ(n.urgency, 2);                       // the urgent priority
  EXPECT_EQ(n.image_path, "app.quenlo.Quenlo");  // no icon file in this bundle: the themed icon
}

TEST_F(WindowChannelTest, MissingOrMistypedFieldsTakeTheirDefaults) {
  std::vector<std::string> ids;
  with_app([&](MyApplication& app, MethodChannel& channel) {
    // "id" as a string reads as 0; empty title, body and payload.
    EXPECT_EQ(test::call_method(channel, "showNotification",
                                EncodableValue(notification(EncodableValue("12"), "", "", "")))
                  .value,
              EncodableValue(true));
    EXPECT_EQ(test::call_method(channel, "showNotification",
                                EncodableValue(EncodableMap{{EncodableValue("id"), EncodableValue(-5)}}))
                  .value,
              EncodableValue(true));
    // The result is not checked here: the ASSERT on the size after with_app reports a timeout and
    // also stops the test before it indexes shown.
    test::run_until([&] { return service.shown.size() == 2; });
    ids = app.channel_handler().notification_ids();
  });
  // The number follows the prefix and a hyphen with its own sign, so -5 gives two hyphens and
  // stays distinct from 5.
  EXPECT_EQ(ids, (std::vector<std::string>{"inbox-0", "inbox--5"}));
  ASSERT_EQ(service.shown.size(), 2u);
  // An empty title is replaced by the application's name, while an empty body stays empty.
  EXPECT_EQ(service.shown[0].summary, "Квенло");
  EXPECT_EQ(service.shown[0].body, "");
  EXPECT_TRUE(service.shown[0].actions.empty());  // no payload: no default action
}

TEST_F(WindowChannelTest, SameIdReplacesAndCancelWithdrawsEverything) {
  std::vector<std::string> ids_before_cancel;
  // Both flags start at the value that fails the final checks, so a body that stops early cannot
  // pass by accident.
  bool urgent_after_cancel = true;
  bool ids_empty_after_cancel = false;
  with_app([&](MyApplication& app, MethodChannel& channel) {
    test::call_method(channel, "showNotification",
                      EncodableValue(notification(EncodableValue(3), "a", "", "p")));
    test::run_until([&] { return service.shown.size() == 1; });
    test::pump_for(std::chrono::milliseconds(50));  // the service's id reaches the application
    test::call_method(channel, "showNotification",
                      EncodableValue(notification(EncodableValue(3), "b", "", "p")));
    test::run_until([&] { return service.shown.size() == 2; });
    test::pump_for(std::chrono::milliseconds(50));
    ids_before_cancel = app.channel_handler().notification_ids();
    // The string stands where no argument is needed; the method has to succeed and answer null all
    // the same.
    const MethodResult cancel = test::call_method(channel, "cancelNotifications", EncodableValue("ignored"));
    EXPECT_EQ(cancel.kind, MethodResult::Kind::kSuccess);
    EXPECT_TRUE(cancel.value.is_null());
    test::run_until([&] { return !service.closed.empty(); });
    urgent_after_cancel = urgent(app);
    ids_empty_after_cancel = app.channel_handler().notification_ids().empty();
  });
  // The list gets one entry for each call and does not merge equal ids, so two calls with id 3
  // leave inbox-3 in it twice.
  EXPECT_EQ(ids_before_cancel, (std::vector<std::string>{"inbox-3", "inbox-3"}));
  ASSERT_EQ(service.shown.size(), 2u);
  // The second notification names the first one's service id as the one it replaces. The user thus
  // has a single notification, and although the list held two entries, one close with that first
  // id is expected.
  EXPECT_EQ(service.shown[1].replaces_id, service.shown[0].id);
  EXPECT_EQ(service.closed, std::vector<std::uint32_t>{service.shown[0].id});
  EXPECT_FALSE(urgent_after_cancel);
  EXPECT_TRUE(ids_empty_after_cancel);
}

TEST_F(WindowChannelTest, CancelWithNothingShownOnlyClearsTheUrgencyHint) {
  with_app([&](MyApplication& app, MethodChannel& channel) {
    // Set by hand, so that the clearing can be seen with no notification behind the hint.
    app.main_window()->set_urgency_hint(true);
    const MethodResult result = test::call_method(channel, "cancelNotifications");
    EXPECT_EQ(result.kind, MethodResult::Kind::kSuccess);
    EXPECT_TRUE(result.value.is_null());
    EXPECT_FALSE(urgent(app));
  });
  EXPECT_TRUE(service.closed.empty());
}

TEST_F(WindowChannelTest, ClickSendsThePayloadAndClearsTheUrgency) {
  std::vector<EncodableValue> tapped;
  bool urgent_after_click = true;
  with_app([&](MyApplication& app, MethodChannel& channel) {
    // The same channel makes calls to the runner and receives those coming back. The handler keeps
    // just notificationTapped but answers every call.
    channel.set_method_call_handler([&](const MethodCall& call, std::unique_ptr<MethodResponder> r) {
      if (call.method == "notificationTapped") tapped.push_back(call.arguments);
      r->success();
    });
    test::call_method(channel, "showNotification",
                      EncodableValue(notification(EncodableValue(1), "t", "b", "inbox/9")));
    ASSERT_TRUE(test::run_until([&] { return service.shown.size() == 1; }));
    // The click names the service's id, so the application must have received that id first.
    test::pump_for(std::chrono::milliseconds(50));
    service.click(service.shown[0].id);
    ASSERT_TRUE(test::run_until([&] { return !tapped.empty(); }));
    urgent_after_click = urgent(app);

    // A click whose payload is empty only presents the window.
    app.main_window()->set_urgency_hint(true);
    // Activates the action directly, with no notification involved. The pause after it lets a
    // wrongly sent notificationTapped arrive, and the final comparison would then find a second
    // entry in tapped.
    app.activate_action("open-notification", Glib::Variant<Glib::ustring>::create(""));
    test::pump_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(urgent(app));
  });
  EXPECT_EQ(tapped, std::vector<EncodableValue>{EncodableValue("inbox/9")});
  EXPECT_FALSE(urgent_after_click);
}

TEST(WindowChannelArguments, ReadByTypeOnly) {
  const EncodableMap map{{EncodableValue("n"), EncodableValue(std::int64_t{1} << 40)},
                         {EncodableValue("s"), EncodableValue("text")},
                         {EncodableValue("d"), EncodableValue(2.5)},
                         {EncodableValue("b"), EncodableValue(true)}};
  // 2 to the power of 40 has no bits set in its lower 32, so a reader that cut the value to 32
  // bits would return 0 here.
  EXPECT_EQ(quenlo::runner::read_int_argument(map, "n"), std::int64_t{1} << 40);
  EXPECT_EQ(quenlo::runner::read_int_argument(map, "s"), 0);
  // 2.5 is not rounded to an integer. A wrong type gives the same 0 as a missing key, so a caller
  // cannot tell either from a real 0.
  EXPECT_EQ(quenlo::runner::read_int_argument(map, "d"), 0);
  EXPECT_EQ(quenlo::runner::read_int_argument(map, "missing"), 0);
  EXPECT_EQ(quenlo::runner::read_string_argument(map, "s"), "text");
  // Neither true nor a number is turned into text; a value that is not a string reads as empty.
  EXPECT_EQ(quenlo::runner::read_string_argument(map, "b"), "");
  EXPECT_EQ(quenlo::runner::read_string_argument(map, "n"), "");
  EXPECT_EQ(quenlo::runner::notification_id_for(-12), "inbox--12");
}

}  // namespace
