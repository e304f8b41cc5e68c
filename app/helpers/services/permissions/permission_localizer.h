// Role labels: localized names and descriptions of role bits, from
// assets/perm/acl_perm.json (service-wide roles, validated strictly on load)
// and assets/perm/ws_perm.json (workspace roles, used as found). Both fall
// back to the server's role name; when that is missing too the service-wide
// labels fail (a role without any name is a defect to see) and the workspace
// labels show the bit number.
//
// File layout: {"<bit>": {"en": {"name": ..., "description": ...}, "ru": {...}}}.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/core/async/task.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {

// The service-wide role file breaks a rule of its layout.
class AclFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Neither the file nor the server names a service-wide role bit.
class AclLabelMissingError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

struct PermText {
  std::string name;
  std::string description;
};

// The language code of the interface, asked at each lookup so a language
// change needs no reload.
using LanguageCodeSource = std::function<std::string()>;

// What both localizers share: the decoded file and the lookup of one bit.
class PermissionTexts {
 public:
  // A text that is not a JSON object (or nothing) gives an empty table.
  static nlohmann::ordered_json decode(const std::optional<std::string>& text);
  // Texts of `bit` in `language` (lower-cased), else in "en"; nothing when
  // neither has a non-empty name or description.
  static std::optional<PermText> lookup(const nlohmann::ordered_json& definitions, int bit,
                                        std::string language);
  // Reads an asset file off the UI thread; nothing when it cannot be read.
  static Task<std::optional<std::string>> read(std::filesystem::path file);
};

class AclPermissionLocalizer {
 public:
  AclPermissionLocalizer(std::filesystem::path file, const SystemInfoService& roles,
                         LanguageCodeSource language);

  // Loads and validates the file unless already done. Throws AclFormatError;
  // the definitions read stay in use and the next call tries again.
  Task<void> ensure_loaded();
  // The same from the file's text (nothing = unreadable).
  void load_text(const std::optional<std::string>& text);
  bool loaded() const noexcept { return loaded_; }

  // Throws AclFormatError with the message of the first broken rule.
  static void validate(const nlohmann::ordered_json& definitions);

  std::string resolve_bit_name(int bit) const;
  std::string resolve_bit_description(int bit) const;
  std::string resolve_role_name(const AclRole& role) const;
  std::string resolve_role_description(const AclRole& role) const;

 private:
  std::optional<std::string> server_name(int bit) const;

  std::filesystem::path file_;
  const SystemInfoService& roles_;
  LanguageCodeSource language_;
  nlohmann::ordered_json definitions_ = nlohmann::ordered_json::object();
  bool loaded_ = false;
};

class WsPermissionLocalizer {
 public:
  WsPermissionLocalizer(std::filesystem::path file, const WsAclInfoService& roles,
                        LanguageCodeSource language);

  // Loads the file once; an unreadable or broken file counts as empty.
  Task<void> ensure_loaded();
  void load_text(const std::optional<std::string>& text);
  bool loaded() const noexcept { return loaded_; }

  std::string resolve_bit_name(int bit) const;
  std::string resolve_role_name(const AclRole& role) const;
  std::string resolve_role_description(const AclRole& role) const;

 private:
  std::filesystem::path file_;
  const WsAclInfoService& roles_;
  LanguageCodeSource language_;
  nlohmann::ordered_json definitions_ = nlohmann::ordered_json::object();
  bool loaded_ = false;
};

}  // namespace app
