/*
 * Decides which regions an update reaches, where an empty list means all of them, and runs each
 * life-cycle hook at most once.
 */
#include "app/core/navigation/controller.h"

#include <algorithm>

namespace app {

bool Controller::targets(const std::vector<std::string>& ids, std::string_view region) {
  return ids.empty() || std::find(ids.begin(), ids.end(), region) != ids.end();
}

void Controller::init_once() {
  if (initialized_) return;
  initialized_ = true;
  on_init();
}

void Controller::close_once() {
  // A controller that was never initialised gets no on_close.
  if (closed_ || !initialized_) return;
  closed_ = true;
  on_close();
}

}  // namespace app
