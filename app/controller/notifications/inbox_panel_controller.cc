/*
 * Ties a panel to the inbox service: construction attaches a watcher and destruction detaches it,
 * while the two start methods hand coroutines to the environment's spawn and do nothing when it is
 * unset.
 */
#include "app/controller/notifications/inbox_panel_controller.h"

namespace app {

InboxPanelController::InboxPanelController(NotificationsInboxService& inbox, InboxPanelEnvironment env)
    : inbox_(inbox), env_(std::move(env)) {
  inbox_.attach_watcher(true);
}

InboxPanelController::~InboxPanelController() {
  inbox_.detach_watcher(true);
}

bool InboxPanelController::read_all_enabled() const {
  for (const auto& item : inbox_.preview()) {
    if (!item.read_at) return true;
  }
  return false;
}

namespace {

// Marks all read and announces it; a failure is shown.
Task<void> read_all_inbox(NotificationsInboxService& inbox, InboxPanelEnvironment env) {
  std::exception_ptr failure;
  try {
    auto mark = inbox.mark_all_read();
    co_await std::move(mark);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (env.open.show_error) env.open.show_error(failure);
    co_return;
  }
  if (env.show_event) env.show_event("notifications.read_all");
}

}  // namespace

void InboxPanelController::start_read_all() {
  // The coroutine takes its own copy of the environment, so it can outlast the controller; the
  // inbox goes by reference and must outlive the work.
  if (env_.spawn) env_.spawn(read_all_inbox(inbox_, env_));
}

void InboxPanelController::start_open(AppNotification item, std::function<void()> close) {
  if (env_.spawn) env_.spawn(open_inbox_item_from_panel(env_.open, std::move(close), std::move(item)));
}

}  // namespace app
