/*
 * Turns role bits into labels in the interface language. Both localizers read their file through
 * PermissionTexts, keep the decoded JSON in definitions_, and look a bit up there before turning
 * to the server's role name. Loading has to come first, because until then definitions_ is an
 * empty object and lookups find nothing in it. The service-wide variant checks the file's layout
 * and throws when no label is left; the workspace variant accepts what it finds and ends with the
 * bit number.
 */
#include "app/helpers/services/permissions/permission_localizer.h"

#include <glib.h>

#include <charconv>
#include <functional>

#include "app/helpers/services/io/atomic_file.h"
#include "app/helpers/services/io/background_io.h"
#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// An absent member is empty, a text is itself, anything else its JSON form.
std::string member_text(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// from_chars rejects a leading plus sign, so one is removed first. The whole key must be consumed:
// "+4" and "16" pass, while "4x", an empty key and a number too large for long long do not.
bool parses_as_integer(const std::string& key) {
  std::string_view text = key;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// White space alone counts as empty, and a member that is not a string fails too.
bool non_empty_text(const Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() && !trim_ascii(it->get<std::string>()).empty();
}

// Several roles may carry the same bit; the first one with a non-blank name wins, and blank ones
// are passed over.
std::optional<std::string> first_role_name(const AclRoleTable& table, int bit) {
  for (const auto& role : table) {
    if (role.bit != bit) continue;
    std::string name = trim_ascii(role.name);
    if (!name.empty()) return name;
  }
  return std::nullopt;
}

// Makes an empty label look like a missing one, so the resolvers can test both with a single `if`.
std::optional<std::string> non_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

Json PermissionTexts::decode(const std::optional<std::string>& text) {
  if (!text) return Json::object();
  // With exceptions off, broken JSON yields a discarded value, which is not an object and so ends
  // as the empty table below.
  Json doc = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  return doc.is_object() ? doc : Json::object();
}

std::optional<PermText> PermissionTexts::lookup(const Json& definitions, int bit, std::string language) {
  auto entry = definitions.find(std::to_string(bit));
  if (entry == definitions.end() || !entry->is_object()) return std::nullopt;
  // Tries the requested language, then English: "RU" looks for "ru" and then "en". An entry or
  // language block of the wrong type is skipped, so definitions that failed validation can still
  // be queried.
  for (const std::string& code : {ascii_lower(language), std::string("en")}) {
    auto texts = entry->find(code);
    if (texts == entry->end() || !texts->is_object()) continue;
    PermText out{member_text(*texts, "name"), member_text(*texts, "description")};
    // One filled member is enough to stop the search. If "ru" has a description but no name, the
    // empty name is returned as it is and the caller moves on to the server's name, not to the
    // English one.
    if (!out.name.empty() || !out.description.empty()) return out;
  }
  return std::nullopt;
}

Task<std::optional<std::string>> PermissionTexts::read(std::filesystem::path file) {
  // The job owns a copy of the path and touches nothing else of the caller. A read error becomes
  // "nothing" inside it, so it does not travel through the task as an exception.
  std::function<std::optional<std::string>()> job = [file]() -> std::optional<std::string> {
    try {
      return read_file(file);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  co_return co_await run_blocking<std::optional<std::string>>(std::move(job));
}

// Holds the role service by reference, so that service must outlive the localizer. The file is not
// read until ensure_loaded.
AclPermissionLocalizer::AclPermissionLocalizer(std::filesystem::path file, const SystemInfoService& roles,
                                               LanguageCodeSource language)
    : file_(std::move(file)), roles_(roles), language_(std::move(language)) {}

Task<void> AclPermissionLocalizer::ensure_loaded() {
  if (loaded_) co_return;
  std::optional<std::string> text = co_await PermissionTexts::read(file_);
  load_text(text);
}

void AclPermissionLocalizer::load_text(const std::optional<std::string>& text) {
  definitions_ = PermissionTexts::decode(text);
  // May throw, which leaves loaded_ false.
  validate(definitions_);
  loaded_ = true;
}

// An unreadable file or one that is not a JSON object has been decoded to an empty object, so it
// is reported here as empty. Both "en" and "ru" are required for each bit; other languages are not
// checked.
void AclPermissionLocalizer::validate(const Json& definitions) {
  if (!definitions.is_object() || definitions.empty()) throw AclFormatError("acl_perm.json is empty");
  for (const auto& [key, value] : definitions.items()) {
    if (!parses_as_integer(key)) throw AclFormatError("ACL key must be numeric bit value: " + key);
    if (!value.is_object()) throw AclFormatError("ACL bit " + key + " must be an object");
    for (const char* code : {"en", "ru"}) {
      const std::string quoted = std::string("\"") + code + "\"";
      auto texts = value.find(code);
      if (texts == value.end() || !texts->is_object()) {
        throw AclFormatError("ACL bit " + key + " must contain " + quoted + " object");
      }
      for (const char* member : {"name", "description"}) {
        if (!non_empty_text(*texts, member)) {
          throw AclFormatError("ACL bit " + key + " locale " + quoted + " must contain non-empty \"" +
                               member + "\"");
        }
      }
    }
  }
}

std::optional<std::string> AclPermissionLocalizer::server_name(int bit) const {
  return first_role_name(roles_.acl_list(), bit);
}

// The order is the file in the current language or English, then the server's role list, then an
// exception. Without a language source English is used.
std::string AclPermissionLocalizer::resolve_bit_name(int bit) const {
  if (auto text = PermissionTexts::lookup(definitions_, bit, language_ ? language_() : "en")) {
    if (auto name = non_empty(text->name)) return *name;
  }
  if (auto name = server_name(bit)) return *name;
  throw AclLabelMissingError("ACL localization is missing for bit " + std::to_string(bit));
}

// The server list is asked for a name, not a description, so a role without a localized
// description shows its name instead.
std::string AclPermissionLocalizer::resolve_bit_description(int bit) const {
  if (auto text = PermissionTexts::lookup(definitions_, bit, language_ ? language_() : "en")) {
    if (auto description = non_empty(text->description)) return *description;
  }
  if (auto name = server_name(bit)) return *name;
  throw AclLabelMissingError("ACL description is missing for bit " + std::to_string(bit));
}

// The fallback is the name carried by the given role itself; the server's list is not searched as
// it is for a bare bit.
std::string AclPermissionLocalizer::resolve_role_name(const AclRole& role) const {
  if (auto text =
          PermissionTexts::lookup(definitions_, role_bit_number(role.bit), language_ ? language_() : "en")) {
    if (auto name = non_empty(text->name)) return *name;
  }
  if (auto name = non_empty(trim_ascii(role.name))) return *name;
  throw AclLabelMissingError("ACL localization is missing for bit " + std::to_string(role.bit));
}

std::string AclPermissionLocalizer::resolve_role_description(const AclRole& role) const {
  if (auto text =
          PermissionTexts::lookup(definitions_, role_bit_number(role.bit), language_ ? language_() : "en")) {
    if (auto description = non_empty(text->description)) return *description;
  }
  if (auto name = non_empty(trim_ascii(role.name))) return *name;
  throw AclLabelMissingError("ACL description is missing for bit " + std::to_string(role.bit));
}

// The workspace role service is also kept by reference and must outlive this object.
WsPermissionLocalizer::WsPermissionLocalizer(std::filesystem::path file, const WsAclInfoService& roles,
                                             LanguageCodeSource language)
    : file_(std::move(file)), roles_(roles), language_(std::move(language)) {}

Task<void> WsPermissionLocalizer::ensure_loaded() {
  if (loaded_) co_return;
  std::optional<std::string> text = co_await PermissionTexts::read(file_);
  load_text(text);
}

// Nothing is validated, so a file that could not be read still counts as loaded, and ensure_loaded
// will not read it again.
void WsPermissionLocalizer::load_text(const std::optional<std::string>& text) {
  definitions_ = PermissionTexts::decode(text);
  loaded_ = true;
}

std::string WsPermissionLocalizer::resolve_bit_name(int bit) const {
  if (auto text = PermissionTexts::lookup(definitions_, bit, language_ ? language_() : "en")) {
    if (auto name = non_empty(text->name)) return *name;
  }
  if (auto name = first_role_name(roles_.acl_ws_list(), bit)) return *name;
  // The last resort is the number itself, for example "8", so a missing label does not raise an
  // error here.
  return std::to_string(bit);
}

std::string WsPermissionLocalizer::resolve_role_name(const AclRole& role) const {
  if (auto text =
          PermissionTexts::lookup(definitions_, role_bit_number(role.bit), language_ ? language_() : "en")) {
    if (auto name = non_empty(text->name)) return *name;
  }
  if (auto name = non_empty(trim_ascii(role.name))) return *name;
  return std::to_string(role.bit);
}

// Falls from the description to the role's own name and then to its number.
std::string WsPermissionLocalizer::resolve_role_description(const AclRole& role) const {
  if (auto text =
          PermissionTexts::lookup(definitions_, role_bit_number(role.bit), language_ ? language_() : "en")) {
    if (auto description = non_empty(text->description)) return *description;
  }
  if (auto name = non_empty(trim_ascii(role.name))) return *name;
  return std::to_string(role.bit);
}

}  // namespace app
