// PostAuthNavigator: where a user lands after signing in and whenever the
// home route "/" is shown (a page the sign-in was asked to continue to, the
// page last worked on, or a default by role), and the record, route change
// by route change, of each user's last "/app/" page.
#pragma once

#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"

namespace app {

class PostAuthNavigator {
 public:
  PostAuthNavigator() = default;
  PostAuthNavigator(const PostAuthNavigator&) = delete;
  PostAuthNavigator& operator=(const PostAuthNavigator&) = delete;

  static PostAuthNavigator& instance();

  // The landing route (below), then the whole history replaced by it unless
  // it is current already. Completes once the navigation has been asked for.
  Work<void> open_landing(std::optional<std::string> explicit_next = std::nullopt);
  // A pending account-deletion re-authentication; else `explicit_next` when
  // it is neither blank nor "/"; else the rules of resolve_post_auth_route
  // for the signed-in user (the role table loaded first when missing).
  Work<std::string> landing_route(std::optional<std::string> explicit_next);

  // Stores a remembered "/app/" page (its path) for the signed-in user;
  // anything else does nothing. The route-change callback of the
  // application calls it with every new route.
  void remember_route(const std::optional<std::string>& route);

  // Its operations run here (app/core/async/work.h).
  UiScope& work_scope() noexcept { return scope_; }

 private:
  static Task<void> store_route(std::string route, std::string user_id);

  UiScope scope_;  // last: dies first
};

}  // namespace app
