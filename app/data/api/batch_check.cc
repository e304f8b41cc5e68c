/*
 * Looks at the error texts only when the count is zero, so a batch with even one success is never
 * turned into a failure; the protobuf overload hands its texts to the vector one.
 */
#include "app/data/api/batch_check.h"

#include "app/data/errors/app_error_codes.h"
#include "app/data/errors/grpc_error.h"

namespace app {

void throw_if_batch_auth_failure(long long count, const std::vector<std::string>& errors) {
  if (count != 0) return;
  if (auto text = AppErrorCodes::first_refreshable_auth_text(errors)) {
    GrpcFailure failure;
    failure.code = 16;
    failure.message = std::move(*text);
    throw GrpcCallError(std::move(failure));
  }
}

void throw_if_batch_auth_failure(long long count,
                                 const google::protobuf::RepeatedPtrField<std::string>& errors) {
  // Tested before the call so that a batch with successes skips copying the texts.
  if (count != 0) return;
  throw_if_batch_auth_failure(count, std::vector<std::string>(errors.begin(), errors.end()));
}

}  // namespace app
