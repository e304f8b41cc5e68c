#include "app/controller/layout/top_bar_actions_controller.h"

#include <memory>

namespace app {

TopBarActionsController& TopBarActionsController::ensure(ControllerRegistry& registry) {
  return registry.find_or_put<TopBarActionsController>(
      [] { return std::make_unique<TopBarActionsController>(); }, std::string(), /*permanent=*/true);
}

void TopBarActionsController::set_filter_visible(bool visible) {
  if (visible == filter_visible_) return;
  filter_visible_ = visible;
  update({kRegion});
}

void TopBarActionsController::set_actions(std::vector<TopBarAction> actions) {
  actions_ = std::move(actions);
  update({kRegion});
}

void TopBarActionsController::set_filter(std::string text, int total, int shown) {
  filter_text_ = std::move(text);
  total_count_ = total;
  shown_count_ = shown;
  update({kRegion});
}

void TopBarActionsController::clear_actions() {
  // Published actions count as shown too: a screen that leaves must not
  // leave its buttons behind for the next one.
  if (!filter_visible_ && actions_.empty() && filter_text_.empty() && total_count_ == 0 &&
      shown_count_ == 0) {
    return;
  }
  actions_.clear();
  filter_text_.clear();
  total_count_ = 0;
  shown_count_ = 0;
  filter_visible_ = false;
  update({kRegion});
}

}  // namespace app
