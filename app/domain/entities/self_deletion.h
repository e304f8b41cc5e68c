// The answer to the user's own deletion request: what confirming needs and
// the workspaces the user still owns.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"

namespace app {

struct OwnedWorkspaceNotice {
  std::string name;
  std::string balance;  // decimal text
  std::optional<DateTime> subscription_expires_at;
  bool operator==(const OwnedWorkspaceNotice&) const = default;
};

struct SelfDeletionChallenge {
  bool password_required = false;
  // The user must sign in again before confirming.
  bool reauth_required = false;
  std::vector<OwnedWorkspaceNotice> owned_workspaces;
  bool operator==(const SelfDeletionChallenge&) const = default;
};

}  // namespace app
