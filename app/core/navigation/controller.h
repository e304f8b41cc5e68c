// The base of the navigation kit's controllers: a life cycle (on_init when
// registered, on_close before deletion) and update(ids), which tells the
// controller's views to rebuild the named regions ("ws_journal_list_table")
// or, without ids, everything. Views connect to signal_update().
#pragma once

#include <sigc++/sigc++.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/ui_thread.h"

namespace app {

class ControllerRegistry;

class Controller : public sigc::trackable {
 public:
  using UpdateSignal = sigc::signal<void(const std::vector<std::string>&)>;

  Controller() = default;
  virtual ~Controller() = default;
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  virtual void on_init() {}
  virtual void on_close() {}
  // Another controller of this one's type and tag, kept after its route
  // left for a change it ran (controller_registry.h), has seen that change
  // end: this one, registered since (its route's new screen, shown or
  // under a pushed route), read its data before the change landed and
  // reads it again as its own refresh does. Nothing by default.
  virtual void reload_after_change() {}

  // Rebuilds the views of the given regions; no ids: all views.
  void update(std::vector<std::string> ids = {}) {
    UiThread::expect("a controller's change");
    update_.emit(ids);
  }
  UpdateSignal& signal_update() { return update_; }

  // Whether an update with `ids` concerns `region`.
  static bool targets(const std::vector<std::string>& ids, std::string_view region);

  bool initialized() const noexcept { return initialized_; }
  bool closed() const noexcept { return closed_; }
  // Handed to the WorkKeeper after its route left, for a change still
  // running (controller_registry.h): its work finishes that change and tells
  // its failure, but no longer opens a dialog or changes what the user is
  // looking at; only a change whose end is a move (entering a workspace)
  // still makes it.
  bool kept() const noexcept { return kept_; }

 private:
  friend class ControllerRegistry;
  void init_once();
  void close_once();

  UpdateSignal update_;
  bool initialized_ = false;
  bool closed_ = false;
  bool kept_ = false;
};

}  // namespace app
