// Where later subsystems join the start-up: push messaging (inert on this
// platform), desktop notifications and the push registration's language.
// Each is set by its subsystem when it registers its services; an empty hook
// is skipped.
#pragma once

#include <functional>

#include "app/core/async/task.h"

namespace app {

struct StartupHooks {
  // Push-messaging set-up: awaited before local storage opens, and again
  // (not awaited) after the first frame.
  std::function<Task<void>()> init_push_messaging;
  // The desktop-notification service, awaited before the interface starts;
  // it catches its own failures.
  std::function<Task<void>()> init_os_notifications;
  // The two push listeners, called before the interface starts.
  std::function<void()> listen_push_opens;
  std::function<void()> listen_push_foreground;
  // Registers this installation again with the new language after a
  // language switch.
  std::function<Task<void>()> refresh_push_language;
};

}  // namespace app
