// The inbox panel's state: it watches the inbox while it exists (holding
// desktop pop-ups back), offers the newest unread items, reads all and opens
// one item.
#pragma once

#include <functional>
#include <vector>

#include "app/controller/notifications/inbox_open.h"
#include "app/helpers/services/notifications/notifications_inbox_service.h"

namespace app {

struct InboxPanelEnvironment {
  InboxOpenEnvironment open;
  // Runs work beyond the panel's life (failures are handled inside).
  std::function<void(Task<void>)> spawn;
  // The event notice shown after reading all.
  std::function<void(std::string key)> show_event;
};

class InboxPanelController {
 public:
  InboxPanelController(NotificationsInboxService& inbox, InboxPanelEnvironment env);
  ~InboxPanelController();
  InboxPanelController(const InboxPanelController&) = delete;
  InboxPanelController& operator=(const InboxPanelController&) = delete;

  const std::vector<AppNotification>& preview() const { return inbox_.preview(); }
  // Announced on every publication of the inbox.
  sigc::signal<void()>& signal_changed() { return inbox_.signal_preview_changed(); }
  // At least one item of the preview is unread.
  bool read_all_enabled() const;

  // Both run in the environment's long-lived scope: the panel may go
  // before they end.
  void start_read_all();
  // Closes the panel through `close` first.
  void start_open(AppNotification item, std::function<void()> close);

 private:
  NotificationsInboxService& inbox_;
  InboxPanelEnvironment env_;
};

}  // namespace app
