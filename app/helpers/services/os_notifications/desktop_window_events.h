// The application's calls into the runner's window channel for desktop
// notifications, and the receiver of the runner's window events
// ("iconified", "notificationTapped").
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/async/task.h"

namespace app {

class DesktopWindowChannel;

// "showNotification" with {"id", "title", "body", "payload"}; true only when
// the runner answered true. Failures are logged and answer false.
Task<bool> show_native_desktop_os_notification(DesktopWindowChannel* channel, std::string body,
                                               std::int64_t number, std::string payload, std::string title);
// "cancelNotifications"; every failure is ignored.
Task<void> cancel_linux_os_notifications(DesktopWindowChannel* channel);

// Installs the receiver of the runner's events: `iconified` for a minimised
// window, `tapped` with the payload text of a clicked notification (only a
// non-empty text). Other events are dropped.
void bind_desktop_window_events(DesktopWindowChannel* channel, std::function<void()> iconified,
                                std::function<void(std::string payload)> tapped);
void unbind_desktop_window_events(DesktopWindowChannel* channel);

// The push-messaging and icon-badge hooks: nothing to do on this platform.
Task<void> init_fcm_messaging();
void listen_fcm_foreground_messages();
void listen_fcm_notification_opens();
Task<void> set_app_icon_badge(std::int64_t count);

}  // namespace app
