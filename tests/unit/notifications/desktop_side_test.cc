// The desktop side of the notifications: the window channel client against a
// runner side on an in-process messenger, and the push registration against
// a scripted inbox.
#include <gtest/gtest.h>

#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/oauth/desktop_oauth_browser.h"
#include "app/helpers/services/os_notifications/desktop_window_events.h"
#include "app/helpers/services/os_notifications/push_registration_service.h"
#include "embedding/method_channel.h"
#include "tests/support/main_loop.h"
#include "tests/unit/notifications/scripted_inbox_repository.h"

namespace {

namespace emb = quenlo::embedding;

// Both ends of one in-process channel: runner takes the native side and answers calls, channel
// wraps the app side under test. Members are built in declaration order, so messenger has to stay
// first because the two others take their ends from it.
struct ChannelRig {
  emb::BinaryMessenger messenger;
  emb::MethodChannel runner{messenger.native(), "quenlo/window"};
  app::DesktopWindowChannel channel{&messenger.app()};
  std::vector<std::string> shown;
};

TEST(DesktopWindowEvents, ShowsAndCancelsThroughTheRunner) {
  ChannelRig rig;
  // The handler captures this by reference, so assigning a new value later changes its next reply
  // without installing another handler.
  emb::EncodableValue answer(true);
  rig.runner.set_method_call_handler(
      [&](const emb::MethodCall& call, std::unique_ptr<emb::MethodResponder> r) {
        if (call.method == "showNotification") {
          const auto* args = call.arguments.get_if<emb::EncodableMap>();
          // A failed ASSERT here returns from the lambda only; the test body carries on.
          ASSERT_NE(args, nullptr);
          const auto id = args->at(emb::EncodableValue(std::string("id"))).get_if<std::int64_t>();
          const auto title = args->at(emb::EncodableValue(std::string("title"))).get_if<std::string>();
          rig.shown.push_back(std::to_string(*id) + ":" + *title);
          r->success(answer);
        } else if (call.method == "cancelNotifications") {
          rig.shown.push_back("cancel");
          r->success();
        } else {
          r->not_implemented();
        }
      });
  EXPECT_TRUE(test::run_task(app::show_native_desktop_os_notification(&rig.channel, "b", 7, "{}", "T")));
  answer = emb::EncodableValue(std::string("yes"));  // anything but true is a failure
  // The runner still receives notification 8 and records it, which is why "8:U" is expected in the
  // list although the call reports false.
  EXPECT_FALSE(test::run_task(app::show_native_desktop_os_notification(&rig.channel, "b", 8, "{}", "U")));
  test::run_task(app::cancel_linux_os_notifications(&rig.channel));
  EXPECT_EQ(rig.shown, (std::vector<std::string>{"7:T", "8:U", "cancel"}));

  // Installing a second handler replaces the first. An error reply has to come back as plain
  // false, not as an exception out of the task.
  rig.runner.set_method_call_handler(
      [](const emb::MethodCall&, std::unique_ptr<emb::MethodResponder> r) { r->error("bad_args", "no"); });
  EXPECT_FALSE(test::run_task(app::show_native_desktop_os_notification(&rig.channel, "b", 9, "{}", "T")));
  // Without a messenger there is nobody to ask: showing gives false and cancelling still has to
  // complete.
  app::DesktopWindowChannel none(nullptr);
  EXPECT_FALSE(test::run_task(app::show_native_desktop_os_notification(&none, "b", 9, "{}", "T")));
  test::run_task(app::cancel_linux_os_notifications(&none));
}

TEST(DesktopWindowEvents, DeliversIconifiedAndTappedOnlyWhileBound) {
  ChannelRig rig;
  std::vector<std::string> events;
  app::bind_desktop_window_events(
      &rig.channel, [&] { events.push_back("iconified"); },
      [&](std::string payload) { events.push_back("tapped:" + payload); });
  rig.runner.invoke_method("iconified");
  rig.runner.invoke_method("notificationTapped", emb::EncodableValue(std::string(R"({"id":"1"})")));
  // From here on nothing may reach the callbacks: an empty payload, a payload that is not a string
  // and an unknown method name are all dropped, leaving the two events above.
  rig.runner.invoke_method("notificationTapped", emb::EncodableValue(std::string()));
  rig.runner.invoke_method("notificationTapped", emb::EncodableValue(5));
  rig.runner.invoke_method("somethingElse");
  // The events are read only after the main loop has run, which also gives a wrongly delivered one
  // time to show up.
  test::pump_for(std::chrono::milliseconds(30));
  EXPECT_EQ(events, (std::vector<std::string>{"iconified", R"(tapped:{"id":"1"})"}));

  app::unbind_desktop_window_events(&rig.channel);
  rig.runner.invoke_method("iconified");
  test::pump_for(std::chrono::milliseconds(30));
  EXPECT_EQ(events.size(), 2u);
}

// Backing state for a registration service. The environment's lambdas capture this and read the
// fields when called, so a test can flip a flag between two calls, but the rig must stay in place
// and outlive the service.
struct PushRig {
  test::ScriptedInboxRepository repo;
  app::NotificationsUseCases use_cases{repo};
  std::optional<std::string> stored;
  bool store_open = true;
  std::string language = "en";
  bool signed_in = true;
  bool registered = true;
  int draws = 0;

  // The co_return makes this a coroutine, so the exception travels through the task to whoever
  // awaits it instead of leaving the call itself.
  app::Task<bool> store(std::string id) {
    if (!store_open) throw std::runtime_error("Call LocalStorage.init() to initialize local storage");
    stored = id;
    co_return true;
  }
  app::PushRegistrationService make() {
    app::PushRegistrationEnvironment env;
    // A null pointer tells the service that the use cases are not registered.
    env.use_cases = [this]() -> app::NotificationsUseCases* { return registered ? &use_cases : nullptr; };
    env.signed_in = [this] { return signed_in; };
    env.language = [this] { return language; };
    env.platform = [] { return std::string("linux"); };
    env.version = [] { return std::string("1.12.0"); };
    env.stored_install_id = [this] { return stored; };
    env.store_install_id = [this](std::string id) { return store(std::move(id)); };
    env.random_bytes = [this] {
      // Counting the draws lets a test tell a reused install id from a newly made one.
      ++draws;
      std::vector<unsigned char> b(16);
      // Gives 0x00, 0x11, 0x22 up to 15 * 17 = 255 = 0xff, so the hex text is predictable and each
      // byte's place in it can be seen.
      for (int i = 0; i < 16; ++i) b[i] = static_cast<unsigned char>(i * 17);
      return b;
    };
    return app::PushRegistrationService(env);
  }
};

TEST(PushRegistration, RegistersOnceMadeEndpointAndWithdrawsIt) {
  PushRig rig;
  auto push = rig.make();
  test::run_task(push.bind_session());
  // The prefix and platform are followed by the sixteen scripted bytes as 32 lowercase hex digits.
  const std::string endpoint = "desktop:linux:00112233445566778899aabbccddeeff";
  ASSERT_EQ(rig.repo.registered.size(), 1u);
  EXPECT_EQ(rig.repo.registered[0], (std::vector<std::string>{endpoint, "en", "linux", "1.12.0", "linux"}));
  EXPECT_EQ(rig.stored, endpoint);
  EXPECT_EQ(push.endpoint(), endpoint);

  rig.language = "ru";
  // The language is asked for again on this call, so the new registration carries "ru" while the
  // endpoint stays the same.
  test::run_task(push.refresh_language());
  EXPECT_EQ(rig.repo.registered.back()[1], "ru");
  EXPECT_EQ(rig.draws, 1);  // the stored endpoint is reused

  test::run_task(push.clear_session());
  EXPECT_EQ(rig.repo.unregistered, std::vector<std::string>{endpoint});
  EXPECT_FALSE(push.endpoint());

  // Another sign-in reuses the stored id, trimmed; a local erase withdraws nothing.
  rig.stored = "  desktop:linux:kept  ";
  test::run_task(push.bind_session());
  EXPECT_EQ(rig.repo.registered.back()[0], "desktop:linux:kept");
  // Forgets the endpoint on this side only, so the clear_session that follows has nothing to
  // unregister and the count stays at the one from before.
  push.drop_local();
  test::run_task(push.clear_session());
  EXPECT_EQ(rig.repo.unregistered.size(), 1u);
  EXPECT_FALSE(push.push_active());
}

TEST(PushRegistration, FailuresAreSwallowedAndKeepNoEndpoint) {
  PushRig rig;
  // Storing the new id throws, and bind_session has to end normally without having registered an
  // id that could not be kept.
  rig.store_open = false;
  auto push = rig.make();
  test::run_task(push.bind_session());
  EXPECT_TRUE(rig.repo.registered.empty());
  EXPECT_FALSE(push.endpoint());

  rig.store_open = true;
  // Now the id can be stored but the server refuses it, so the service must not report an
  // endpoint.
  rig.repo.fail = true;
  test::run_task(push.bind_session());
  EXPECT_FALSE(push.endpoint());

  rig.repo.fail = false;
  // Being signed out and having no use cases each stop a registration before the inbox is asked,
  // so the list is still empty at the end.
  rig.signed_in = false;
  test::run_task(push.refresh_language());
  rig.signed_in = true;
  rig.registered = false;
  test::run_task(push.refresh_language());
  test::run_task(push.bind_session());
  EXPECT_TRUE(rig.repo.registered.empty());
}

TEST(PushRegistration, SecureRandomBytesDiffer) {
  const auto a = app::secure_random_bytes();
  const auto b = app::secure_random_bytes();
  EXPECT_EQ(a.size(), 16u);
  // Two independent draws of 128 bits match with a chance of 1 in 2^128, so this comparison does
  // not make the test flaky.
  EXPECT_NE(a, b);
}

}  // namespace
