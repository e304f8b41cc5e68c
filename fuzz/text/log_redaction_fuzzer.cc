// The log redaction: a value under a secret key never survives masking, a
// token after "Bearer" never survives in free text, and every payload,
// whatever its bytes, becomes an entry body. The input is a key, a secret
// and a free text, separated by NUL bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/logs/log_redaction.h"
#include "fuzz/fuzz_check.h"

namespace {

void collect_texts(const app::LogValue& value, std::vector<std::string>& out) {
  if (value.is_string()) out.push_back(value.get<std::string>());
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      out.push_back(key);
      collect_texts(member, out);
    }
  }
  if (value.is_array()) {
    for (const auto& element : value) collect_texts(element, out);
  }
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool bearer_token_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("._-+/=").find(c) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto first = input.find('\0');
  if (first == std::string_view::npos) return 0;
  const auto second = input.find('\0', first + 1);
  if (second == std::string_view::npos) return 0;
  const std::string key(input.substr(0, first));
  const std::string secret(input.substr(first + 1, second - first - 1));
  const std::string text(input.substr(second + 1));

  // Any payload: free text, a parsed JSON body, the secret under the key.
  app::LogValue payload = app::LogValue::object();
  payload[key] = secret;
  payload["text"] = text;
  payload["list"] = app::LogValue::array({secret, app::LogValue::object({{key, secret}})});
  const auto parsed = app::LogValue::parse(text, nullptr, false);
  if (!parsed.is_discarded()) payload["body"] = parsed;
  const app::LogValue masked = app::LogRedaction::mask_sensitive(payload);
  (void)app::LogRedaction::to_text(masked);
  (void)app::LogRedaction::to_text(app::LogRedaction::sanitize_top_level(payload));
  (void)app::LogRedaction::to_text_of_object(text);

  if (app::LogRedaction::is_sensitive_key(key) && secret.size() >= 4 && !contains(key, secret) &&
      !contains(app::LogRedaction::kSecretMask, secret) && !contains(app::LogRedaction::kTokenMask, secret)) {
    const auto nested = app::LogRedaction::mask_sensitive(app::LogValue::object({{key, secret}}));
    std::vector<std::string> texts;
    collect_texts(nested, texts);
    for (const auto& t : texts) FUZZ_CHECK(!contains(t, secret));
  }

  // A bearer token in free text is masked wherever it stands.
  if (secret.size() >= 8 && std::all_of(secret.begin(), secret.end(), bearer_token_char) &&
      !contains(text, secret)) {
    const std::string redacted = app::LogRedaction::redact_text(text + " Bearer " + secret + " " + text);
    FUZZ_CHECK(!contains(redacted, secret));
  }
  return 0;
}
