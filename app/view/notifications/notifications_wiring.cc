/*
 * Connects the notification services to the rest of the application by filling structs of
 * callbacks, which look their services up in the ServiceLocator when they run.
 * register_notification_services adds lazy factories to the locator, and the install functions
 * fill the session, startup and frame hooks that later reach those services. Work nobody waits for
 * goes through spawn_work into one shared NotificationsWorkScope, and is wrapped in quietly where
 * its failure should be dropped. The small coroutines forward one service call each and keep its
 * arguments and task in their own frame while it runs.
 */
#include "app/view/notifications/notifications_wiring.h"

#include "app/core/async/clock.h"
#include "app/core/async/sleep.h"
#include "app/core/config/server_config.h"
#include "app/core/navigation/navigation_service.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/oauth/desktop_oauth_browser.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/legal/legal_gate_service.h"
#include "app/helpers/services/lifecycle/lifecycle_relay.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/notifications/notifications_inbox_service.h"
#include "app/helpers/services/os_notifications/desktop_window_events.h"
#include "app/helpers/services/os_notifications/freedesktop_notifier.h"
#include "app/helpers/services/os_notifications/os_notifications_service.h"
#include "app/helpers/services/os_notifications/push_registration_service.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/view/notifications/broadcast_notification_dialog.h"
#include "app/view/notifications/notifications_inbox_panel.h"
#include "quenlo/config.h"

namespace app {
namespace {

ServiceLocator& services() {
  return ServiceLocator::instance();
}

// Takes the task by value, so this frame owns it until it ends. An exception stops here, and
// whoever awaits or spawns the wrapper sees a normal completion.
Task<void> quietly(Task<void> work) {
  try {
    co_await std::move(work);
  } catch (...) {
    // Background work reports nothing.
  }
}

// With no work scope registered the task is destroyed here instead of being spawned, so callers
// must not count on the work having run.
void spawn_work(Task<void> work) {
  auto& l = services();
  if (!l.is_registered<NotificationsWorkScope>()) return;
  l.get<NotificationsWorkScope>().scope.spawn(std::move(work));
}

// Awaits a sleep of zero milliseconds, which serves as the `yield` of the inbox opening flow.
Task<void> one_turn() {
  co_await sleep_for(Clock::system(), std::chrono::milliseconds(0));
}

// Completes at once when no legal gate is registered, so a caller cannot tell that case from a
// dialog that was shown and closed.
Task<void> legal_from_inbox() {
  auto& l = services();
  if (!l.is_registered<LegalGateService>()) co_return;
  auto shown = l.get<LegalGateService>().show_from_inbox();
  co_await std::move(shown);
}

// The id is a value parameter because the coroutine can outlive the caller's string; a reference
// could dangle after the first suspension.
Task<void> mark_inbox_read(std::string id) {
  auto mark = NotificationsInboxService::instance().mark_read(std::move(id));
  co_await std::move(mark);
}

// Drops the route silently when the navigation service is not registered or has no navigator at
// the moment.
void navigate_to(std::string route) {
  auto& l = services();
  if (!l.is_registered<NavigationService>()) return;
  if (Navigator* navigator = l.get<NavigationService>().navigator()) navigator->to(route);
}

void show_error(std::exception_ptr error) {
  auto& l = services();
  if (l.is_registered<AppTooltipNotifier>()) l.get<AppTooltipNotifier>().show_error_from_exception(error);
}

// Answers null when no channel is registered. The callers below pass the null on without checking
// it.
DesktopWindowChannel* window_channel() {
  auto& l = services();
  return l.is_registered<DesktopWindowChannel>() ? &l.get<DesktopWindowChannel>() : nullptr;
}

Task<void> push_bind() {
  auto bind = PushRegistrationService::instance().bind_session();
  co_await std::move(bind);
}

Task<void> push_refresh_language() {
  auto refresh = PushRegistrationService::instance().refresh_language();
  co_await std::move(refresh);
}

Task<void> push_clear() {
  auto clear = PushRegistrationService::instance().clear_session();
  co_await std::move(clear);
}

// Unlike the read of the stored id in push_environment, this does not ask whether LocalStorage is
// registered, so storage must be in place before an id is stored.
Task<bool> store_install_id(std::string id) {
  auto store = services().get<LocalStorage>().set_desktop_push_install_id(std::move(id));
  const bool stored = co_await std::move(store);
  co_return stored;
}

Task<void> os_bind(std::string user_id) {
  auto bind = OsNotificationsService::instance().bind_session(std::move(user_id));
  co_await std::move(bind);
}

Task<void> os_clear() {
  auto clear = OsNotificationsService::instance().clear_session();
  co_await std::move(clear);
}

Task<void> os_sync(bool suppress, std::int64_t count, std::vector<AppNotification> items) {
  auto sync = OsNotificationsService::instance().sync_inbox(suppress, count, std::move(items));
  co_await std::move(sync);
}

Task<void> os_init() {
  auto init = OsNotificationsService::instance().init();
  co_await std::move(init);
}

Task<void> os_permission_from_gesture() {
  auto ask = OsNotificationsService::instance().ensure_permission_from_gesture();
  co_await std::move(ask);
}

// Without a lifecycle relay there is no frame to wait for, and the caller goes on immediately.
Task<void> next_frame() {
  auto& l = services();
  if (!l.is_registered<LifecycleRelay>()) co_return;
  auto frame = l.get<LifecycleRelay>().end_of_frame();
  co_await std::move(frame);
}

// A false answer from the preferences is ignored, but an exception still travels to whoever awaits
// the save.
Task<void> save_seen_list(std::string key, std::vector<std::string> list) {
  auto save = services().get<LocalStorage>().preferences().set_string_list(std::move(key), std::move(list));
  const bool saved = co_await std::move(save);
  (void)saved;
}

// Builds a fresh opening environment for each payload, so it reflects what is registered at the
// time of the opening and not at startup.
Task<void> open_payload(std::string payload) {
  auto open = open_inbox_notification_from_payload(inbox_open_environment(), std::move(payload));
  co_await std::move(open);
}

// The notifier is borrowed as a raw pointer and must outlive the service that receives this
// environment. OsNotificationsParts keeps that rule.
OsNotificationsEnvironment os_environment(DesktopNotifier* notifier) {
  OsNotificationsEnvironment env;
  env.notifier = notifier;
  env.user_id = [] { return AuthService::instance().current_user_id(); };
  env.load_list = [](const std::string& key) -> std::optional<std::vector<std::string>> {
    auto& l = services();
    // An absent value says there is no storage to read from, which is different from a stored list
    // that is empty.
    if (!l.is_registered<LocalStorage>()) return std::nullopt;
    return l.get<LocalStorage>().preferences().get_string_list(key);
  };
  env.save_list = [](std::string key, std::vector<std::string> list) {
    return save_seen_list(std::move(key), std::move(list));
  };
  env.show_native = [](std::string body, std::int64_t number, std::string payload, std::string title) {
    return show_native_desktop_os_notification(window_channel(), std::move(body), number, std::move(payload),
                                               std::move(title));
  };
  env.cancel_native = [] { return cancel_linux_os_notifications(window_channel()); };
  env.set_badge = [](std::int64_t count) { return set_app_icon_badge(count); };
  env.default_title = [] { return tr("notifications_title"); };
  env.next_frame = [] { return next_frame(); };
  env.open_payload = [](std::string payload) { return open_payload(std::move(payload)); };
  env.log = [](std::string line) { log_diagnostic("DesktopNotifications", line); };
  return env;
}

// The service and the notifier it falls back to, built together.
struct OsNotificationsParts {
  // The order of the two members matters: they are destroyed in reverse, so the service goes
  // before the notifier whose raw pointer it holds.
  std::unique_ptr<FreedesktopNotifier> notifier;
  std::unique_ptr<OsNotificationsService> service;
};

NotificationsInboxEnvironment inbox_environment() {
  NotificationsInboxEnvironment env;
  env.signed_in = [] { return AuthService::instance().is_logged_in(); };
  env.user_id = [] { return AuthService::instance().current_user_id(); };
  env.use_cases = []() -> NotificationsUseCases* {
    auto& l = services();
    return l.is_registered<NotificationsUseCases>() ? &l.get<NotificationsUseCases>() : nullptr;
  };
  // Read once while the environment is built, unlike the callbacks around it. The clock must be
  // registered before the inbox service is first requested, and must outlive it.
  env.clock = &services().get<Clock>();
  // The window's life cycle: foreground, or inactive.
  auto connection = std::make_shared<sigc::connection>();
  // Copies of this callback share one connection through the shared_ptr. Disconnecting first keeps
  // a repeated call from stacking handlers: on, on leaves one connection, and a later off leaves
  // none.
  env.observe_lifecycle = [connection](bool on) {
    connection->disconnect();
    if (!on || !services().is_registered<LifecycleRelay>()) return;
    *connection = services().get<LifecycleRelay>().signal_resumed_changed().connect([](bool resumed) {
      NotificationsInboxService::instance().did_change_app_lifecycle_state(
          resumed ? AppLifecycleState::resumed : AppLifecycleState::inactive);
    });
  };
  env.os_bind_session = [](std::string user_id) { return os_bind(std::move(user_id)); };
  env.os_clear_session = [] { return os_clear(); };
  env.os_sync_inbox = [](bool suppress, std::int64_t count, std::vector<AppNotification> items) {
    return os_sync(suppress, count, std::move(items));
  };
  env.push_bind_session = [] { return push_bind(); };
  env.push_clear_session = [] { return push_clear(); };
  // Asks is_created and not is_registered, because get on a lazy service would build it merely to
  // answer. A push service that was never used counts as inactive.
  env.push_active = [] {
    auto& l = services();
    return l.is_created<PushRegistrationService>() && l.get<PushRegistrationService>().push_active();
  };
  // Two separate paths meet here: the minimizing callback comes from the inbox service, while the
  // payload of a clicked notification goes to the OS notifications service, which schedules the
  // opening.
  env.bind_window_events = [](std::function<void()> iconified) {
    bind_desktop_window_events(window_channel(), std::move(iconified), [](std::string payload) {
      OsNotificationsService::instance().schedule_open(std::move(payload));
    });
  };
  env.unbind_window_events = [] { unbind_desktop_window_events(window_channel()); };
  return env;
}

PushRegistrationEnvironment push_environment() {
  PushRegistrationEnvironment env;
  env.use_cases = []() -> NotificationsUseCases* {
    auto& l = services();
    return l.is_registered<NotificationsUseCases>() ? &l.get<NotificationsUseCases>() : nullptr;
  };
  env.signed_in = [] { return AuthService::instance().is_logged_in(); };
  // Falls back to "en" without a theme customizer; otherwise the current language code is passed
  // through notification_query_language first.
  env.language = [] {
    auto& l = services();
    if (!l.is_registered<ThemeCustomizer>()) return std::string("en");
    return notification_query_language(l.get<ThemeCustomizer>().current_language().code);
  };
  env.platform = [] { return app_notification_platform(); };
  env.version = [] { return app_notification_version(); };
  env.stored_install_id = []() -> std::optional<std::string> {
    auto& l = services();
    if (!l.is_registered<LocalStorage>()) return std::nullopt;
    return l.get<LocalStorage>().get_desktop_push_install_id();
  };
  env.store_install_id = [](std::string id) { return store_install_id(std::move(id)); };
  env.random_bytes = [] { return secure_random_bytes(); };
  return env;
}

}  // namespace

InboxOpenEnvironment inbox_open_environment() {
  InboxOpenEnvironment env;
  env.show_legal_from_inbox = [] { return legal_from_inbox(); };
  env.open_broadcast = [](AppNotification item) { return open_broadcast_notification(std::move(item)); };
  // The callback is set only if an opener is registered right now. An environment built earlier
  // does not notice a later registration and keeps the callback unset.
  if (services().is_registered<IssueCardOpener>()) {
    env.open_issue_card = [](bool admin_mode, std::string issue_id) {
      return services().get<IssueCardOpener>().open(admin_mode, std::move(issue_id));
    };
  }
  env.mark_read = [](std::string id) { return mark_inbox_read(std::move(id)); };
  // quietly sits inside the spawned task, so a failure is swallowed before the work scope could
  // see it.
  env.spawn_quietly = [](Task<void> work) { spawn_work(quietly(std::move(work))); };
  env.navigate = [](std::string route) { navigate_to(std::move(route)); };
  env.yield = [] { return one_turn(); };
  env.show_error = [](std::exception_ptr error) { show_error(error); };
  return env;
}

void install_notification_session_hooks(SessionHooks& hooks) {
  hooks.start_inbox = [] { NotificationsInboxService::instance().start(); };
  hooks.stop_inbox = [] { NotificationsInboxService::instance().stop(); };
  hooks.drop_push_registration = [] { PushRegistrationService::instance().drop_local(); };
  // Covers only the items in the inbox's preview. Of an unread legal item, a read legal item and
  // an unread item of another kind, just the first is marked.
  hooks.mark_legal_inbox_read = [] {
    auto& inbox = NotificationsInboxService::instance();
    // The ids are gathered before any marking starts, so no mark can change the preview while the
    // loop is walking it.
    std::vector<std::string> ids;
    for (const auto& item : inbox.preview()) {
      if (!item.read_at && item.is_legal_bundle()) ids.push_back(item.id);
    }
    // One task for each id: a failed marking is dropped on its own and does not hold back the
    // others.
    for (auto& id : ids) spawn_work(quietly(mark_inbox_read(std::move(id))));
  };
}

// The two listen hooks only attach listeners and return nothing; the other three hand their result
// back, so the startup code decides how to wait for it.
void install_notification_startup_hooks(StartupHooks& hooks) {
  hooks.init_push_messaging = [] { return init_fcm_messaging(); };
  hooks.init_os_notifications = [] { return os_init(); };
  hooks.listen_push_opens = [] { listen_fcm_notification_opens(); };
  hooks.listen_push_foreground = [] { listen_fcm_foreground_messages(); };
  hooks.refresh_push_language = [] { return push_refresh_language(); };
}

// The bell and panel slots are factories: each call builds a new widget, and the caller owns it.
// What the widgets share is the one inbox service.
void install_notification_frame_slots(FrameSlots& slots) {
  slots.notifications_opened = [] { spawn_work(quietly(os_permission_from_gesture())); };
  slots.notifications_bell = [](int icon_size) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<NotificationsBellButton>(NotificationsInboxService::instance(), icon_size);
  };
  slots.notifications_panel = [](std::function<void()> close) -> std::unique_ptr<Gtk::Widget> {
    InboxPanelEnvironment env;
    env.open = inbox_open_environment();
    // Spawned without quietly, so a failure is not dropped here. The shared scope also lets the
    // work go on after the panel is closed.
    env.spawn = [](Task<void> work) { spawn_work(std::move(work)); };
    env.show_event = [](std::string key) {
      auto& l = services();
      if (l.is_registered<AppTooltipNotifier>()) l.get<AppTooltipNotifier>().show_event(key);
    };
    // Ownership runs in a chain: the environment moves into the controller, and the controller
    // moves into the panel.
    auto controller =
        std::make_unique<InboxPanelController>(NotificationsInboxService::instance(), std::move(env));
    return std::make_unique<NotificationsInboxPanel>(
        std::move(controller), std::move(close), [](std::string route) { navigate_to(std::move(route)); });
  };
}

// Nothing is built here; the factories run on first use. Requesting OsNotificationsService, for
// example, first builds the parts, which create the notifier and then the service around it.
void register_notification_services(ServiceLocator& l, const std::filesystem::path& data_dir) {
  const std::string icon = (data_dir / "assets" / "images" / "logo" / "app_icon_source.png").string();
  // The icon path is captured by value, since the factory runs after this function and its local
  // string are gone.
  l.register_lazy<OsNotificationsParts>([icon] {
    auto parts = std::make_shared<OsNotificationsParts>();
    parts->notifier = std::make_unique<FreedesktopNotifier>(
        FreedesktopNotifierSettings{.app_name = quenlo::config::kDisplayName,
                                    .app_id = quenlo::config::kApplicationId,
                                    .icon_path = icon,
                                    .action_name = "Open"});
    // The pointer stays valid when `parts` is returned, because the notifier lives on the heap and
    // only the shared_ptr to the parts is handed over.
    parts->service = std::make_unique<OsNotificationsService>(os_environment(parts->notifier.get()));
    return parts;
  });
  l.register_lazy<OsNotificationsService>([] {
    auto parts = ServiceLocator::instance().shared<OsNotificationsParts>();
    // An aliasing shared_ptr: it points at the service but counts as an owner of the parts.
    // Holding the service therefore keeps its notifier alive, and the service is still deleted
    // once, by its unique_ptr.
    return std::shared_ptr<OsNotificationsService>(parts, parts->service.get());
  });
  l.register_lazy<NotificationsWorkScope>([] { return std::make_shared<NotificationsWorkScope>(); });
  // The environment is made inside the factory, which puts off its clock lookup until the inbox
  // service is first needed.
  l.register_lazy<NotificationsInboxService>(
      [] { return std::make_shared<NotificationsInboxService>(inbox_environment()); });
  l.register_lazy<PushRegistrationService>(
      [] { return std::make_shared<PushRegistrationService>(push_environment()); });
}

}  // namespace app
