#include "app/view/notifications/notifications_wiring.h"

#include "app/core/async/clock.h"
#include "app/core/async/sleep.h"
#include "app/core/navigation/navigation_service.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/services/legal/legal_gate_service.h"
#include "app/helpers/services/lifecycle/lifecycle_relay.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/notifications/notifications_inbox_service.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/view/notifications/broadcast_notification_dialog.h"
#include "app/view/notifications/notifications_inbox_panel.h"

namespace app {
namespace {

ServiceLocator& services() {
  return ServiceLocator::instance();
}

Task<void> quietly(Task<void> work) {
  try {
    co_await std::move(work);
  } catch (...) {
    // Background work reports nothing.
  }
}

void spawn_work(Task<void> work) {
  auto& l = services();
  if (!l.is_registered<NotificationsWorkScope>()) return;
  l.get<NotificationsWorkScope>().scope.spawn(std::move(work));
}

Task<void> one_turn() {
  co_await sleep_for(Clock::system(), std::chrono::milliseconds(0));
}

Task<void> legal_from_inbox() {
  auto& l = services();
  if (!l.is_registered<LegalGateService>()) co_return;
  auto shown = l.get<LegalGateService>().show_from_inbox();
  co_await std::move(shown);
}

Task<void> mark_inbox_read(std::string id) {
  auto mark = NotificationsInboxService::instance().mark_read(std::move(id));
  co_await std::move(mark);
}

void navigate_to(std::string route) {
  auto& l = services();
  if (!l.is_registered<NavigationService>()) return;
  if (Navigator* navigator = l.get<NavigationService>().navigator()) navigator->to(route);
}

void show_error(std::exception_ptr error) {
  auto& l = services();
  if (l.is_registered<AppTooltipNotifier>()) l.get<AppTooltipNotifier>().show_error_from_exception(error);
}

NotificationsInboxEnvironment inbox_environment() {
  NotificationsInboxEnvironment env;
  env.signed_in = [] { return AuthService::instance().is_logged_in(); };
  env.user_id = [] { return AuthService::instance().current_user_id(); };
  env.use_cases = []() -> NotificationsUseCases* {
    auto& l = services();
    return l.is_registered<NotificationsUseCases>() ? &l.get<NotificationsUseCases>() : nullptr;
  };
  env.clock = &services().get<Clock>();
  // The window's life cycle: foreground, or inactive.
  auto connection = std::make_shared<sigc::connection>();
  env.observe_lifecycle = [connection](bool on) {
    connection->disconnect();
    if (!on || !services().is_registered<LifecycleRelay>()) return;
    *connection = services().get<LifecycleRelay>().signal_resumed_changed().connect([](bool resumed) {
      NotificationsInboxService::instance().did_change_app_lifecycle_state(
          resumed ? AppLifecycleState::resumed : AppLifecycleState::inactive);
    });
  };
  return env;
}

}  // namespace

InboxOpenEnvironment inbox_open_environment() {
  InboxOpenEnvironment env;
  env.show_legal_from_inbox = [] { return legal_from_inbox(); };
  env.open_broadcast = [](AppNotification item) { return open_broadcast_notification(std::move(item)); };
  env.mark_read = [](std::string id) { return mark_inbox_read(std::move(id)); };
  env.spawn_quietly = [](Task<void> work) { spawn_work(quietly(std::move(work))); };
  env.navigate = [](std::string route) { navigate_to(std::move(route)); };
  env.yield = [] { return one_turn(); };
  env.show_error = [](std::exception_ptr error) { show_error(error); };
  return env;
}

void install_notification_session_hooks(SessionHooks& hooks) {
  hooks.start_inbox = [] { NotificationsInboxService::instance().start(); };
  hooks.stop_inbox = [] { NotificationsInboxService::instance().stop(); };
  hooks.mark_legal_inbox_read = [] {
    auto& inbox = NotificationsInboxService::instance();
    std::vector<std::string> ids;
    for (const auto& item : inbox.preview()) {
      if (!item.read_at && item.is_legal_bundle()) ids.push_back(item.id);
    }
    for (auto& id : ids) spawn_work(quietly(mark_inbox_read(std::move(id))));
  };
}

void install_notification_frame_slots(FrameSlots& slots) {
  slots.notifications_bell = [](int icon_size) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<NotificationsBellButton>(NotificationsInboxService::instance(), icon_size);
  };
  slots.notifications_panel = [](std::function<void()> close) -> std::unique_ptr<Gtk::Widget> {
    InboxPanelEnvironment env;
    env.open = inbox_open_environment();
    env.spawn = [](Task<void> work) { spawn_work(std::move(work)); };
    env.show_event = [](std::string key) {
      auto& l = services();
      if (l.is_registered<AppTooltipNotifier>()) l.get<AppTooltipNotifier>().show_event(key);
    };
    auto controller =
        std::make_unique<InboxPanelController>(NotificationsInboxService::instance(), std::move(env));
    return std::make_unique<NotificationsInboxPanel>(
        std::move(controller), std::move(close), [](std::string route) { navigate_to(std::move(route)); });
  };
}

void register_notification_services(ServiceLocator& l) {
  l.register_lazy<NotificationsWorkScope>([] { return std::make_shared<NotificationsWorkScope>(); });
  l.register_lazy<NotificationsInboxService>(
      [] { return std::make_shared<NotificationsInboxService>(inbox_environment()); });
}

}  // namespace app
