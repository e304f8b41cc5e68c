// Navigator: named routes, their guards and a history stack. Display-free:
// it builds and keeps each route's content; a view (NavigatorHost) shows the
// top one and follows signal_changed().
//
// Opening a route asks its guards in order; the first that names another
// route wins and that route is opened instead, under its own guards. A name
// without a page opens the not-found route (when set). When a route leaves
// the history, its content is destroyed first and then the controllers that
// belong to it are deleted from the registry.
#pragma once

#include <sigc++/sigc++.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/route.h"

namespace app {

class NavigatorKey;

class Navigator {
 public:
  using RouteChanged = std::function<void(const std::optional<std::string>& route)>;
  static constexpr int kMaxRedirects = 16;

  explicit Navigator(ControllerRegistry& registry, NavigatorKey* key = nullptr);
  ~Navigator();
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;

  // The route table (replaces the previous one; the history stays).
  void set_pages(std::vector<RoutePage> pages);
  // Where names without a page go, such as "/error/404".
  void set_unknown_route(std::string name) { unknown_route_ = std::move(name); }
  // The controllers of the pages (and of the dialogs shown over them).
  ControllerRegistry& registry() const noexcept { return registry_; }
  // Called with the current route after every change of it.
  void set_on_route_changed(RouteChanged callback) { on_route_changed_ = std::move(callback); }

  // Each answers false when nothing could be opened (no page and no
  // not-found page, or guards redirecting in a circle); the history then
  // stays as it was.
  bool to(const std::string& name);       // push
  bool off(const std::string& name);      // replace the top
  bool off_all(const std::string& name);  // replace the whole history
  bool back();                            // pop; false with one entry or none

  // The route the guards lead to from `name`, or nothing.
  std::optional<std::string> resolve(const std::string& name) const;

  std::optional<std::string> current_route() const;
  // The route whose screen is being built right now (its query included),
  // so a screen can read the route it is opened for.
  const std::optional<std::string>& building_route() const noexcept { return building_; }
  RouteContent* current_content() const;
  std::vector<std::string> history() const;
  // The current route's entry (0 when there is none), and whether an entry
  // is still in the history.
  RouteInstanceId current_id() const noexcept { return stack_.empty() ? 0 : stack_.back().id; }
  bool holds(RouteInstanceId id) const noexcept;

  sigc::signal<void()>& signal_changed() { return changed_; }

 private:
  struct Entry {
    RouteInstanceId id = 0;
    std::string name;
    std::unique_ptr<RouteContent> content;
  };
  enum class Mode { push, replace_top, replace_all };

  const RoutePage* find_page(const std::string& name) const;
  bool navigate(const std::string& name, Mode mode);
  void finish_change(std::vector<Entry> removed);
  void discard(std::vector<Entry> removed);

  ControllerRegistry& registry_;
  NavigatorKey* key_;
  std::vector<RoutePage> pages_;
  std::optional<std::string> unknown_route_;
  std::vector<Entry> stack_;
  RouteInstanceId next_id_ = 1;
  RouteChanged on_route_changed_;
  sigc::signal<void()> changed_;
  bool busy_ = false;
  std::optional<std::string> building_;
  std::deque<std::function<void()>> deferred_;
};

// The one handle through which code outside the view tree reaches the
// application's navigator (when there is one).
class NavigatorKey {
 public:
  Navigator* current() const noexcept { return navigator_; }

 private:
  friend class Navigator;
  Navigator* navigator_ = nullptr;
};

}  // namespace app
