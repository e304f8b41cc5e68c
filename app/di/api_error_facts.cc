#include "app/di/api_error_facts.h"

#include "app/data/errors/api_exception.h"

namespace app {

std::optional<ErrorFacts> api_error_facts(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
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
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace app
