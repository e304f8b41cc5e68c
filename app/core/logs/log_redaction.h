// What may reach a support log file. Every entry body passes through here:
// secrets are masked by key and by pattern, byte data becomes its size and
// very long free text becomes its length.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// A JSON-like payload: maps keep their insertion order; a byte array is a
// JSON binary value.
using LogValue = nlohmann::ordered_json;

class LogRedaction {
 public:
  LogRedaction() = delete;

  static constexpr std::string_view kSecretMask = "********";
  static constexpr std::string_view kTokenMask = "##########";
  // Free text this long (in characters) or longer is written as its length.
  static constexpr std::size_t kMaxTextChars = 4096;
  // Text under a binary key this long or longer is written as its length.
  static constexpr std::size_t kMaxBinaryTextChars = 256;

  // The entry body for any payload. A null value gives "".
  static std::string to_text(const LogValue& value);
  // The entry body for an object that is neither map, list nor text (an
  // exception, say): its plain text form as one JSON string, unredacted.
  static std::string to_text_of_object(std::string_view plain_text);

  // A copy with secrets masked and byte values summarised.
  static LogValue mask_sensitive(const LogValue& value, std::optional<std::string_view> key = std::nullopt);
  // Masks JWT-like and Bearer tokens, password assignments and secret query
  // parameters inside free text.
  static std::string redact_text(std::string_view text);
  static LogValue summarize_binary_value(const LogValue& value);
  // "<bytes: N>".
  static std::string binary_summary(std::size_t length);
  // A byte array or a list of integers becomes binary_summary of its length.
  static LogValue sanitize_top_level(const LogValue& value);

  // The key tests, each ignoring case. Token keys include every key that
  // contains "token".
  static bool is_sensitive_key(std::string_view key);
  static bool is_token_key(std::string_view key);
  static bool is_binary_key(std::string_view key);
  // Whole keys whose text is a one-time code, token or pending sign-in id.
  static bool is_token_name(std::string_view key);

  // Number of characters (code points) of UTF-8 text.
  static std::size_t char_count(std::string_view text);
};

}  // namespace app
