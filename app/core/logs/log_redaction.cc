/*
 * Turns a log payload into entry text, masking secrets by key and by pattern and replacing bulk
 * data by its size. to_text drives the work: a structured value goes through mask_sensitive, which
 * walks it and decides by key, while free text goes through redact_text, which looks for patterns.
 * Text that holds a JSON object or array is parsed first, so the key rules reach it too. The
 * compiled patterns are shared state, built on first use and then just read.
 */
#include "app/core/logs/log_redaction.h"

#include <glib.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>

namespace app {
namespace {

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

bool contains_any(std::string_view haystack, std::initializer_list<std::string_view> needles) {
  return std::any_of(needles.begin(), needles.end(),
                     [&](std::string_view n) { return haystack.find(n) != std::string_view::npos; });
}

// Word characters as a regular-expression "\b" sees them; any non-ASCII byte
// belongs to a letter.
bool is_word_byte(unsigned char c) {
  return c >= 0x80 || g_ascii_isalnum(c) || c == '_';
}

// Patterns are compiled once and only read afterwards; each use gets its own
// matcher, so they are safe from any thread.
std::unique_ptr<icu::RegexPattern> compile(const char* pattern, uint32_t flags) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parse_error;
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), flags, parse_error, status));
  if (U_FAILURE(status)) compiled.reset();
  return compiled;
}

const icu::RegexPattern* jwt_like() {
  static const auto pattern = compile(R"(eyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,})", 0);
  return pattern.get();
}

const icu::RegexPattern* bearer_in_text() {
  // Group 1 holds the scheme word and its white space, so the replacement can put them back with
  // $1. At least 8 characters must follow, so prose such as "bearer of news" is left alone.
  static const auto pattern = compile(R"((Bearer\s+)([A-Za-z0-9._\-+/=]{8,}))", UREGEX_CASE_INSENSITIVE);
  return pattern.get();
}

const icu::RegexPattern* password_assignment() {
  // The two raw strings join into one pattern. Group 1 is the name with its separator; the value
  // is a quoted string, escapes included, or a bare run up to white space, a comma or a closing
  // bracket. So password="a b", x becomes password=********, x.
  static const auto pattern = compile(R"(((?:["']?[A-Za-z0-9_-]*passw(?:or)?d[A-Za-z0-9_-]*["']?)\s*[:=]\s*))"
                                      R"((?:"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'|[^\s,}\]]+))",
                                      UREGEX_CASE_INSENSITIVE);
  return pattern.get();
}

// OAuth state, one-time codes, pending sign-in ids and tokens travel as query
// parameters of the provider and redirect addresses.
const icu::RegexPattern* secret_query_parameter() {
  // The name must directly follow ?, &, # or ; so "?zipcode=" does not match. The value ends at
  // the next &, #, quote, angle bracket or white space: ?state=abc&x=1 becomes
  // ?state=##########&x=1.
  static const auto pattern =
      compile(R"(([?&#;](?:state|code|pending_?id|[a-z_]*token)=)[^&#\s"'<>]+)", UREGEX_CASE_INSENSITIVE);
  return pattern.get();
}

void replace_all(const icu::RegexPattern* pattern, icu::UnicodeString& text, const char* replacement) {
  if (!pattern) return;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  if (U_FAILURE(status)) return;
  icu::UnicodeString out = matcher->replaceAll(icu::UnicodeString::fromUTF8(replacement), status);
  if (U_SUCCESS(status)) text = std::move(out);
}

bool is_integer_list(const LogValue& value) {
  return value.is_array() && !value.empty() &&
         std::all_of(value.begin(), value.end(), [](const LogValue& v) { return v.is_number_integer(); });
}

std::string render_json(const LogValue& value) {
  // The replace handler puts U+FFFD where a string holds invalid UTF-8; the default handler would
  // throw.
  return value.dump(2, ' ', false, LogValue::error_handler_t::replace);
}

}  // namespace

std::size_t LogRedaction::char_count(std::string_view text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes of é count
  // as one character.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string LogRedaction::binary_summary(std::size_t length) {
  return "<bytes: " + std::to_string(length) + ">";
}

bool LogRedaction::is_sensitive_key(std::string_view key) {
  const std::string k = ascii_lower(key);
  return contains_any(k, {"password", "passwd", "secret", "token_value", "authorization", "cookie", "apikey",
                          "api_key", "api-key", "privatekey", "private_key", "private-key"});
}

bool LogRedaction::is_token_key(std::string_view key) {
  const std::string k = ascii_lower(key);
  // Beyond the usual names, any key that names a token: token pairs, id,
  // device and invitation tokens are all secrets, whatever they are called.
  if (contains_any(k, {"accesstoken", "refreshtoken", "access_token", "refresh_token", "bearer", "sessionid",
                       "x-api-key", "token"})) {
    return true;
  }
  // Here jwt has to stand as a word of its own: "x-jwt" matches, while "jwt_id" does not because
  // the underscore is a word byte. The search goes on after a failed hit, so a later one in the
  // same key is still found.
  for (auto at = k.find("jwt"); at != std::string::npos; at = k.find("jwt", at + 1)) {
    const bool left = at == 0 || !is_word_byte(static_cast<unsigned char>(k[at - 1]));
    const bool right = at + 3 == k.size() || !is_word_byte(static_cast<unsigned char>(k[at + 3]));
    if (left && right) return true;
  }
  return false;
}

bool LogRedaction::is_binary_key(std::string_view key) {
  static constexpr std::array<std::string_view, 7> kKeys = {"data", "file",   "bytes", "content",
                                                            "body", "source", "result"};
  const std::string k = ascii_lower(key);
  // The whole key has to match: "file" is a binary key, "file_name" is not.
  return std::find(kKeys.begin(), kKeys.end(), k) != kKeys.end();
}

bool LogRedaction::is_token_name(std::string_view key) {
  static constexpr std::array<std::string_view, 6> kNames = {"code",         "token",     "invitetoken",
                                                             "invite_token", "pendingid", "pending_id"};
  const std::string k = ascii_lower(key);
  return std::find(kNames.begin(), kNames.end(), k) != kNames.end();
}

std::string LogRedaction::redact_text(std::string_view text) {
  // Declared outside the if block because text may end up viewing it for the rest of the function.
  std::string valid;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    valid = fixed;
    g_free(fixed);
    text = valid;
  }
  const std::string lower = ascii_lower(text);
  const bool jwt = text.find("eyJ") != std::string_view::npos;
  const bool bearer = lower.find("bearer") != std::string::npos;
  const bool password = contains_any(lower, {"passwd", "password"});
  const bool query = lower.find('=') != std::string::npos &&
                     contains_any(lower, {"state=", "code=", "token=", "pendingid=", "pending_id="});
  // The cheap substring tests spare ordinary text the conversion to UTF-16 and the regular
  // expressions. When a pattern is widened, its test here must accept the new matches too, or the
  // pattern will not run on them.
  if (!jwt && !bearer && !password && !query) return std::string(text);

  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  // A JWT after "Bearer" is already masked by this step; the next pattern then finds no match
  // there, since # is not among its value characters.
  if (jwt) replace_all(jwt_like(), u, "##########");
  if (bearer) replace_all(bearer_in_text(), u, "$1##########");
  if (password) replace_all(password_assignment(), u, "$1********");
  if (query) replace_all(secret_query_parameter(), u, "$1##########");
  std::string out;
  u.toUTF8String(out);
  return out;
}

LogValue LogRedaction::summarize_binary_value(const LogValue& value) {
  if (value.is_null()) return value;
  if (value.is_binary()) return binary_summary(value.get_binary().size());
  if (value.is_array()) return binary_summary(value.size());
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    const std::size_t n = char_count(s);
    if (n >= kMaxBinaryTextChars) return "<base64-or-text: " + std::to_string(n) + " chars>";
  }
  return value;
}

LogValue LogRedaction::sanitize_top_level(const LogValue& value) {
  if (value.is_binary()) return binary_summary(value.get_binary().size());
  if (is_integer_list(value)) return binary_summary(value.size());
  return value;
}

LogValue LogRedaction::mask_sensitive(const LogValue& value, std::optional<std::string_view> key) {
  // The key decides before the type: a list under "data" becomes its size whatever it holds. An
  // object there is not byte data, so it is walked without a key and its own keys decide.
  if (key && is_binary_key(*key)) {
    if (value.is_object()) return mask_sensitive(value, std::nullopt);
    return summarize_binary_value(value);
  }
  if (value.is_object()) {
    LogValue out = LogValue::object();
    for (const auto& [k, v] : value.items()) {
      if (v.is_string()) {
        // The sensitive test comes first, so a key that fits both, such as "secret_token", gets
        // the asterisk mask.
        if (is_sensitive_key(k)) {
          out[k] = kSecretMask;
          continue;
        }
        if (is_token_key(k) || is_token_name(k)) {
          out[k] = kTokenMask;
          continue;
        }
      }
      out[k] = mask_sensitive(v, std::string_view(k));
    }
    return out;
  }
  // A list of integers counts as bytes under any key: {"ids":[4,5]} logs its list as "<bytes: 2>".
  if (value.is_binary() || is_integer_list(value)) return summarize_binary_value(value);
  if (value.is_array()) {
    LogValue out = LogValue::array();
    for (const auto& item : value) out.push_back(mask_sensitive(item, std::nullopt));
    return out;
  }
  if (value.is_string()) return redact_text(value.get_ref<const std::string&>());
  return value;
}

std::string LogRedaction::to_text(const LogValue& value) {
  if (value.is_null()) return "";
  const LogValue sanitized = sanitize_top_level(value);
  if (!sanitized.is_string()) {
    const LogValue masked = mask_sensitive(sanitized);
    try {
      return render_json(masked);
    } catch (const std::exception&) {
      return redact_text(masked.is_string() ? masked.get<std::string>() : std::string());
    }
  }
  const auto& text = sanitized.get_ref<const std::string&>();
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) {
    // Parsing without exceptions gives a discarded value for text that merely looks like JSON,
    // such as "[info] started", which then goes on as free text. The first-character test limits
    // decoding to objects and arrays, so the recursive call does not parse again.
    LogValue decoded = LogValue::parse(text, nullptr, false);
    if (!decoded.is_discarded()) return to_text(decoded);
  }
  std::string redacted = redact_text(text);
  // The length is measured after redaction: 4095 characters are kept, 4096 become "<text: 4096
  // chars>".
  const std::size_t n = char_count(redacted);
  if (n < kMaxTextChars) return redacted;
  return "<text: " + std::to_string(n) + " chars>";
}

std::string LogRedaction::to_text_of_object(std::string_view plain_text) {
  return LogValue(std::string(plain_text)).dump(-1, ' ', false, LogValue::error_handler_t::replace);
}

}  // namespace app
