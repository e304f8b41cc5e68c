// Shared workspaces: the workspace, one row of a workspace list, members,
// invitations and the activity journal. Distinct from the protocol messages
// of the same names. Role bits are the signed 64-bit sets the server sends
// (bit 63 makes them negative).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/billing.h"
#include "app/domain/entities/billing_plan.h"
#include "app/domain/entities/date_time.h"
#include "app/domain/entities/page.h"

namespace app {

struct Workspace {
  std::string id;
  std::string owner_id;
  std::string name;
  std::string description;
  bool is_active = false;  // false while an administrator has deactivated it
  bool is_delete = false;  // soft-deleted (blocked), restorable
  bool billing_blocked = false;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  bool operator==(const Workspace&) const = default;
};

// One row of a workspace list. A row patched locally after a rename, a plan
// change or an activity switch keeps the caller's rights and the plan-change
// lock; only a block or restore resets them (the next load reads them
// again).
struct WorkspaceDetail {
  Workspace workspace;
  std::string owner_email;  // "" when the server sends none
  std::int64_t members_total = 0;
  std::optional<BillingSubscription> subscription;
  std::optional<BillingPlan> plan;
  std::int64_t caller_acl = 0;  // the calling user's role bits in it
  bool plan_change_locked = false;
  bool operator==(const WorkspaceDetail&) const = default;
};

struct WorkspaceMember {
  std::string user_id;
  std::string email;
  std::string name;
  std::int64_t acl = 0;
  std::optional<DateTime> joined_at;
  bool online = false;
  std::optional<std::string> avatar_id;

  bool has_avatar() const { return avatar_id && !avatar_id->empty(); }
  bool operator==(const WorkspaceMember&) const = default;
};

struct WorkspaceInvite {
  std::string id;
  std::string token;            // what a user pastes to join
  std::int64_t acl = 0;         // granted on joining
  std::optional<int> max_uses;  // none: unlimited
  std::optional<int> used_count;
  bool is_active = false;
  std::optional<DateTime> expires_at;
  std::optional<DateTime> created_at;
  bool operator==(const WorkspaceInvite&) const = default;
};

// One event of the activity journal; the action is the server's code.
struct WorkspaceAuditEvent {
  std::string action;
  std::optional<std::string> reason;
  std::optional<DateTime> created_at;
  std::optional<std::string> user_email;
  std::optional<std::string> user_name;
  bool operator==(const WorkspaceAuditEvent&) const = default;
};

using PaginatedWorkspaceDetails = Paginated<WorkspaceDetail>;
using PaginatedMembers = Paginated<WorkspaceMember>;

// The invitations of one request (the first page only).
struct PaginatedInvites {
  std::vector<WorkspaceInvite> items;
  bool operator==(const PaginatedInvites&) const = default;
};

}  // namespace app
