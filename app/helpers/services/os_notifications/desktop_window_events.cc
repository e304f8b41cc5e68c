#include "app/helpers/services/os_notifications/desktop_window_events.h"

#include "app/helpers/oauth/desktop_oauth_browser.h"
#include "app/helpers/services/io/diagnostics.h"

namespace app {
namespace {

namespace emb = quenlo::embedding;

constexpr const char* kLog = "DesktopNotifications";

emb::EncodableValue text_value(std::string text) {
  return emb::EncodableValue(std::move(text));
}

}  // namespace

Task<bool> show_native_desktop_os_notification(DesktopWindowChannel* channel, std::string body,
                                               std::int64_t number, std::string payload, std::string title) {
  if (!channel || !channel->available()) {
    log_diagnostic(kLog, "showNativeDesktopOsNotification failed: no window channel");
    co_return false;
  }
  emb::EncodableMap arguments{{text_value("id"), emb::EncodableValue(number)},
                              {text_value("title"), text_value(std::move(title))},
                              {text_value("body"), text_value(std::move(body))},
                              {text_value("payload"), text_value(std::move(payload))}};
  auto call = channel->invoke("showNotification", emb::EncodableValue(std::move(arguments)));
  emb::MethodResult answer = co_await std::move(call);
  if (answer.kind == emb::MethodResult::Kind::kError) {
    log_diagnostic(kLog, "showNativeDesktopOsNotification failed: " + answer.error.code + ": " +
                             answer.error.message.value_or(""));
    co_return false;
  }
  if (answer.kind == emb::MethodResult::Kind::kNotImplemented) {
    log_diagnostic(kLog, "showNativeDesktopOsNotification failed: not implemented");
    co_return false;
  }
  const bool* shown = answer.value.get_if<bool>();
  co_return shown&&* shown;
}

Task<void> cancel_linux_os_notifications(DesktopWindowChannel* channel) {
  if (!channel || !channel->available()) co_return;
  auto call = channel->invoke("cancelNotifications", emb::EncodableValue());
  emb::MethodResult ignored = co_await std::move(call);
  (void)ignored;
}

void bind_desktop_window_events(DesktopWindowChannel* channel, std::function<void()> iconified,
                                std::function<void(std::string payload)> tapped) {
  if (!channel) return;
  channel->set_event_handler(
      [iconified = std::move(iconified), tapped = std::move(tapped)](const emb::MethodCall& call) {
        if (call.method == "iconified") {
          if (iconified) iconified();
        } else if (call.method == "notificationTapped") {
          const std::string* payload = call.arguments.get_if<std::string>();
          if (payload && !payload->empty() && tapped) tapped(*payload);
        }
      });
}

void unbind_desktop_window_events(DesktopWindowChannel* channel) {
  if (channel) channel->set_event_handler({});
}

Task<void> init_fcm_messaging() {
  co_return;
}

void listen_fcm_foreground_messages() {}

void listen_fcm_notification_opens() {}

Task<void> set_app_icon_badge(std::int64_t) {
  co_return;
}

}  // namespace app
