#include "app/core/navigation/controller_registry.h"

#include <algorithm>

namespace app {

ControllerRegistry::~ControllerRegistry() {
  while (!entries_.empty()) {
    Entry entry = std::move(entries_.back());
    entries_.pop_back();
    close_and_delete(std::move(entry));
  }
}

void ControllerRegistry::add(std::type_index type, std::string tag, std::unique_ptr<Controller> controller,
                             bool permanent) {
  Controller* raw = controller.get();
  entries_.push_back(Entry{type, std::move(tag), std::move(controller), active_route_, permanent});
  // Initialised after it is findable, so its on_init may look itself up.
  raw->init_once();
}

Controller* ControllerRegistry::find_entry(std::type_index type, const std::string& tag) const {
  for (const auto& entry : entries_) {
    if (entry.type == type && entry.tag == tag) return entry.controller.get();
  }
  return nullptr;
}

bool ControllerRegistry::remove_entry(std::type_index type, const std::string& tag) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.type == type && e.tag == tag; });
  if (it == entries_.end()) return false;
  Entry entry = std::move(*it);
  entries_.erase(it);
  close_and_delete(std::move(entry));
  return true;
}

void ControllerRegistry::remove_route(RouteInstanceId route) {
  // Taken out first: a controller's on_close may touch the registry.
  std::vector<Entry> doomed;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->permanent && it->owner == route) {
      doomed.push_back(std::move(*it));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  while (!doomed.empty()) {
    Entry entry = std::move(doomed.back());
    doomed.pop_back();
    close_and_delete(std::move(entry));
  }
}

void ControllerRegistry::close_and_delete(Entry entry) {
  entry.controller->close_once();
}

}  // namespace app
