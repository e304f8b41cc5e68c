/*
 * Finds a role's bit number by name in the table its service holds at the moment of the call. Both
 * names pass through normalised(), the bit found passes through role_bit_number(), and a default
 * stands in only when no name matches. Nothing is cached, so a replaced table counts from the next
 * call.
 */
#include "app/utils/acl/acl_role_bits.h"

#include <glib.h>

#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

std::string normalised(std::string_view text) {
  const std::string trimmed = trim_ascii(text);
  // Role names are ASCII words; a UTF-8 aware case fold keeps any other name
  // comparable without surprises.
  char* folded = g_utf8_strdown(trimmed.data(), static_cast<gssize>(trimmed.size()));
  std::string out = folded ? folded : "";
  // The folded text is GLib's own allocation, so it is released here once copied into out.
  g_free(folded);
  return out;
}

}  // namespace

int role_bit_number(std::int64_t bit) {
  return bit >= 0 && bit <= 63 ? static_cast<int>(bit) : -1;
}

std::optional<int> resolve_bit_by_name(const AclRoleTable& table, std::string_view name) {
  const std::string wanted = normalised(name);
  for (const auto& role : table) {
    // The first match ends the search even when its bit is out of range: "admin" with bit 64 gives
    // -1, not nullopt, so value_or keeps -1 and the default is not used.
    if (normalised(role.name) == wanted) return role_bit_number(role.bit);
  }
  return std::nullopt;
}

int AclRoleBits::root() const {
  return resolve_bit_by_name(info_.acl_list(), "root").value_or(kDefaultRoot);
}
int AclRoleBits::admin() const {
  return resolve_bit_by_name(info_.acl_list(), "admin").value_or(kDefaultAdmin);
}
int AclRoleBits::user() const {
  return resolve_bit_by_name(info_.acl_list(), "user").value_or(kDefaultUser);
}
std::vector<int> AclRoleBits::privileged() const {
  return {root(), admin()};
}

int WsAclRoleBits::owner() const {
  return resolve_bit_by_name(info_.acl_ws_list(), "owner").value_or(kDefaultOwner);
}
int WsAclRoleBits::assistant() const {
  return resolve_bit_by_name(info_.acl_ws_list(), "assistant").value_or(kDefaultAssistant);
}
int WsAclRoleBits::manager() const {
  return resolve_bit_by_name(info_.acl_ws_list(), "manager").value_or(kDefaultManager);
}
std::vector<int> WsAclRoleBits::manager_or_above() const {
  return {owner(), assistant(), manager()};
}

}  // namespace app
