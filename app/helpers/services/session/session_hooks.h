// Where the services of later subsystems join the session's life: the legal
// gate, the notifications inbox, the administrators' issue badge, the
// cookie-consent banner, the push registration and the
// account-deletion re-authentication. Each subsystem sets its own hooks when
// it registers its services (one assignment each); a hook left empty does
// nothing.
#pragma once

#include <functional>

#include "app/core/async/task.h"

namespace app {

struct SessionHooks {
  // The legal gate after every sign-in and restore; not awaited.
  std::function<void()> start_legal_gate;
  // The server asks for legal consent (codes 70000, 70001): the gate in its
  // mandatory mode for those codes. The refreshing client waits for it.
  std::function<Task<void>(int code)> legal_required;

  // The notifications inbox service and the administrators' issue badge run
  // while a user is signed in.
  std::function<void()> start_inbox;
  std::function<void()> stop_inbox;
  std::function<void()> start_issue_badge;
  std::function<void()> stop_issue_badge;

  // Marks the unread legal items of the notifications inbox read (the
  // legal gate after an acceptance); not awaited.
  std::function<void()> mark_legal_inbox_read;

  // Asks the cookie-consent banner to decide again what it shows.
  std::function<void()> refresh_cookie_banner;
  // Forgets this installation's push registration (account erasure).
  std::function<void()> drop_push_registration;

  // True once when the account self-deletion form has sent the user through
  // a re-authentication and keeps a pending deletion challenge; the call
  // clears the form's marker.
  std::function<bool()> take_account_deletion_reauth;

  // The calls that are made only when a hook is set.
  void run(const std::function<void()>& hook) const {
    if (hook) hook();
  }
};

}  // namespace app
