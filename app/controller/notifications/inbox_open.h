// Opening an inbox item: from the inbox panel and from a clicked desktop
// notification. Legal items go to the legal gate, broadcasts to their
// dialog, items of a support issue to its card, the rest is marked read (the
// panel) or shown in the notifications list (a desktop notification).
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/domain/entities/notification.h"

namespace app {

struct InboxOpenEnvironment {
  // The legal gate for an inbox item.
  std::function<Task<void>()> show_legal_from_inbox;
  // The broadcast dialog; completes when it closes (or after navigating).
  std::function<Task<void>(AppNotification item)> open_broadcast;
  // The issue card in the given mode; none when there is no window to show
  // it in (or no card at all).
  std::function<std::optional<Task<void>>(bool admin_mode, std::string issue_id)> open_issue_card;
  // The inbox's marking; the awaited form fails with the server's error.
  std::function<Task<void>(std::string id)> mark_read;
  // Starts work without waiting for it; its failure is not reported.
  std::function<void(Task<void>)> spawn_quietly;
  std::function<void(std::string route)> navigate;
  // One turn of the main loop.
  std::function<Task<void>()> yield;
  std::function<void(std::exception_ptr)> show_error;
};

// The issue card as the support issues open it (in the service locator):
// none when there is no window to show it in.
struct IssueCardOpener {
  std::function<std::optional<Task<void>>(bool admin_mode, std::string issue_id)> open;
};

inline constexpr const char* kNotificationsRoute = "/app/notifications";

// The panel's open flow: closes the panel, lets the loop turn once, then
// opens the item; failures of awaited steps are shown.
Task<void> open_inbox_item_from_panel(InboxOpenEnvironment env, std::function<void()> close,
                                      AppNotification item);

// A clicked desktop notification; failures reach the caller.
Task<void> open_inbox_notification_from_payload(InboxOpenEnvironment env, std::string payload);

}  // namespace app
