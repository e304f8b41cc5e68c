// Batch operations answer a success count and per-item error texts instead
// of failing, and the server puts authentication failures there. A batch
// that did nothing because the session had expired must still reach the
// token refresh, so it is turned into an UNAUTHENTICATED failure.
#pragma once

#include <google/protobuf/repeated_ptr_field.h>

#include <string>
#include <vector>

namespace app {

// With count 0 and an error text that looks like an authentication failure,
// throws GrpcCallError with status 16 and that text as the message.
void throw_if_batch_auth_failure(long long count, const std::vector<std::string>& errors);
void throw_if_batch_auth_failure(long long count,
                                 const google::protobuf::RepeatedPtrField<std::string>& errors);

// The check on a result with `count` and `errors`, returned unchanged.
template <typename Result>
Result check_batch_auth_errors(Result result) {
  throw_if_batch_auth_failure(result.count, result.errors);
  return result;
}

}  // namespace app
