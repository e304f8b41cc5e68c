// Routes of the navigator: a name, the factory of its screen and the guards
// that must let a navigation through, asked in the order given.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What a screen factory builds. The navigator keeps it while the route is in
// the history; the view layer's screens derive from it (the navigator host
// shows their widget).
class RouteContent {
 public:
  virtual ~RouteContent() = default;
};

using ScreenFactory = std::function<std::unique_ptr<RouteContent>()>;

class RouteGuard {
 public:
  virtual ~RouteGuard() = default;
  // Nothing to let the navigation pass, or the route to open instead. Read
  // whatever state decides (session, role bits) now, not when built.
  virtual std::optional<std::string> redirect(const std::string& route) const = 0;
};

struct RoutePage {
  std::string name;
  ScreenFactory factory;
  std::vector<std::shared_ptr<const RouteGuard>> guards;
};

}  // namespace app
