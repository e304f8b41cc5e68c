// How RefreshingApiClient reads a failed call: which token renewal, if any,
// it calls for, and whether it asks for the legal gate.
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace app {

struct FailureCheck {
  // An ApiException, or a gRPC failure raised inside the client (the batch
  // check); anything else is passed on untouched.
  bool known = false;
  std::optional<int> code;
  // 70000 or 70001.
  std::optional<int> legal_code;
  // A refreshable authentication failure that the server reported: a
  // refreshable code, or without a code HTTP 401 / gRPC status 16. The
  // client's own refusal of a call without a token never is.
  bool refreshable = false;
  // The same test without that exception: a refresh refused this way ends
  // the session.
  bool refresh_refused = false;
  // 21024 or 21028: the workspace context is missing or stale.
  bool workspace_context = false;
  // The failure's message for the log; the gRPC message may be absent.
  std::optional<std::string> message;
  // HTTP status (ApiException) or gRPC status (gRPC failure), for the log.
  std::optional<int> status;
};

FailureCheck inspect_failure(const std::exception_ptr& failure);

}  // namespace app
