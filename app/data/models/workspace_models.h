// Workspaces, members, invitations and the activity journal as the wire
// carries them, with their JSON forms, and the four list replies with every
// counter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/billing_models.h"
#include "app/data/models/wire_json.h"

namespace quenlo {
class WorkspaceDetail;
class WorkspaceMember;
class WorkspaceInvite;
class WorkspaceActivityEvent;
class ListWorkspacesDetailResponse;
class ListMembersResponse;
class ListInvitesResponse;
class ListActivityJournalResponse;
}  // namespace quenlo

namespace app {

// The first nine fields are those of the inner workspace (an empty one when
// the message has none).
struct WorkspaceDetailModel {
  std::string id;
  std::string owner_id;
  std::string name;
  std::string description;
  bool is_active = false;
  bool is_delete = false;
  bool billing_blocked = false;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  std::string owner_email;
  std::int64_t members_total = 0;
  std::optional<BillingPlanModel> plan;                  // only when the message has it
  std::optional<BillingSubscriptionModel> subscription;  // only when the message has it
  std::int64_t caller_acl = 0;
  bool plan_change_locked = false;

  static WorkspaceDetailModel from_proto(const quenlo::WorkspaceDetail& detail);
  WireJson to_json() const;
  bool operator==(const WorkspaceDetailModel&) const = default;
};

struct WorkspaceMemberModel {
  std::string user_id;
  std::string email;
  std::string name;
  std::int64_t acl = 0;
  std::optional<DateTime> joined_at;
  bool online = false;
  std::optional<std::string> avatar_id;  // none for ""

  static WorkspaceMemberModel from_proto(const quenlo::WorkspaceMember& member);
  WireJson to_json() const;
  bool operator==(const WorkspaceMemberModel&) const = default;
};

struct WorkspaceInviteModel {
  std::string id;
  std::string workspace_id;
  std::string created_by;
  std::string token;
  std::int64_t acl = 0;
  std::optional<int> max_uses;  // only when the message has it (a set 0 stays 0)
  std::optional<int> used_count;
  bool is_active = false;
  std::optional<DateTime> expires_at;
  std::optional<DateTime> created_at;

  static WorkspaceInviteModel from_proto(const quenlo::WorkspaceInvite& invite);
  WireJson to_json() const;
  bool operator==(const WorkspaceInviteModel&) const = default;
};

struct WorkspaceActivityEventModel {
  std::string id;
  std::string workspace_id;
  std::optional<std::string> user_id;  // only when the message has it
  std::string action;
  std::optional<std::string> reason;  // none for ""
  std::optional<DateTime> created_at;
  std::optional<std::string> user_email;  // only when the message has it
  std::optional<std::string> user_name;   // only when the message has it

  static WorkspaceActivityEventModel from_proto(const quenlo::WorkspaceActivityEvent& event);
  WireJson to_json() const;
  bool operator==(const WorkspaceActivityEventModel&) const = default;
};

// The list replies: the items in the server's order and the four counters,
// all five keys always written.
struct ListWorkspacesDetailResponseDto {
  std::vector<WorkspaceDetailModel> workspaces;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListWorkspacesDetailResponseDto from_proto(const quenlo::ListWorkspacesDetailResponse& reply);
  WireJson to_json() const;
  bool operator==(const ListWorkspacesDetailResponseDto&) const = default;
};

struct ListMembersResponseDto {
  std::vector<WorkspaceMemberModel> members;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListMembersResponseDto from_proto(const quenlo::ListMembersResponse& reply);
  WireJson to_json() const;
  bool operator==(const ListMembersResponseDto&) const = default;
};

struct ListInvitesResponseDto {
  std::vector<WorkspaceInviteModel> invites;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListInvitesResponseDto from_proto(const quenlo::ListInvitesResponse& reply);
  WireJson to_json() const;
  bool operator==(const ListInvitesResponseDto&) const = default;
};

struct ListActivityJournalResponseDto {
  std::vector<WorkspaceActivityEventModel> events;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListActivityJournalResponseDto from_proto(const quenlo::ListActivityJournalResponse& reply);
  WireJson to_json() const;
  bool operator==(const ListActivityJournalResponseDto&) const = default;
};

}  // namespace app
