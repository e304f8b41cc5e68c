/*
 * Shows the legal dialog in one of two loops, both started through in_flight_, so that two dialogs
 * do not compete. show_loop() serves run() and handle_required(); inbox_loop() serves
 * show_from_inbox() and ends with the upcoming documents. Each loop waits for a settled route,
 * reads the current set and the status, narrows the set to what is unaccepted, presents it and
 * sends the acceptance. Sign-in is checked again after waits, because the session can end during
 * them.
 */
#include "app/helpers/services/legal/legal_gate_service.h"

#include "app/core/async/sleep.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/legal/legal_documents.h"

namespace app {

LegalGateService& LegalGateService::instance() {
  return ServiceLocator::instance().get<LegalGateService>();
}

Task<void> LegalGateService::guarded(Task<void> work) {
  try {
    co_await std::move(work);
  } catch (...) {
    // The gate never fails its callers: they go on with their own error.
  }
}

Work<void> LegalGateService::handle_required(int code) {
  auto gate = run(code == 70000 || code == 70001);
  co_await std::move(gate);
}

Work<void> LegalGateService::run(bool force_hard) {
  // The inner guarded() keeps an exception out of the shared run, the outer one covers the joining
  // itself.
  auto joined = in_flight_.run([this, force_hard] { return guarded(show_loop(force_hard)); });
  auto safe = guarded(std::move(joined));
  co_await std::move(safe);
}

// After the joined run it calls itself instead of starting the loop directly, since another run
// may have begun in the meantime and must be waited for too.
Work<void> LegalGateService::show_from_inbox() {
  if (in_flight_.running()) {
    auto before = run(false);  // joins the run in flight
    co_await std::move(before);
    auto again = show_from_inbox();
    co_await std::move(again);
    co_return;
  }
  auto joined = in_flight_.run([this] { return guarded(inbox_loop()); });
  auto safe = guarded(std::move(joined));
  co_await std::move(safe);
}

void LegalGateService::start() {
  scope_.spawn(run(false));
}

// Gives up after 24 * 150 ms = 3.6 s and returns normally, so the callers go on even when no
// suitable route appeared.
Task<void> LegalGateService::wait_until_in_app() {
  for (int i = 0; i < kRouteWaitSteps; ++i) {
    if (!signed_in()) co_return;
    const std::optional<std::string> route = env_.current_route ? env_.current_route() : std::nullopt;
    // rfind with position 0 is a prefix test: "/auth/login" keeps waiting, "/home" ends the wait.
    if (route && !route->empty() && route->rfind("/auth/", 0) != 0) co_return;
    co_await sleep_for(*env_.clock, kRouteWaitStep);
  }
}

Task<LegalCurrentSet> LegalGateService::read_current() {
  auto read = env_.use_cases().get_current_documents();
  LegalCurrentSet set = co_await std::move(read);
  if (env_.remember_current) env_.remember_current(set);
  co_return set;
}

Task<std::vector<LegalDocument>> LegalGateService::unaccepted_documents(
    std::vector<LegalDocument> documents) {
  std::vector<UserLegalConsent> consents;
  try {
    auto read = env_.use_cases().list_my_consents();
    consents = co_await std::move(read);
  } catch (...) {
    // With the consents unknown, every document counts as unaccepted: the user may be asked again,
    // but nothing is skipped.
    co_return documents;
  }
  co_return unaccepted_legal_documents(documents, consents);
}

// Turns a failed request into false so that the loops can show the dialog again; the inbox items
// are marked read only after a success.
Task<bool> LegalGateService::send(LegalAcceptance acceptance) {
  try {
    auto accept = env_.use_cases().accept(std::move(acceptance));
    co_await std::move(accept);
  } catch (...) {
    co_return false;
  }
  mark_read();
  co_return true;
}

void LegalGateService::mark_read() {
  if (env_.mark_legal_inbox_read) env_.mark_legal_inbox_read();
}

Task<void> LegalGateService::show_loop(bool forced) {
  auto settle = wait_until_in_app();
  co_await std::move(settle);
  while (signed_in()) {
    LegalCurrentSet set;
    LegalUserStatus status;
    try {
      auto current = read_current();
      set = co_await std::move(current);
      auto read_status = env_.use_cases().get_status();
      status = co_await std::move(read_status);
    } catch (...) {
      co_return;
    }
    // Comes before the test of `forced`, so a root user is not held here even after code 70000.
    if (status.is_root) co_return;
    if (!forced && !status.is_hard()) co_return;
    if (set.documents.empty()) co_return;
    auto work_out = unaccepted_documents(set.documents);
    std::vector<LegalDocument> documents = co_await std::move(work_out);
    // The status still demands acceptance although the consents cover all documents, so the whole
    // set is shown rather than an empty dialog.
    if (documents.empty()) documents = set.documents;
    // The session may have ended while the consents were read.
    if (!signed_in()) co_return;
    auto shown = env_.present(LegalCurrentSet{std::move(documents), set.registration_enabled}, true);
    LegalDialogResult result = co_await std::move(shown);
    if (!result.shown) co_return;
    if (result.acceptance) {
      auto sent = send(std::move(*result.acceptance));
      const bool accepted = co_await std::move(sent);
      if (accepted) co_return;
    }
    // Reached when the dialog was closed or the acceptance could not be sent. From now on the
    // status need not be hard for the dialog to return.
    forced = true;
  }
}

Task<void> LegalGateService::inbox_loop() {
  auto settle = wait_until_in_app();
  co_await std::move(settle);
  bool repeat = signed_in();
  bool status_ok = false;
  while (repeat && signed_in()) {
    LegalCurrentSet set;
    LegalUserStatus status;
    try {
      auto current = read_current();
      set = co_await std::move(current);
      auto read_status = env_.use_cases().get_status();
      status = co_await std::move(read_status);
    } catch (...) {
      co_return;
    }
    status_ok = status.status == "ok";
    // Nothing is left to accept in the current set; leaving the loop instead of returning still
    // offers the upcoming documents.
    if (set.documents.empty() || status_ok) break;
    auto work_out = unaccepted_documents(set.documents);
    std::vector<LegalDocument> documents = co_await std::move(work_out);
    if (documents.empty()) documents = set.documents;
    if (!signed_in()) co_return;
    // A root user gets a dialog that is not mandatory, and only once; for others it repeats until
    // accepted.
    repeat = !status.is_root;
    auto shown =
        env_.present(LegalCurrentSet{std::move(documents), set.registration_enabled}, !status.is_root);
    LegalDialogResult result = co_await std::move(shown);
    if (!result.shown) co_return;
    if (result.acceptance) {
      auto sent = send(std::move(*result.acceptance));
      const bool accepted = co_await std::move(sent);
      if (accepted) co_return;
    }
  }
  auto upcoming = prompt_upcoming();
  const bool prompted = co_await std::move(upcoming);
  // When documents were prompted, only a successful send() marks the inbox read, so closing that
  // dialog leaves the items unread.
  if (!prompted && status_ok) mark_read();
}

Task<bool> LegalGateService::prompt_upcoming() {
  std::vector<LegalDocument> upcoming;
  try {
    auto read = env_.use_cases().list_upcoming_documents();
    upcoming = co_await std::move(read);
  } catch (...) {
    co_return false;
  }
  if (upcoming.empty()) co_return false;
  auto work_out = unaccepted_documents(std::move(upcoming));
  std::vector<LegalDocument> documents = co_await std::move(work_out);
  if (documents.empty()) co_return false;
  // Upcoming documents are optional: the dialog is not mandatory, and a failed send is not
  // retried.
  auto shown = env_.present(LegalCurrentSet{std::move(documents), false}, false);
  LegalDialogResult result = co_await std::move(shown);
  if (result.shown && result.acceptance) {
    auto sent = send(std::move(*result.acceptance));
    co_await std::move(sent);
  }
  co_return true;
}

}  // namespace app
