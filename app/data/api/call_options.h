// Deadlines and "authorization" metadata of the calls. The options of a call
// are resolved only after its request has been logged, so a call made
// without a token leaves a request and an error entry and never reaches the
// network.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace app {

inline constexpr std::chrono::seconds kDefaultCallDeadline{20};
inline constexpr std::chrono::seconds kFileTransferDeadline{180};
inline constexpr std::chrono::seconds kMailCallDeadline{45};

struct CallOptions {
  std::chrono::milliseconds deadline{kDefaultCallDeadline};
  // The value of the "authorization" metadata entry, when sent.
  std::optional<std::string> authorization;
};

class CallOptionsSpec {
 public:
  // 20 s, no metadata: calls that need no session.
  static CallOptionsSpec none() { return {Kind::kDefault, {}}; }
  // 20 s and "authorization: Bearer <token>".
  static CallOptionsSpec auth(std::string token) { return {Kind::kAuth, std::move(token)}; }
  // 180 s and the same metadata: file transfers.
  static CallOptionsSpec auth_file(std::string token) { return {Kind::kAuthFile, std::move(token)}; }
  // 45 s, no metadata: the two calls that make the server send e-mail.
  static CallOptionsSpec mail() { return {Kind::kMail, {}}; }
  // Options given in full: for probes and tests that need another deadline.
  static CallOptionsSpec exact(CallOptions options) {
    CallOptionsSpec spec{Kind::kExact, {}};
    spec.exact_ = std::move(options);
    return spec;
  }

  // Throws ApiException (401, "auth.unauthorized") for an empty token.
  CallOptions resolve() const;

 private:
  enum class Kind { kDefault, kAuth, kAuthFile, kMail, kExact };
  CallOptionsSpec(Kind kind, std::string token) : kind_(kind), token_(std::move(token)) {}
  Kind kind_;
  std::string token_;
  CallOptions exact_;
};

CallOptions default_call_options();
CallOptions auth_options(const std::string& token);
CallOptions auth_file_options(const std::string& token);
CallOptions mail_call_options();

}  // namespace app
