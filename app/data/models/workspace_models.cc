/*
 * Converts workspaces, members, invitations and journal events from messages to structs and from
 * structs to JSON. The four list replies share one path: models_of reads the items, copy_counters
 * takes the paging numbers, and list_json puts both under fixed keys. A member held as an empty
 * optional leaves no key in the JSON, while a plain one is written even when it is "", 0 or false.
 */
#include "app/data/models/workspace_models.h"

#include "app/data/mappers/proto_date.h"
#include "app/data/models/optional_text.h"
#include "quenlo/workspaces.pb.h"

namespace app {
namespace {

// Works on member names alone: the reply needs getters total, page, limit and total_pages, and the
// Dto members of the same names. The numbers are the server's, so total need not equal the count
// of items held here.
template <typename Dto, typename Reply>
void copy_counters(Dto& dto, const Reply& reply) {
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
}

// Each inner pair begins with a string, which makes nlohmann read the outer braces as an object
// and not as an array. For "members" with total 7, page 1, limit 2 and total_pages 4 the result is
// {"members": items, "total": 7, "page": 1, "limit": 2, "total_pages": 4}.
template <typename Dto>
WireJson list_json(const char* items_key, const WireJson& items, const Dto& dto) {
  return {{items_key, items},
          {"total", dto.total},
          {"page", dto.page},
          {"limit", dto.limit},
          {"total_pages", dto.total_pages}};
}

// Model cannot be deduced from the argument, so callers name it. Its static from_proto runs for
// each item in the reply's order, and no items give an empty vector.
template <typename Model, typename Repeated>
std::vector<Model> models_of(const Repeated& items) {
  std::vector<Model> out;
  out.reserve(static_cast<std::size_t>(items.size()));
  for (const auto& item : items) out.push_back(Model::from_proto(item));
  return out;
}

}  // namespace

WorkspaceDetailModel WorkspaceDetailModel::from_proto(const quenlo::WorkspaceDetail& d) {
  // An absent inner workspace reads as the default (empty) message.
  const quenlo::Workspace& w = d.workspace();
  WorkspaceDetailModel m;
  m.id = w.id();
  m.owner_id = w.owner_id();
  m.name = w.name();
  m.description = w.description();
  m.is_active = w.is_active();
  m.is_delete = w.is_delete();
  m.billing_blocked = w.billing_blocked();
  m.created_at = ts_to_date(w.created_at());
  m.updated_at = ts_to_date(w.updated_at());
  m.owner_email = d.owner_email();
  m.members_total = d.members_total();
  // Tested first because the getter answers an unset plan with a default message, which would then
  // become a present plan with default fields. The subscription follows the same rule.
  if (d.has_plan()) m.plan = BillingPlanModel::from_proto(d.plan());
  if (d.has_subscription()) m.subscription = BillingSubscriptionModel::from_proto(d.subscription());
  m.caller_acl = d.caller_acl();
  m.plan_change_locked = d.plan_change_locked();
  return m;
}

WireJson WorkspaceDetailModel::to_json() const {
  WireJson j = {{"id", id},
                {"owner_id", owner_id},
                {"name", name},
                {"description", description},
                {"is_active", is_active},
                {"is_delete", is_delete},
                {"billing_blocked", billing_blocked}};
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  j["owner_email"] = owner_email;
  j["members_total"] = members_total;
  if (plan) j["plan"] = plan->to_json();
  if (subscription) j["subscription"] = subscription->to_json();
  j["caller_acl"] = caller_acl;
  j["plan_change_locked"] = plan_change_locked;
  return j;
}

WorkspaceMemberModel WorkspaceMemberModel::from_proto(const quenlo::WorkspaceMember& p) {
  WorkspaceMemberModel m;
  m.user_id = p.user_id();
  m.email = p.email();
  m.name = p.name();
  m.acl = p.acl();
  m.joined_at = ts_to_date(p.joined_at());
  m.online = p.online();
  m.avatar_id = non_empty(p.avatar_id());
  return m;
}

WireJson WorkspaceMemberModel::to_json() const {
  WireJson j = {{"user_id", user_id}, {"email", email}, {"name", name}, {"acl", acl}};
  put_optional(j, "joined_at", joined_at);
  j["online"] = online;
  put_optional(j, "avatar_id", avatar_id);
  return j;
}

WorkspaceInviteModel WorkspaceInviteModel::from_proto(const quenlo::WorkspaceInvite& p) {
  WorkspaceInviteModel m;
  m.id = p.id();
  m.workspace_id = p.workspace_id();
  m.created_by = p.created_by();
  m.token = p.token();
  m.acl = p.acl();
  // Presence, not value, decides: an unset limit stays none and later leaves no key, while a set 0
  // is written as "max_uses": 0.
  if (p.has_max_uses()) m.max_uses = p.max_uses();
  // The protocol gives the use count no presence of its own: it is always a
  // count, 0 when the server sends none.
  m.used_count = p.used_count();
  m.is_active = p.is_active();
  m.expires_at = ts_to_date(p.expires_at());
  m.created_at = ts_to_date(p.created_at());
  return m;
}

WireJson WorkspaceInviteModel::to_json() const {
  WireJson j = {
      {"id", id}, {"workspace_id", workspace_id}, {"created_by", created_by}, {"token", token}, {"acl", acl}};
  put_optional(j, "max_uses", max_uses);
  // from_proto fills this even with 0, so the key is missing only for a model built in another
  // way.
  put_optional(j, "used_count", used_count);
  j["is_active"] = is_active;
  put_optional(j, "expires_at", expires_at);
  put_optional(j, "created_at", created_at);
  return j;
}

// Absence is told in two ways. The user's id, e-mail and name go by the message's presence flags,
// so a sent "" is kept and gets a key; reason goes by its text, so a sent "" and an unset one both
// become none and leave no key.
WorkspaceActivityEventModel WorkspaceActivityEventModel::from_proto(const quenlo::WorkspaceActivityEvent& p) {
  WorkspaceActivityEventModel m;
  m.id = p.id();
  m.workspace_id = p.workspace_id();
  if (p.has_user_id()) m.user_id = p.user_id();
  m.action = p.action();
  m.reason = non_empty(p.reason());
  m.created_at = ts_to_date(p.created_at());
  if (p.has_user_email()) m.user_email = p.user_email();
  if (p.has_user_name()) m.user_name = p.user_name();
  return m;
}

WireJson WorkspaceActivityEventModel::to_json() const {
  WireJson j = {{"id", id}, {"workspace_id", workspace_id}};
  put_optional(j, "user_id", user_id);
  j["action"] = action;
  put_optional(j, "reason", reason);
  put_optional(j, "created_at", created_at);
  put_optional(j, "user_email", user_email);
  put_optional(j, "user_name", user_name);
  return j;
}

ListWorkspacesDetailResponseDto ListWorkspacesDetailResponseDto::from_proto(
    const quenlo::ListWorkspacesDetailResponse& reply) {
  ListWorkspacesDetailResponseDto dto;
  dto.workspaces = models_of<WorkspaceDetailModel>(reply.workspaces());
  copy_counters(dto, reply);
  return dto;
}

WireJson ListWorkspacesDetailResponseDto::to_json() const {
  // Passing *this lets list_json read the counters straight from the members, so these must keep
  // the names it uses.
  return list_json("workspaces", json_of_models(workspaces), *this);
}

ListMembersResponseDto ListMembersResponseDto::from_proto(const quenlo::ListMembersResponse& reply) {
  ListMembersResponseDto dto;
  dto.members = models_of<WorkspaceMemberModel>(reply.members());
  copy_counters(dto, reply);
  return dto;
}

WireJson ListMembersResponseDto::to_json() const {
  return list_json("members", json_of_models(members), *this);
}

ListInvitesResponseDto ListInvitesResponseDto::from_proto(const quenlo::ListInvitesResponse& reply) {
  ListInvitesResponseDto dto;
  dto.invites = models_of<WorkspaceInviteModel>(reply.invites());
  copy_counters(dto, reply);
  return dto;
}

WireJson ListInvitesResponseDto::to_json() const {
  return list_json("invites", json_of_models(invites), *this);
}

ListActivityJournalResponseDto ListActivityJournalResponseDto::from_proto(
    const quenlo::ListActivityJournalResponse& reply) {
  ListActivityJournalResponseDto dto;
  dto.events = models_of<WorkspaceActivityEventModel>(reply.events());
  copy_counters(dto, reply);
  return dto;
}

WireJson ListActivityJournalResponseDto::to_json() const {
  return list_json("events", json_of_models(events), *this);
}

}  // namespace app
