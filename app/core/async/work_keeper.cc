#include "app/core/async/work_keeper.h"

#include <algorithm>
#include <chrono>

namespace app {

WorkKeeper::WorkKeeper(Clock& clock) : clock_(clock) {}

WorkKeeper::~WorkKeeper() {
  end();
}

void WorkKeeper::end() {
  ended_ = true;
  pending_.reset();
  // Newest first, each with its running work; one's going may hand over
  // nothing more (ended), but it may end work another one awaits.
  while (!kept_.empty()) {
    Kept last = std::move(kept_.back());
    kept_.pop_back();
    last.scope->set_on_idle({});
  }
}

bool WorkKeeper::keep_until_changes_end(std::shared_ptr<void> owner, UiScope& scope,
                                        std::function<void()> after) {
  if (!owner || !takes_changes_of(scope)) return false;
  add(std::move(owner), scope, true, std::move(after));
  return true;
}

void WorkKeeper::add(std::shared_ptr<void> owner, UiScope& scope, bool changes_only,
                     std::function<void()> after) {
  // The scope's last operation ends inside the scope: the owner goes on a
  // later turn, never under its own feet.
  scope.set_on_idle([this] {
    if (!pending_) pending_ = clock_.start_timer(std::chrono::milliseconds(0), [this] { let_go_of_idle(); });
  });
  kept_.push_back(Kept{std::move(owner), &scope, changes_only, std::move(after)});
}

void WorkKeeper::let_go_of_idle() {
  pending_.reset();
  std::vector<Kept> idle;
  for (auto it = kept_.begin(); it != kept_.end();) {
    if ((it->changes_only ? it->scope->changes() : it->scope->active()) == 0) {
      it->scope->set_on_idle({});
      idle.push_back(std::move(*it));
      it = kept_.erase(it);
    } else {
      ++it;
    }
  }
  // Deleted after the list is settled: a deletion may start nothing here.
  std::vector<std::function<void()>> afters;
  for (Kept& gone : idle)
    if (gone.after) afters.push_back(std::move(gone.after));
  idle.clear();
  // Then what follows their going, which may start work of others.
  for (const auto& after : afters) after();
}

}  // namespace app
