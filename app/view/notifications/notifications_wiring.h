// Puts the notifications into the application: the inbox service (a lazy
// singleton), its session hooks, the frame's bell and inbox panel, and the
// opening of inbox items in the window.
#pragma once

#include <filesystem>

#include "app/controller/notifications/inbox_open.h"
#include "app/core/async/ui_scope.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/session/session_hooks.h"
#include "app/startup_hooks.h"
#include "app/view/layouts/frame_context.h"

namespace app {

// Where opening flows, markings and desktop work run beyond the views that
// start them. The flows show their own failures and the markings started
// without waiting drop theirs (`spawn_quietly`); nothing else is dropped:
// any other failure reaches the default handler.
struct NotificationsWorkScope {
  UiScope scope;
};

// The opening of inbox items with the window's services.
InboxOpenEnvironment inbox_open_environment();

// `data_dir` holds the assets (the desktop notifications' icon).
void register_notification_services(ServiceLocator& l, const std::filesystem::path& data_dir);
void install_notification_session_hooks(SessionHooks& hooks);
void install_notification_frame_slots(FrameSlots& slots);
void install_notification_startup_hooks(StartupHooks& hooks);

}  // namespace app
