// Which bit stands for which role is the server's decision: it sends role
// tables (name and bit). These holders keep the current tables and look a
// role's bit up by name at the moment of the call, falling back to fixed
// default bits when the table lacks the name. Holders of a result (guards,
// menus) should ask at the time of use, not cache it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One role of a server role table: its name and its bit number as the
// server sends it. The domain's role tables use this same type.
struct AclRole {
  std::string name;
  std::int64_t bit = 0;

  friend bool operator==(const AclRole&, const AclRole&) = default;
};

// A role's bit as a bit number: values outside 0..63 become -1, which no
// role set holds (a plain narrowing could turn 2^32 + 1 into bit 1).
int role_bit_number(std::int64_t bit);

using AclRoleTable = std::vector<AclRole>;

// The bit of the first role whose trimmed, lower-cased name equals the
// trimmed, lower-cased wanted name.
std::optional<int> resolve_bit_by_name(const AclRoleTable& table, std::string_view name);

// The service-wide role table (sent with the system information).
class SystemInfoService {
 public:
  const AclRoleTable& acl_list() const noexcept { return acl_list_; }
  void set_acl_list(AclRoleTable roles) { acl_list_ = std::move(roles); }
  bool has_acl_info() const noexcept { return !acl_list_.empty(); }

 private:
  AclRoleTable acl_list_;
};

// The role table of the workspace entered; emptied when it is left.
class WsAclInfoService {
 public:
  const AclRoleTable& acl_ws_list() const noexcept { return acl_ws_list_; }
  void set_acl_ws_list(AclRoleTable roles) { acl_ws_list_ = std::move(roles); }

 private:
  AclRoleTable acl_ws_list_;
};

class AclRoleBits {
 public:
  static constexpr int kDefaultRoot = 1;
  static constexpr int kDefaultAdmin = 2;
  static constexpr int kDefaultUser = 3;

  explicit AclRoleBits(const SystemInfoService& info) : info_(info) {}

  int root() const;
  int admin() const;
  int user() const;
  // Root or admin: [root, admin].
  std::vector<int> privileged() const;

 private:
  const SystemInfoService& info_;
};

class WsAclRoleBits {
 public:
  static constexpr int kDefaultOwner = 3;
  static constexpr int kDefaultAssistant = 2;
  static constexpr int kDefaultManager = 1;

  explicit WsAclRoleBits(const WsAclInfoService& info) : info_(info) {}

  int owner() const;
  int assistant() const;
  int manager() const;
  // [owner, assistant, manager].
  std::vector<int> manager_or_above() const;

 private:
  const WsAclInfoService& info_;
};

}  // namespace app
