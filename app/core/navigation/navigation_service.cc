#include "app/core/navigation/navigation_service.h"

#include "app/core/async/sleep.h"

namespace app {

std::optional<std::string> NavigationService::current_route() const {
  const Navigator* navigator = key_.current();
  return navigator ? navigator->current_route() : std::nullopt;
}

Task<void> NavigationService::replace_all(std::string route) {
  // The caller's frame may outlive this service (the end of the process).
  std::weak_ptr<bool> alive = alive_;
  YieldAwaiter next_turn;
  co_await next_turn;
  if (alive.expired()) co_return;
  if (Navigator* navigator = key_.current()) navigator->off_all(route);
}

}  // namespace app
