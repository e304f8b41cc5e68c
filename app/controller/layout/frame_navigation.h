// The frame's way to navigate. A tap on a menu entry must not destroy the
// screen (and the very button) whose handler is running, so every frame
// navigation runs on the next main-loop turn. Pending navigations are
// dropped when this object goes.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "app/core/async/task.h"
#include "app/core/navigation/navigator.h"

namespace app {

class FrameNavigation {
 public:
  explicit FrameNavigation(Navigator& navigator) : navigator_(navigator) {}
  ~FrameNavigation();
  FrameNavigation(const FrameNavigation&) = delete;
  FrameNavigation& operator=(const FrameNavigation&) = delete;

  // The whole history replaced by the route.
  void replace_all_later(std::string route);
  // The current route replaced; the ones below stay.
  void replace_top_later(std::string route);
  // The route opened on top of the current one.
  void push_later(std::string route);
  // The same, awaited: completes when the route it opened has left the
  // history (at once when nothing could be opened). Destroying the awaiting
  // frame stops the wait.
  Task<void> push(std::string route);
  // Back to the route below; without one, the current route replaced by
  // `route`.
  void back_or_replace_later(std::string route);

  // The current route's name for the menus; "/" when there is none.
  std::string current_url() const;
  Navigator& navigator() noexcept { return navigator_; }
  std::size_t pending() const noexcept { return pending_.size(); }

 private:
  enum class Mode { replace_all, replace_top, push, back_or_replace };
  struct Pending {
    FrameNavigation* owner = nullptr;
    Mode mode = Mode::push;
    std::string route;
    unsigned source = 0;
  };

  void schedule(Mode mode, std::string route);
  static int fire(void* data);

  Navigator& navigator_;
  std::list<std::unique_ptr<Pending>> pending_;
};

}  // namespace app
