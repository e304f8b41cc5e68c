#include "app/data/refreshing/failure_check.h"

#include "app/data/errors/api_exception.h"
#include "app/data/errors/app_error_codes.h"
#include "app/data/errors/grpc_error.h"

namespace app {
namespace {

void classify_code(FailureCheck& check) {
  if (!check.code) return;
  if (AppErrorCodes::is_legal_code(*check.code)) check.legal_code = check.code;
  check.workspace_context = AppErrorCodes::is_workspace_context_code(*check.code);
}

}  // namespace

FailureCheck inspect_failure(const std::exception_ptr& failure) {
  FailureCheck check;
  if (!failure) return check;
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    check.known = true;
    check.code = e.code;
    check.message = e.message;
    check.status = e.http_status;
    check.refresh_refused = e.code ? AppErrorCodes::is_refreshable_auth_code(*e.code)
                                   : e.http_status == 401 || e.grpc_status == 16;
    // Only the refusal of a call without a token is the client's own; the
    // other client keys classify what the server or the network answered.
    check.refreshable = e.client_key != client_error_key::kUnauthorized && check.refresh_refused;
  } catch (const GrpcCallError& e) {
    check.known = true;
    // The code as the error model reads it; the language does not matter.
    check.code = api_exception_from_grpc(e.failure, "ru").code;
    check.message = e.failure.message;
    check.status = e.failure.code;
    check.refreshable =
        check.code ? AppErrorCodes::is_refreshable_auth_code(*check.code) : e.failure.code == 16;
    check.refresh_refused = check.refreshable;
  } catch (...) {
    return check;
  }
  classify_code(check);
  return check;
}

}  // namespace app
