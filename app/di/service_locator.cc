#include "app/di/service_locator.h"

namespace app {

ServiceLocator& ServiceLocator::instance() {
  static ServiceLocator locator;
  return locator;
}

ServiceLocator::~ServiceLocator() {
  reset();
}

void ServiceLocator::reset() {
  // One at a time, newest first: a destructor may still look an older
  // singleton up, never a newer one.
  while (!created_.empty()) {
    const Key key = created_.back();
    created_.pop_back();
    auto it = entries_.find(key);
    if (it == entries_.end()) continue;
    std::shared_ptr<void> instance = std::move(it->second.instance);
    instance.reset();
  }
  entries_.clear();
}

}  // namespace app
