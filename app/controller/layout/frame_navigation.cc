/*
 * Queues navigations as main-loop sources and carries them out from there. The _later methods go
 * through schedule, which keeps a Pending in pending_ and gives GLib its raw pointer; fire takes
 * it out of the list and calls the navigator. push is a coroutine instead: it yields to the loop,
 * opens the route and waits in RouteLeft until that entry is gone.
 */
#include "app/controller/layout/frame_navigation.h"

#include <glib.h>

#include <algorithm>
#include <coroutine>
#include <utility>

#include "app/core/async/sleep.h"

namespace app {
namespace {

// Resumes on the next main-loop turn after the entry has left the history.
class RouteLeft {
 public:
  RouteLeft(Navigator& navigator, RouteInstanceId id) : navigator_(navigator), id_(id) {}
  RouteLeft(const RouteLeft&) = delete;
  RouteLeft& operator=(const RouteLeft&) = delete;
  ~RouteLeft() {
    changed_.disconnect();
    // A source left behind would call resume with a dangling pointer.
    if (source_) g_source_remove(source_);
  }

  bool await_ready() const noexcept { return !navigator_.holds(id_); }
  void await_suspend(std::coroutine_handle<> h) {
    waiting_ = h;
    changed_ = navigator_.signal_changed().connect([this] {
      // The test of source_ keeps a second change, arriving before the idle callback runs, from
      // queueing another resume of the same handle.
      if (navigator_.holds(id_) || source_) return;
      // Not inside the navigator's own change.
      source_ = g_idle_add(&RouteLeft::resume, this);
    });
  }
  void await_resume() const noexcept {}

 private:
  static int resume(void* data) {
    auto* self = static_cast<RouteLeft*>(data);
    // Cleared before resuming, because the source ends by the return value below and the resumed
    // coroutine may destroy this object, whose destructor would otherwise remove the source as
    // well. For the same reason nothing may touch self after the resume.
    self->source_ = 0;
    self->changed_.disconnect();
    std::exchange(self->waiting_, {}).resume();
    return G_SOURCE_REMOVE;
  }

  Navigator& navigator_;
  RouteInstanceId id_;
  sigc::connection changed_;
  unsigned source_ = 0;
  std::coroutine_handle<> waiting_;
};

}  // namespace

FrameNavigation::~FrameNavigation() {
  // GLib holds raw pointers to these entries, so their sources must end before the list frees
  // them.
  for (const auto& pending : pending_) g_source_remove(pending->source);
}

void FrameNavigation::replace_all_later(std::string route) {
  schedule(Mode::replace_all, std::move(route));
}

void FrameNavigation::replace_top_later(std::string route) {
  schedule(Mode::replace_top, std::move(route));
}

void FrameNavigation::back_or_replace_later(std::string route) {
  schedule(Mode::back_or_replace, std::move(route));
}

void FrameNavigation::push_later(std::string route) {
  schedule(Mode::push, std::move(route));
}

Task<void> FrameNavigation::push(std::string route) {
  YieldAwaiter turn = yield_to_loop();
  co_await turn;
  Navigator& navigator = navigator_;
  if (!navigator.to(route)) co_return;
  // Waits on the id of this one entry, not on the route's text, so another entry with the same
  // route does not count.
  RouteLeft left(navigator, navigator.current_id());
  co_await left;
}

std::string FrameNavigation::current_url() const {
  return navigator_.current_route().value_or("/");
}

void FrameNavigation::schedule(Mode mode, std::string route) {
  auto pending = std::make_unique<Pending>();
  pending->owner = this;
  pending->mode = mode;
  pending->route = std::move(route);
  // Runs at G_PRIORITY_DEFAULT, ahead of ordinary idle work, which has a lower priority. The
  // stored source id lets the destructor cancel it.
  pending->source = g_idle_add_full(G_PRIORITY_DEFAULT, &FrameNavigation::fire, pending.get(), nullptr);
  pending_.push_back(std::move(pending));
}

int FrameNavigation::fire(void* data) {
  auto* raw = static_cast<Pending*>(data);
  FrameNavigation* self = raw->owner;
  auto it = std::find_if(self->pending_.begin(), self->pending_.end(),
                         [raw](const std::unique_ptr<Pending>& p) { return p.get() == raw; });
  if (it == self->pending_.end()) return G_SOURCE_REMOVE;
  // Taken out of the list before navigating, so a destructor run by the navigation does not find
  // the source that is now firing. The local pointer keeps the route alive during the call.
  std::unique_ptr<Pending> pending = std::move(*it);
  self->pending_.erase(it);
  switch (pending->mode) {
    case Mode::replace_all:
      self->navigator_.off_all(pending->route);
      break;
    case Mode::replace_top:
      self->navigator_.off(pending->route);
      break;
    case Mode::push:
      self->navigator_.to(pending->route);
      break;
    case Mode::back_or_replace:
      if (!self->navigator_.back()) self->navigator_.off(pending->route);
      break;
  }
  return G_SOURCE_REMOVE;
}

}  // namespace app
