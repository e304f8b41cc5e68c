#include "app/di/api_error_facts.h"

#include "app/data/errors/api_exception.h"
#include "app/data/errors/grpc_error.h"

namespace app {

namespace {

ApiErrorFacts facts_of(const ApiException& e) {
  ApiErrorFacts facts;
  facts.http_status = e.http_status;
  facts.code = e.code;
  facts.grpc_status = e.grpc_status;
  facts.message = e.message;
  if (e.texts) {
    for (const auto& text : *e.texts) facts.messages.emplace_back(text.lang, text.text);
  }
  facts.detail = e.detail.value_or("");
  facts.client_key = e.client_key.value_or("");
  return facts;
}

}  // namespace

std::optional<ErrorFacts> api_error_facts(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return facts_of(e);
  } catch (const GrpcCallError& e) {
    // A failure the client raised without a call (a batch reply reporting an
    // expired sign-in after its one retry) reads like any server failure.
    // The message texts of every language travel in the facts; the locale
    // only picks the default text.
    return facts_of(api_exception_from_grpc(e.failure, "ru"));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace app
