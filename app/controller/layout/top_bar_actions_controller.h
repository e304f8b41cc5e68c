// TopBarActionsController: what a screen publishes into the top bar (its
// actions, the filter text and counts) and whether the filter is shown. One
// per process, registered for good by whichever screen or frame asks first.
// The frame shows no filter bar and keeps the flag off.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/core/navigation/controller.h"
#include "app/core/navigation/controller_registry.h"

namespace app {

struct TopBarAction {
  std::string id;
  std::string label_key;
  std::function<void()> run;
};

class TopBarActionsController : public Controller {
 public:
  static constexpr const char* kRegion = "top_bar_actions";

  // The registered one, registered permanently first when missing.
  static TopBarActionsController& ensure(ControllerRegistry& registry);

  bool filter_visible() const noexcept { return filter_visible_; }
  const std::vector<TopBarAction>& actions() const noexcept { return actions_; }
  const std::string& filter_text() const noexcept { return filter_text_; }
  int total_count() const noexcept { return total_count_; }
  int shown_count() const noexcept { return shown_count_; }

  // Rebuilds the "top_bar_actions" regions only when the value changes.
  void set_filter_visible(bool visible);
  void set_actions(std::vector<TopBarAction> actions);
  void set_filter(std::string text, int total, int shown);
  // Drops the screen's actions and filter and hides the filter when the bar
  // shows anything of a screen; otherwise does nothing.
  void clear_actions();

 private:
  bool filter_visible_ = false;
  std::vector<TopBarAction> actions_;
  std::string filter_text_;
  int total_count_ = 0;
  int shown_count_ = 0;
};

}  // namespace app
