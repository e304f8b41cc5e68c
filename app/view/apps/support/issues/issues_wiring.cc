/*
 * Fills the hooks through which the session, the inbox and the frame reach the support issues. The
 * session hooks start and stop the one badge service whose count the menu badge displays. Both
 * dialogs are placed by dialog_place() at the moment they are asked for, and neither opens when it
 * finds no page.
 */
#include "app/view/apps/support/issues/issues_wiring.h"

#include "app/controller/apps/support/issues/admin_issues_badge_service.h"
#include "app/core/navigation/navigation_service.h"
#include "app/di/service_locator.h"
#include "app/view/apps/support/issues/create_issue_dialog.h"
#include "app/view/apps/support/issues/issue_card_dialog.h"
#include "app/view/modal_layer.h"
#include "app/view/notifications/inbox_count_badge.h"
#include "app/view/widget_route_content.h"

namespace app {
namespace {

// The modal layer of the page the navigator shows now; null when none.
ModalLayer* dialog_place() {
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<NavigationService>()) return nullptr;
  Navigator* navigator = locator.get<NavigationService>().navigator();
  if (!navigator) return nullptr;
  // The cast also gives null when the navigator has no content or content of another kind.
  auto* content = dynamic_cast<WidgetRouteContent*>(navigator->current_content());
  if (!content) return nullptr;
  return find_modal_layer(content->widget());
}

// `place` is dereferenced without a test, so the caller has to rule out null first, as
// issue_card_opener() does.
Task<void> open_issue_card_in(Gtk::Widget* place, bool admin_mode, std::string issue_id) {
  auto card = show_issue_card_dialog(*place, admin_mode, std::move(issue_id));
  std::optional<bool> closed = co_await std::move(card);
  (void)closed;
}

Task<void> open_create_issue() {
  Gtk::Widget* place = dialog_place();
  if (!place) co_return;
  auto shown = show_create_issue_dialog(*place);
  co_await std::move(shown);
}

}  // namespace

void install_issue_session_hooks(SessionHooks& hooks) {
  hooks.start_issue_badge = [] { AdminIssuesBadgeService::instance().start(); };
  hooks.stop_issue_badge = [] { AdminIssuesBadgeService::instance().stop(); };
}

IssueCardOpener issue_card_opener() {
  return IssueCardOpener{[](bool admin_mode, std::string issue_id) -> std::optional<Task<void>> {
    Gtk::Widget* place = dialog_place();
    // An empty optional tells the caller that there is no page to open the card over; otherwise
    // the caller receives the task and has to run it.
    if (!place) return std::nullopt;
    return open_issue_card_in(place, admin_mode, std::move(issue_id));
  }};
}

void install_issue_frame_slots(FrameSlots& slots) {
  // The inbox's count badge: over the icon in the condensed menu, the mark
  // alone after the title in the full one.
  slots.issue_badge = [](Gtk::Widget* icon) -> std::unique_ptr<Gtk::Widget> {
    auto& count = AdminIssuesBadgeService::instance().count_source();
    // Exactly one of the two flags is true: the first with an icon, the second without.
    return std::make_unique<InboxCountBadgeHost>(count, icon, icon != nullptr, icon == nullptr);
  };
  slots.show_create_issue = [] {
    auto& locator = ServiceLocator::instance();
    // The scope is registered at the first use and found again by later ones; it sits in the
    // locator because this slot has no widget to own the work.
    if (!locator.is_registered<IssuesWorkScope>()) {
      locator.register_lazy<IssuesWorkScope>([] { return std::make_shared<IssuesWorkScope>(); });
    }
    locator.get<IssuesWorkScope>().scope.spawn(open_create_issue());
  };
}

}  // namespace app
