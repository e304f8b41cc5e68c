/*
 * Keeps controllers in registration order and ends each one when the last route owning it goes.
 * put() and find_or_put() first ask claim() for an existing entry, and only then does add() store
 * a new one with the active route as its owner. remove_route() takes that owner away again and
 * closes the controllers left without one, or hands them to the keeper while their changes run.
 */
#include "app/core/navigation/controller_registry.h"

#include <algorithm>

#include "app/core/async/ui_scope.h"
#include "app/core/async/work_keeper.h"

namespace app {

ControllerRegistry::~ControllerRegistry() {
  while (!entries_.empty()) {
    // Taken out before it is closed, so an on_close that looks into the registry no longer finds
    // this entry.
    Entry entry = std::move(entries_.back());
    entries_.pop_back();
    close_and_delete(std::move(entry));
  }
}

void ControllerRegistry::add(std::type_index type, std::string tag, std::unique_ptr<Controller> controller,
                             bool permanent, UiScope* scope) {
  // Stays valid if on_init registers more controllers: entries_ may then move its entries, but not
  // the controller they point to.
  Controller* raw = controller.get();
  std::vector<RouteInstanceId> owners;
  if (active_route_) owners.push_back(*active_route_);
  entries_.push_back(Entry{type, std::move(tag), std::move(controller), std::move(owners), permanent, scope});
  // Initialised after it is findable, so its on_init may look itself up.
  raw->init_once();
}

Controller* ControllerRegistry::find_entry(std::type_index type, const std::string& tag) const {
  for (const auto& entry : entries_) {
    if (entry.type == type && entry.tag == tag) return entry.controller.get();
  }
  return nullptr;
}

Controller* ControllerRegistry::claim(std::type_index type, const std::string& tag) {
  for (auto& entry : entries_) {
    if (entry.type != type || entry.tag != tag) continue;
    // An entry without owners stays that way, since gaining one would let it be deleted with that
    // route. One owned by route 3 and claimed under route 5 has owners {3, 5} and survives the
    // removal of 3.
    if (active_route_ && !entry.permanent && !entry.owners.empty() &&
        std::find(entry.owners.begin(), entry.owners.end(), *active_route_) == entry.owners.end()) {
      entry.owners.push_back(*active_route_);
    }
    return entry.controller.get();
  }
  return nullptr;
}

std::unique_ptr<Controller> ControllerRegistry::take_entry(std::type_index type, const std::string& tag) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.type == type && e.tag == tag; });
  if (it == entries_.end() || (!it->permanent && !it->owners.empty())) return nullptr;
  std::unique_ptr<Controller> taken = std::move(it->controller);
  entries_.erase(it);
  return taken;
}

bool ControllerRegistry::remove_entry(std::type_index type, const std::string& tag) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.type == type && e.tag == tag; });
  if (it == entries_.end()) return false;
  if (!it->permanent && !it->owners.empty()) return false;
  // Moved out and erased before closing, because on_close may change entries_ and make `it`
  // invalid.
  Entry entry = std::move(*it);
  entries_.erase(it);
  close_and_delete(std::move(entry));
  return true;
}

void ControllerRegistry::remove_route(RouteInstanceId route) {
  // Taken out first: a controller's on_close may touch the registry.
  std::vector<Entry> doomed;
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto& owners = it->owners;
    const auto owned = std::find(owners.begin(), owners.end(), route);
    if (it->permanent || owned == owners.end()) {
      ++it;
      continue;
    }
    owners.erase(owned);
    if (owners.empty()) {
      doomed.push_back(std::move(*it));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // Taking from the back closes the newest first, as doomed was filled in registration order.
  while (!doomed.empty()) {
    Entry entry = std::move(doomed.back());
    doomed.pop_back();
    if (!keep_for_its_changes(entry)) close_and_delete(std::move(entry));
  }
}

bool ControllerRegistry::keep_for_its_changes(Entry& entry) {
  // Asked before the controller leaves the entry: one the keeper refuses
  // (none of its changes runs, or the application is ending) stays the
  // entry's, for the caller to close and delete.
  if (!keeper_ || !entry.scope || !keeper_->takes_changes_of(*entry.scope)) return false;
  UiScope& scope = *entry.scope;
  entry.controller->kept_ = true;
  // Closed only when it goes: a controller's on_close may stop its scope.
  std::shared_ptr<Controller> kept(entry.controller.release(), [](Controller* controller) {
    std::unique_ptr<Controller> owned(controller);
    owned->close_once();
  });
  // Lets the callback notice that the registry is gone before it uses `this`. Type, tag and
  // session are copied because the entry does not live that long.
  std::weak_ptr<int> alive = alive_;
  keeper_->keep_until_changes_end(
      std::move(kept), scope,
      [this, alive = std::move(alive), type = entry.type, tag = entry.tag, session = entry.session] {
        if (!alive.expired()) reload_after_change(type, tag, session);
      });
  // The entry holds nothing now: the keeper has the controller.
  return true;
}

void ControllerRegistry::reload_after_change(std::type_index type, const std::string& tag,
                                             WorkOrigin::Session session) const {
  // `session` is the one the departed controller was made in; a different current session means
  // its change no longer concerns the data on show.
  if (session != WorkOrigin::session()) return;
  if (Controller* live = find_entry(type, tag)) live->reload_after_change();
}

// Takes the entry by value, so the controller is deleted on return, after on_close has run.
void ControllerRegistry::close_and_delete(Entry entry) {
  entry.controller->close_once();
}

}  // namespace app
