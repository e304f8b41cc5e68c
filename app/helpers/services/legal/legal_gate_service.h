// LegalGateService: makes a signed-in user accept the legal documents in
// force. Three entries:
// - run(): after every sign-in and restored session; the dialog shows only
//   when the server reports the status "hard";
// - handle_required(code): a call failed with 70000 or 70001; the dialog
//   shows in any case and comes back until the user accepts;
// - show_from_inbox(): a legal inbox item was opened; shows what is still to
//   be accepted, then offers the upcoming documents.
// At most one run (mandatory or inbox) is in flight; a further entry joins
// it (an inbox entry runs again after it). Read failures end a run silently.
//
// The service holds no widgets: the dialog is shown through the presenter
// of its environment, which the views give it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/async/in_flight.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/legal_acceptance.h"
#include "app/domain/entities/legal_current_set.h"
#include "app/domain/usecases/legal_use_cases.h"

namespace app {

// What became of one showing of the acceptance dialog.
struct LegalDialogResult {
  // False when there was no place to show it (no window yet).
  bool shown = false;
  // The acceptance the user submitted; none when the dialog was closed.
  std::optional<LegalAcceptance> acceptance;
};

using LegalDialogPresenter = std::function<Task<LegalDialogResult>(LegalCurrentSet set, bool mandatory)>;

struct LegalGateEnvironment {
  std::function<LegalUseCases&()> use_cases;
  Clock* clock = nullptr;
  std::function<bool()> signed_in;
  std::function<std::optional<std::string>()> current_route;
  LegalDialogPresenter present;
  // Every fetched current set goes here (the legal bundle cache).
  std::function<void(const LegalCurrentSet&)> remember_current;
  // Marks the unread legal items of the notifications inbox read; may be
  // empty.
  std::function<void()> mark_legal_inbox_read;
};

class LegalGateService {
 public:
  // The settled-route wait: at most 24 steps of 150 ms.
  static constexpr int kRouteWaitSteps = 24;
  static constexpr Clock::Duration kRouteWaitStep = std::chrono::milliseconds(150);

  explicit LegalGateService(LegalGateEnvironment env) : env_(std::move(env)) {}
  LegalGateService(const LegalGateService&) = delete;
  LegalGateService& operator=(const LegalGateService&) = delete;

  static LegalGateService& instance();

  // Forced for 70000 and 70001. Never fails.
  Work<void> handle_required(int code);
  // Joins the run in flight, or starts the mandatory loop. Never fails.
  Work<void> run(bool force_hard = false);
  // After the run in flight (if any), the inbox loop. Never fails.
  Work<void> show_from_inbox();
  // run() without waiting for it (the session's start hook).
  void start();

  bool running() const noexcept { return in_flight_.running(); }

  // Its operations run here (app/core/async/work.h).
  UiScope& work_scope() noexcept { return scope_; }

 private:
  Task<void> show_loop(bool forced);
  Task<void> inbox_loop();
  Task<bool> prompt_upcoming();
  Task<void> wait_until_in_app();
  Task<std::vector<LegalDocument>> unaccepted_documents(std::vector<LegalDocument> documents);
  Task<LegalCurrentSet> read_current();
  Task<bool> send(LegalAcceptance acceptance);
  void mark_read();
  bool signed_in() const { return env_.signed_in && env_.signed_in(); }

  static Task<void> guarded(Task<void> work);

  LegalGateEnvironment env_;
  InFlight<void> in_flight_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
