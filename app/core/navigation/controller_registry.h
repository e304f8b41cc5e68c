// The registry of controller instances, found by type and tag. A controller
// put while a route is current belongs to that route and is deleted when the
// route is removed from the navigator's history, unless it was put as
// permanent. Deletion calls on_close first. Putting one that is registered
// already while another route is current makes it belong to that route too:
// two routes showing one controller (or a route replaced by itself) keep it
// until the last of them goes. Only the routes decide over the controllers
// they own: nothing removes one of those by type.
//
// A route's controller that runs a change when its route goes (a save, a
// delete, an import: an operation marked `co_await changes(…)`, work.h) is
// not deleted then but handed to the WorkKeeper given here: it is out of the
// registry at once (a screen opened later builds a fresh one, which reads
// fresh data) and is closed and deleted when its changes end, so their
// reloads and failure notices happen. One running only reads or polls goes
// at once, as does any when no keeper is given or the keeper has ended (the
// application's end). When a kept controller goes,
// the one registered under its type and tag by then (the route's new
// screen) reloads its data (Controller::reload_after_change): it read them
// while the change was still running. A change of a session that ended
// meanwhile (a sign-out) reloads nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "app/core/async/work_origin.h"
#include "app/core/navigation/controller.h"

namespace app {

class UiScope;
class WorkKeeper;

using RouteInstanceId = std::uint64_t;

class ControllerRegistry {
 public:
  ControllerRegistry() = default;
  ~ControllerRegistry();
  ControllerRegistry(const ControllerRegistry&) = delete;
  ControllerRegistry& operator=(const ControllerRegistry&) = delete;

  // Registers and initialises the controller. When one of this type and tag
  // is registered already, that one is kept and returned and `controller` is
  // dropped unused.
  template <typename T>
  T& put(std::unique_ptr<T> controller, std::string tag = {}, bool permanent = false) {
    static_assert(std::is_base_of_v<Controller, T>);
    if (Controller* existing = claim(typeid(T), tag)) return *static_cast<T*>(existing);
    T& ref = *controller;
    UiScope* scope = nullptr;
    if constexpr (requires(T & owner) { owner.work_scope(); }) scope = &ref.work_scope();
    add(typeid(T), std::move(tag), std::move(controller), permanent, scope);
    return ref;
  }

  // The registered one, or a new one from `make` (a callable returning
  // std::unique_ptr<T>).
  template <typename T, typename Make>
  T& find_or_put(Make&& make, std::string tag = {}, bool permanent = false) {
    if (Controller* existing = claim(typeid(T), tag)) return *static_cast<T*>(existing);
    return put<T>(std::forward<Make>(make)(), std::move(tag), permanent);
  }

  template <typename T>
  T* find(const std::string& tag = {}) const {
    return static_cast<T*>(find_entry(typeid(T), tag));
  }

  template <typename T>
  bool is_registered(const std::string& tag = {}) const {
    return find<T>(tag) != nullptr;
  }

  // Closes and deletes the controller of this type and tag when no route
  // owns it (it was put outside any route, or as permanent); false when
  // there is none or routes own it: those go with the last of their routes.
  template <typename T>
  bool remove(const std::string& tag = {}) {
    return remove_entry(typeid(T), tag);
  }

  // Takes the controller of this type and tag out of the registry and hands
  // it to the caller (on_close is not called) when no route owns it; null
  // when there is none or routes own it. For a dialog that gives its
  // controller to an owner that outlives it (work_keeper.h).
  template <typename T>
  std::unique_ptr<T> take(const std::string& tag = {}) {
    std::unique_ptr<Controller> taken = take_entry(typeid(T), tag);
    return std::unique_ptr<T>(static_cast<T*>(taken.release()));
  }

  // Closes and deletes, newest first, every non-permanent controller that
  // belongs to the route instance.
  void remove_route(RouteInstanceId route);

  // A call that makes the controller registered under `T` and `tag` when it
  // is made (if any, and while this registry lives) read its data again: for
  // a change run by another owner, such as a dialog's own controller kept
  // until its work ends, that the route's list shows.
  template <typename T>
  std::function<void()> reloader(std::string tag = {}) {
    static_assert(std::is_base_of_v<Controller, T>);
    return [this, alive = std::weak_ptr<int>(alive_), tag = std::move(tag), session = WorkOrigin::session()] {
      if (alive.lock()) reload_after_change(typeid(T), tag, session);
    };
  }

  // Where a leaving route's controllers with running changes go; null:
  // nowhere, they are deleted with their changes.
  void keep_changes_in(WorkKeeper* keeper) noexcept { keeper_ = keeper; }

  // The route instance that controllers put from now on belong to.
  void set_active_route(std::optional<RouteInstanceId> route) { active_route_ = route; }
  std::optional<RouteInstanceId> active_route() const noexcept { return active_route_; }

  std::size_t size() const noexcept { return entries_.size(); }

 private:
  struct Entry {
    std::type_index type;
    std::string tag;
    std::unique_ptr<Controller> controller;
    std::vector<RouteInstanceId> owners;  // empty: put outside any route
    bool permanent = false;
    UiScope* scope = nullptr;                             // the controller's work scope, when it has one
    WorkOrigin::Session session = WorkOrigin::session();  // the one it was made in
  };

  void add(std::type_index type, std::string tag, std::unique_ptr<Controller> controller, bool permanent,
           UiScope* scope);
  Controller* find_entry(std::type_index type, const std::string& tag) const;
  // The registered one, now also owned by the active route when it is
  // owned by routes at all.
  Controller* claim(std::type_index type, const std::string& tag);
  bool remove_entry(std::type_index type, const std::string& tag);
  std::unique_ptr<Controller> take_entry(std::type_index type, const std::string& tag);
  static void close_and_delete(Entry entry);
  // Hands a leaving route's controller to the keeper when a change of it
  // runs and the keeper takes it; false, the entry untouched, when it is
  // to be deleted now.
  bool keep_for_its_changes(Entry& entry);
  // The kept controller of this type and tag, made in `session`, went: the
  // one registered now reloads, unless that session has ended since (a
  // change of an earlier session reloads nothing in a later one).
  void reload_after_change(std::type_index type, const std::string& tag, WorkOrigin::Session session) const;

  std::vector<Entry> entries_;  // in registration order
  std::optional<RouteInstanceId> active_route_;
  WorkKeeper* keeper_ = nullptr;
  // Gone with the registry: the keeper's reloads then find nothing.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
