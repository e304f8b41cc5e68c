#include "app/view/apps/support/issues/issues_wiring.h"

#include "app/controller/apps/support/issues/admin_issues_badge_service.h"
#include "app/view/apps/support/issues/issue_count_badge.h"

namespace app {

void install_issue_session_hooks(SessionHooks& hooks) {
  hooks.start_issue_badge = [] { AdminIssuesBadgeService::instance().start(); };
  hooks.stop_issue_badge = [] { AdminIssuesBadgeService::instance().stop(); };
}

void install_issue_frame_slots(FrameSlots& slots) {
  slots.issue_badge = []() -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<IssueCountBadge>(AdminIssuesBadgeService::instance());
  };
}

}  // namespace app
