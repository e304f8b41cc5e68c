// WorkKeeper: the owner of controllers whose screen has gone while their
// work still runs.
//
// A dialog that owns its controller (the profile, the issue card) hands the
// controller here when it closes instead of deleting it; a route's
// controller comes here when its route leaves while one of its changes
// (`co_await changes(…)`, work.h) runs, and stays until its changes end (its
// reads and polls go with it then; controller_registry.h). The controller is
// deleted at once when none of its operations runs, else on the main-loop
// turn after the last one ends, so a save, delete or upload the user asked
// for finishes as a route controller's does: its reloads and notices reach
// whatever screen is shown by then. At the application's end, before the
// root view and any service go, end() deletes what it still keeps (each
// closed, its calls cancelled), newest first, and from then on keeps
// nothing: an owner handed over then goes at once (app_startup.cc).
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"

namespace app {

class WorkKeeper {
 public:
  explicit WorkKeeper(Clock& clock = Clock::system());
  ~WorkKeeper();
  WorkKeeper(const WorkKeeper&) = delete;
  WorkKeeper& operator=(const WorkKeeper&) = delete;

  // Takes `owner` (or its share of one) until its work scope runs dry.
  template <WorkOwner Owner>
  void keep(std::unique_ptr<Owner> owner) {
    keep(std::shared_ptr<Owner>(std::move(owner)));
  }
  template <WorkOwner Owner>
  void keep(std::shared_ptr<Owner> owner) {
    if (!owner || ended_) return;
    UiScope& scope = owner->work_scope();
    if (scope.active() == 0) return;  // nothing runs: it goes now
    add(std::shared_ptr<void>(std::move(owner)), scope);
  }

  // Takes `owner`, whose work runs in `scope`, until the changes running in
  // `scope` end; false (nothing taken) when none runs or the keeper has
  // ended. `after`, when set, runs once the owner is let go and deleted
  // (never when the keeper goes).
  bool keep_until_changes_end(std::shared_ptr<void> owner, UiScope& scope, std::function<void()> after = {});
  // Whether keep_until_changes_end would take an owner whose work runs in
  // `scope`: asked before the owner is handed over.
  bool takes_changes_of(const UiScope& scope) const noexcept { return !ended_ && scope.changes() > 0; }

  // The owners still kept.
  std::size_t kept() const noexcept { return kept_.size(); }

  // The application's end: every owner still kept goes now, newest first,
  // with its work; nothing is kept from now on.
  void end();
  bool ended() const noexcept { return ended_; }

 private:
  struct Kept {
    std::shared_ptr<void> owner;
    UiScope* scope;
    bool changes_only;  // kept for its changes, not for all its work
    std::function<void()> after;
  };
  void add(std::shared_ptr<void> owner, UiScope& scope, bool changes_only = false,
           std::function<void()> after = {});
  void let_go_of_idle();

  Clock& clock_;
  std::vector<Kept> kept_;
  std::unique_ptr<TimerHandle> pending_;
  bool ended_ = false;
};

}  // namespace app
