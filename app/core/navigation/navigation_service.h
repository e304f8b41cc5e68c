// NavigationService: how services outside the view tree (the session, the
// landing navigation, the workspace session) reach the application's
// navigator through its key. Their navigations run on a later main-loop
// turn: the call that leads to one may come from a handler of the very
// screen the navigation removes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/navigation/navigator.h"

namespace app {

class NavigationService {
 public:
  NavigationService() = default;
  NavigationService(const NavigationService&) = delete;
  NavigationService& operator=(const NavigationService&) = delete;

  // The key the application's navigator registers with.
  NavigatorKey& navigator_key() noexcept { return key_; }
  Navigator* navigator() const noexcept { return key_.current(); }

  // The current route; nothing before the interface has a navigator.
  std::optional<std::string> current_route() const;

  // On the next main-loop turn, the whole history replaced by the route.
  // Without a navigator nothing happens. Completes once it is done.
  Task<void> replace_all(std::string route);

 private:
  NavigatorKey key_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
