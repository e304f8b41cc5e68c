/*
 * Turns a CallOptionsSpec into the deadline and metadata of one call. resolve() picks a builder by
 * kind, and the token is checked there, not when the spec is made.
 */
#include "app/data/api/call_options.h"

#include "app/data/errors/api_exception.h"

namespace app {

CallOptions default_call_options() {
  return {kDefaultCallDeadline, std::nullopt};
}

CallOptions auth_options(const std::string& token) {
  // Throwing here keeps a bare "Bearer " with no token from becoming metadata.
  if (token.empty()) throw ApiException::unauthorized();
  return {kDefaultCallDeadline, "Bearer " + token};
}

CallOptions auth_file_options(const std::string& token) {
  if (token.empty()) throw ApiException::unauthorized();
  return {kFileTransferDeadline, "Bearer " + token};
}

CallOptions mail_call_options() {
  return {kMailCallDeadline, std::nullopt};
}

CallOptions CallOptionsSpec::resolve() const {
  switch (kind_) {
    case Kind::kAuth:
      return auth_options(token_);
    case Kind::kAuthFile:
      return auth_file_options(token_);
    case Kind::kMail:
      return mail_call_options();
    case Kind::kExact:
      return exact_;
    // Leaves the switch for the shared return below, so every path yields options.
    case Kind::kDefault:
      break;
  }
  return default_call_options();
}

}  // namespace app
