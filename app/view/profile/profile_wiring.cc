/*
 * Connects the profile dialog and the account-deletion state to the rest of the application
 * through the service locator. The frame slot spawns the opening coroutine in a scope held by the
 * locator, and that coroutine finds the page now on show and opens the dialog over it. The
 * services must be registered before the slot is first called, because it fetches its scope
 * without checking.
 */
#include "app/view/profile/profile_wiring.h"

#include "app/controller/profile/self_deletion_state.h"
#include "app/core/navigation/navigation_service.h"
#include "app/helpers/services/session/session_hooks.h"
#include "app/view/profile/profile_screen.h"
#include "app/view/widget_route_content.h"

namespace app {
namespace {

// Where the profile dialog's opening runs, so a page change under it does
// not end it.
struct ProfileWorkScope {
  UiScope scope;
};

Task<void> open_profile() {
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<NavigationService>()) co_return;
  Navigator* navigator = locator.get<NavigationService>().navigator();
  if (!navigator) co_return;
  // The cast yields null for an absent page as well as for content that is not widget-based, and
  // either way the request ends without a dialog.
  auto* content = dynamic_cast<WidgetRouteContent*>(navigator->current_content());
  if (!content) co_return;
  auto shown = show_profile_modal(content->widget(), navigator->registry());
  co_await std::move(shown);
}

}  // namespace

void register_profile_services(ServiceLocator& l) {
  l.register_lazy<SelfDeletionState>([] { return std::make_shared<SelfDeletionState>(); });
  l.register_lazy<ProfileWorkScope>([] { return std::make_shared<ProfileWorkScope>(); });
}

void install_profile_frame_slots(FrameSlots& slots) {
  slots.show_profile = [] { ServiceLocator::instance().get<ProfileWorkScope>().scope.spawn(open_profile()); };
}

void install_deletion_reauth_hook() {
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<SessionHooks>()) return;
  locator.get<SessionHooks>().take_account_deletion_reauth = [] {
    auto& l = ServiceLocator::instance();
    // The registration check comes first, so with no deletion state registered the answer is false
    // and take_reauth is not called.
    return l.is_registered<SelfDeletionState>() && SelfDeletionState::instance().take_reauth();
  };
}

}  // namespace app
