// Application error codes the client acts on itself, and the recognition of
// an authentication failure from the bare text of a batch error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct AppErrorCodes {
  AppErrorCodes() = delete;

  // Expired or invalid sign-in: refresh the account token.
  static bool is_refreshable_auth_code(int code) {
    return code == 20000 || code == 20002 || code == 20003 || code == 20004;
  }
  // The workspace context is missing or invalid: reconnect.
  static bool is_workspace_context_code(int code) { return code == 21024 || code == 21028; }
  // A legal consent is required: open the legal gate.
  static bool is_legal_code(int code) { return code == 70000 || code == 70001; }

  // True for one of the fixed phrases (after trimming, any case) or a text
  // whose part before the first ":" is a refreshable code.
  static bool looks_like_refreshable_auth_text(std::string_view text);
  // The first text, in order, that looks_like_refreshable_auth_text accepts.
  static std::optional<std::string> first_refreshable_auth_text(const std::vector<std::string>& texts);
};

// A decimal integer with an optional sign, surrounding white space allowed;
// none for anything else.
std::optional<long long> parse_decimal(std::string_view text);

// White space trimmed from both ends (ASCII white space).
std::string_view trim_space(std::string_view text);

}  // namespace app
