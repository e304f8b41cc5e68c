// What the frame reads of the session and asks of it: the signed-in
// account (role bits, display name, avatar), the entered workspace, signing
// out, leaving the workspace and the landing navigation after sign-in. The
// session services implement it; the frame knows nothing else of them.
#pragma once

#include <sigc++/sigc++.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/utils/acl/acl.h"

namespace app {

class FrameSession {
 public:
  virtual ~FrameSession() = default;

  virtual bool signed_in() const = 0;
  // The account's role bits; nothing when unknown (every role test fails).
  virtual std::optional<Acl> account_acl() const = 0;
  // "" when no name is known.
  virtual std::string display_name() const = 0;
  // The avatar image's bytes; empty when there is none.
  virtual std::vector<std::uint8_t> avatar() const = 0;
  // Bumped whenever the name or the avatar changes.
  virtual std::uint64_t user_info_version() const = 0;
  virtual sigc::signal<void()>& signal_user_info_changed() = 0;

  virtual bool workspace_connected() const = 0;
  virtual std::string workspace_name() const = 0;
  // Emitted on entering or leaving a workspace.
  virtual sigc::signal<void()>& signal_workspace_changed() = 0;

  // Ends the session (the frame then opens the sign-in screen).
  virtual Task<void> logout() = 0;
  // Leaves the entered workspace; opens the workspace list itself.
  virtual Task<void> leave_workspace() = 0;
  // Opens the landing route of the signed-in user.
  virtual Task<void> open_landing() = 0;
};

}  // namespace app
