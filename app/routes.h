// The route table: every named route of the application with the guards
// that must let a navigation through, in table order, and the screens that
// exist for them. A route whose screen is not built yet keeps its guards
// here and gets no page (a navigation to it ends on the not-found page);
// each screen joins with one line in screen_factories (routes.cc).
//
// Guards read the session when a navigation happens: signed in (else
// "/auth/login"), the account's role bits resolved by name from the role
// table of that moment (else "/error/404"), an entered workspace for the
// workspace routes (else "/app/workspace/list").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/navigation/route.h"

namespace app {

struct FrameContext;

// Which role bits a route asks for.
enum class RouteRoles {
  none,
  root,        // the "root" bit
  privileged,  // any of the "root" and "admin" bits
};

struct RouteRule {
  std::string path;
  bool signed_in = false;  // the sign-in guard
  RouteRoles roles = RouteRoles::none;
  bool workspace = false;  // the workspace guard
};

// All routes of the application, in table order.
const std::vector<RouteRule>& route_rules();

// New guards of a route, in the order they are asked: sign-in, roles,
// workspace. They read AuthService, the role table and the workspace
// session from the service locator when asked.
std::vector<std::shared_ptr<const RouteGuard>> route_guards(const RouteRule& rule);

// The pages of the routes whose screens exist, in table order, each
// building its screen inside `frame` when opened.
std::vector<RoutePage> get_page_route(FrameContext& frame);

}  // namespace app
