/*
 * Turns a requested name into a built screen on a history stack. The opening calls differ only in
 * their mode: navigate() resolves the name through pages and guards, builds the content and then
 * edits stack_, after which finish_change() announces the new top, discards what left and runs
 * queued navigations. busy_ is set from building to discarding, so a navigation requested in
 * between waits in deferred_. An entry's id ties it to its controllers in the registry.
 */
#include "app/core/navigation/navigator.h"

#include <glib.h>

#include <algorithm>

namespace app {

Navigator::Navigator(ControllerRegistry& registry, NavigatorKey* key) : registry_(registry), key_(key) {
  if (key_) key_->navigator_ = this;
}

Navigator::~Navigator() {
  // A later navigator may have registered with the same key; its registration must survive this
  // destructor.
  if (key_ && key_->navigator_ == this) key_->navigator_ = nullptr;
  std::vector<Entry> removed = std::move(stack_);
  stack_.clear();
  registry_.set_active_route(std::nullopt);
  // Newest first, as if popped one by one.
  std::reverse(removed.begin(), removed.end());
  discard(std::move(removed));
}

void Navigator::set_pages(std::vector<RoutePage> pages) {
  pages_ = std::move(pages);
}

// The pointer goes into pages_, so it is void once set_pages() replaces the table.
const RoutePage* Navigator::find_page(const std::string& name) const {
  // A route may carry a query ("/auth/login?email=..."): its page is the
  // one of the path; the history keeps the whole name.
  const std::string path = name.substr(0, name.find_first_of("?#"));
  for (const auto& page : pages_) {
    if (page.name == path) return &page;
  }
  return nullptr;
}

std::optional<std::string> Navigator::resolve(const std::string& requested) const {
  std::string name = requested;
  // Each lookup uses up a step, the detour to the not-found route included: with kMaxRedirects at
  // 16, at most 17 names are tried.
  for (int step = 0; step <= kMaxRedirects; ++step) {
    const RoutePage* page = find_page(name);
    if (!page) {
      // A not-found route that has no page itself ends the search here instead of looking itself
      // up again.
      if (!unknown_route_ || name == *unknown_route_) return std::nullopt;
      name = *unknown_route_;
      continue;
    }
    std::optional<std::string> redirect;
    for (const auto& guard : page->guards) {
      if (!guard) continue;
      redirect = guard->redirect(name);
      // A guard that names the route being opened lets it pass: AuthGuard on "/auth/login" answers
      // "/auth/login" while signed out, and the screen opens.
      if (redirect && *redirect != name) break;
      redirect.reset();
    }
    if (!redirect) return name;
    name = *redirect;
  }
  g_warning("navigation to %s: guards redirect in a circle", requested.c_str());
  return std::nullopt;
}

bool Navigator::to(const std::string& name) {
  return navigate(name, Mode::push);
}

bool Navigator::off(const std::string& name) {
  return navigate(name, Mode::replace_top);
}

bool Navigator::off_all(const std::string& name) {
  return navigate(name, Mode::replace_all);
}

bool Navigator::navigate(const std::string& name, Mode mode) {
  if (busy_) {
    // A screen navigating while it is being built: run it right after.
    deferred_.push_back([this, name, mode] { navigate(name, mode); });
    return true;
  }
  const std::optional<std::string> target = resolve(name);
  if (!target) return false;
  const RoutePage* page = find_page(*target);

  busy_ = true;
  Entry entry{next_id_++, *target, nullptr};
  // Controllers put while the screen is built belong to its route.
  const auto previous_active = registry_.active_route();
  registry_.set_active_route(entry.id);
  building_ = *target;
  try {
    // Built before stack_ is touched, so a throwing factory leaves the history as it was; only the
    // controllers registered under the new id need removing.
    entry.content = page->factory ? page->factory() : nullptr;
  } catch (const std::exception& e) {
    g_warning("building the screen of %s failed: %s", target->c_str(), e.what());
    building_.reset();
    busy_ = false;
    registry_.set_active_route(previous_active);
    registry_.remove_route(entry.id);
    deferred_.clear();
    return false;
  }

  building_.reset();
  std::vector<Entry> removed;
  if (mode == Mode::replace_all) {
    removed = std::move(stack_);
    stack_.clear();
    // A history of A, B, C is discarded as C, B, A.
    std::reverse(removed.begin(), removed.end());
  } else if (mode == Mode::replace_top && !stack_.empty()) {
    removed.push_back(std::move(stack_.back()));
    stack_.pop_back();
  }
  stack_.push_back(std::move(entry));
  finish_change(std::move(removed));
  return true;
}

bool Navigator::back() {
  if (busy_ || stack_.size() < 2) return false;
  busy_ = true;
  std::vector<Entry> removed;
  removed.push_back(std::move(stack_.back()));
  stack_.pop_back();
  finish_change(std::move(removed));
  return true;
}

void Navigator::finish_change(std::vector<Entry> removed) {
  registry_.set_active_route(stack_.empty() ? std::nullopt
                                            : std::optional<RouteInstanceId>(stack_.back().id));
  // The host shows the new top before the old content goes away.
  changed_.emit();
  // busy_ is still set here, so a navigation started by a screen's destructor is queued, not run
  // in the middle of the removal.
  discard(std::move(removed));
  busy_ = false;
  if (on_route_changed_) on_route_changed_(current_route());
  while (!deferred_.empty() && !busy_) {
    // Taken off the queue before it runs, because it ends in its own finish_change(), which drains
    // the same queue.
    auto next = std::move(deferred_.front());
    deferred_.pop_front();
    next();
  }
}

void Navigator::discard(std::vector<Entry> removed) {
  for (auto& entry : removed) {
    entry.content.reset();
    registry_.remove_route(entry.id);
  }
}

std::optional<std::string> Navigator::current_route() const {
  if (stack_.empty()) return std::nullopt;
  return stack_.back().name;
}

RouteContent* Navigator::current_content() const {
  return stack_.empty() ? nullptr : stack_.back().content.get();
}

bool Navigator::holds(RouteInstanceId id) const noexcept {
  for (const auto& entry : stack_) {
    if (entry.id == id) return true;
  }
  return false;
}

std::vector<std::string> Navigator::history() const {
  std::vector<std::string> out;
  for (const auto& entry : stack_) out.push_back(entry.name);
  return out;
}

}  // namespace app
