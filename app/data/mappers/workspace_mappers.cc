/*
 * Builds workspace entities from decoded wire models. Several results are filled by position, so
 * the values listed here must stay in the order of the entity's fields. Lists go through
 * to_domain_list, and the two replies that carry counters share one page helper.
 */
#include "app/data/mappers/workspace_mappers.h"

namespace app {
namespace {

// Entity appears only in the return type, so callers have to name it, while Dto and Models are
// deduced from the arguments. It fits any reply that has total, page and total_pages.
template <typename Entity, typename Dto, typename Models>
Paginated<Entity> page_of(const Dto& dto, const Models& items) {
  return {to_domain_list(items), dto.total, dto.page, dto.total_pages};
}

}  // namespace

WorkspaceDetail to_domain(const WorkspaceDetailModel& m) {
  WorkspaceDetail d;
  d.workspace = {m.id,        m.owner_id,        m.name,       m.description, m.is_active,
                 m.is_delete, m.billing_blocked, m.created_at, m.updated_at};
  d.owner_email = m.owner_email;
  d.members_total = m.members_total;
  if (m.subscription) d.subscription = to_domain(*m.subscription);
  if (m.plan) d.plan = to_domain(*m.plan);
  d.caller_acl = m.caller_acl;
  d.plan_change_locked = m.plan_change_locked;
  return d;
}

WorkspaceMember to_domain(const WorkspaceMemberModel& m) {
  WorkspaceMember member{m.user_id, m.email, m.name, m.acl, m.joined_at, m.online, m.avatar_id};
  if (member.avatar_id && member.avatar_id->empty()) member.avatar_id.reset();
  return member;
}

WorkspaceInvite to_domain(const WorkspaceInviteModel& m) {
  return {m.id, m.token, m.acl, m.max_uses, m.used_count, m.is_active, m.expires_at, m.created_at};
}

WorkspaceAuditEvent to_domain(const WorkspaceActivityEventModel& m) {
  return {m.action, m.reason, m.created_at, m.user_email, m.user_name};
}

PaginatedWorkspaceDetails to_domain(const ListWorkspacesDetailResponseDto& dto) {
  return page_of<WorkspaceDetail>(dto, dto.workspaces);
}

PaginatedMembers to_domain(const ListMembersResponseDto& dto) {
  return page_of<WorkspaceMember>(dto, dto.members);
}

PaginatedInvites to_domain(const ListInvitesResponseDto& dto) {
  // Only the list is filled in; no counters are read from this reply, which is why page_of is not
  // used.
  return {to_domain_list(dto.invites)};
}

}  // namespace app
