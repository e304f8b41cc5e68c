/*
 * Reads account messages into plain structs and writes those structs as JSON. A single reply and a
 * row of a list page both go through UserModel::from_proto_user, so an account reads the same from
 * either, and the page's to_json likewise builds its rows with UserModel::to_json.
 */
#include "app/data/models/user_model.h"

#include "app/data/mappers/proto_date.h"
#include "app/data/models/optional_text.h"
#include "quenlo/common.pb.h"
#include "quenlo/root.pb.h"

namespace app {

UserModel UserModel::from_proto(const quenlo::UserResponse& reply) {
  return from_proto_user(reply.user());
}

UserModel UserModel::from_proto_user(const quenlo::User& u) {
  UserModel m;
  m.id = u.id();
  m.email = u.email();
  m.name = u.name();
  m.acl = u.acl();
  m.blocked = u.blocked();
  m.vemail = u.vemail();
  // No has_ test comes first: for an unset field protobuf hands back a default Timestamp, and
  // ts_to_date decides what that becomes.
  m.vemail_at = ts_to_date(u.vemail_at());
  m.created_at = ts_to_date(u.created_at());
  m.updated_at = ts_to_date(u.updated_at());
  m.blocked_at = ts_to_date(u.blocked_at());
  m.last_login_at = ts_to_date(u.last_login_at());
  m.avatar_id = non_empty(u.avatar_id());
  m.has_password = u.has_password();
  m.deleted_at = ts_to_date(u.deleted_at());
  m.deletion_kind = non_empty(u.deletion_kind());
  m.deleted_by = non_empty(u.deleted_by());
  return m;
}

WireJson UserModel::to_json() const {
  WireJson j = {{"id", id},   {"email", email},     {"name", name},
                {"acl", acl}, {"blocked", blocked}, {"vemail", vemail}};
  // WireJson keeps insertion order, so the order of these statements is the order of the keys in
  // the output.
  put_optional(j, "vemail_at", vemail_at);
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  put_optional(j, "blocked_at", blocked_at);
  put_optional(j, "last_login_at", last_login_at);
  put_optional(j, "avatar_id", avatar_id);
  j["has_password"] = has_password;
  put_optional(j, "deleted_at", deleted_at);
  put_optional(j, "deletion_kind", deletion_kind);
  put_optional(j, "deleted_by", deleted_by);
  return j;
}

UsersListPaginatedDto UsersListPaginatedDto::from_proto(const quenlo::UsersListResponse& reply) {
  UsersListPaginatedDto dto;
  dto.users.reserve(static_cast<std::size_t>(reply.users_size()));
  for (const auto& user : reply.users()) dto.users.push_back(UserModel::from_proto_user(user));
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total = reply.total();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson UsersListPaginatedDto::to_json() const {
  // Starts as an array, not as the default null, so a page without users still writes "users": [].
  WireJson users_json = WireJson::array();
  for (const auto& user : users) users_json.push_back(user.to_json());
  return {{"users", std::move(users_json)},
          {"page", page},
          {"limit", limit},
          {"total", total},
          {"total_pages", total_pages}};
}

}  // namespace app
