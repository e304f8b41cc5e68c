/*
 * Copies account models into entities, and token pairs back again for storage or sending on the
 * wire side. User is filled member by member, with three optional texts passed through non_empty;
 * the small types are filled by position in braces, so their order here must follow the entity's
 * declaration.
 */
#include "app/data/mappers/account_mappers.h"

namespace app {
namespace {

// Folds "" into none, so readers of the entity have one absent case to test instead of two.
std::optional<std::string> non_empty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

}  // namespace

User to_domain(const UserModel& m) {
  User u;
  u.id = m.id;
  u.email = m.email;
  u.name = m.name;
  u.acl = m.acl;
  u.blocked = m.blocked;
  u.vemail = m.vemail;
  u.vemail_at = m.vemail_at;
  u.created_at = m.created_at;
  u.updated_at = m.updated_at;
  u.blocked_at = m.blocked_at;
  u.last_login_at = m.last_login_at;
  u.avatar_id = non_empty(m.avatar_id);
  u.has_password = m.has_password;
  u.deleted_at = m.deleted_at;
  u.deletion_kind = non_empty(m.deletion_kind);
  u.deleted_by = non_empty(m.deleted_by);
  return u;
}

// Access token first, then refresh token, as in to_model below; the two mappers must keep the same
// order for a pair to survive the round trip.
TokenPair to_domain(const TokenPairModel& m) {
  return {m.access_token, m.refresh_token};
}

TokenPairModel to_model(const TokenPair& p) {
  return {p.access_token, p.refresh_token};
}

UserAvatar to_domain(const AvatarModel& m) {
  return {m.id};
}

HealthStatus to_domain(const HealthResponseModel& m) {
  return {m.version};
}

AclRole to_domain(const AclRoleModel& m) {
  return {m.name, m.bit};
}

OAuthStartResult to_domain(const OAuthStartModel& m) {
  return {m.authorize_url, m.state};
}

// Values are passed on as they came: nothing here checks that needs_legal agrees with the pending
// id or the tokens.
OAuthCompleteResult to_domain(const OAuthCompleteModel& m) {
  return {m.needs_legal, m.pending_id, m.access_token, m.refresh_token};
}

}  // namespace app
