// AppMessageResolver: turns any failure (with a fallback message key) or an
// event key into the ResolvedAppMessage that is shown. Resolution never
// fails: unknown keys fall back through the fallback key and
// "common.unknown_error" to a built-in sentence.
//
// The data layer's error types are not known here. The layer that owns them
// adds an ErrorClassifier that describes its exceptions as ApiErrorFacts (an
// ApiException, a raw gRPC failure after conversion), PlatformErrorFacts or
// FileReadErrorFacts; classifiers are asked in the order added, before the
// built-in ones for PlatformException and PlatformFileReadException.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/helpers/services/messages/app_message.h"
#include "app/helpers/services/messages/app_message_catalog.h"

namespace app {

inline constexpr const char* kUnknownErrorKey = "common.unknown_error";
inline constexpr const char* kLastResortText = "Что-то пошло не так. Попробуйте позже.";

// What the resolver reads of a data-layer failure.
struct ApiErrorFacts {
  int http_status = 0;
  std::optional<int> code;  // the application error code
  std::optional<int> grpc_status;
  std::string message;                                        // localized server message
  std::vector<std::pair<std::string, std::string>> messages;  // (language, text)
  std::string detail;
  std::string client_key;  // for failures the client made itself
};

struct PlatformErrorFacts {
  std::string code;
  std::string message;
};

struct FileReadErrorFacts {
  std::string message;
};

using ErrorFacts = std::variant<ApiErrorFacts, PlatformErrorFacts, FileReadErrorFacts>;
// Describes an exception it knows, or gives nothing.
using ErrorClassifier = std::function<std::optional<ErrorFacts>(const std::exception_ptr&)>;

class AppMessageResolver {
 public:
  explicit AppMessageResolver(const AppMessageCatalog& catalog, SupportLogSink support_log = {});

  void add_classifier(ErrorClassifier classifier);
  void set_support_log(SupportLogSink sink) { support_log_ = std::move(sink); }

  ResolvedAppMessage resolve_error(const std::exception_ptr& error,
                                   std::string_view fallback_key = kUnknownErrorKey) const;
  ResolvedAppMessage resolve_facts(const ErrorFacts& facts, std::string_view fallback_key = kUnknownErrorKey,
                                   std::string_view raw = {}) const;
  // The catalogued event when its view flag is set; else nothing.
  std::optional<ResolvedAppMessage> resolve_event(const std::string& key) const;

  // The key's catalogued text, else that of "common.unknown_error", else the
  // built-in sentence.
  std::string localized_fallback(const std::string& key) const;

 private:
  ResolvedAppMessage resolve_client_key(const std::string& key, const std::string& fallback_key,
                                        const ApiErrorFacts* api, std::string_view raw) const;
  ResolvedAppMessage resolve_api(const ApiErrorFacts& facts, std::string fallback_key) const;
  void log_resolution(std::string_view rule, const std::string& key, const std::string& shown,
                      const ApiErrorFacts* api, std::string_view raw) const;

  const AppMessageCatalog& catalog_;
  SupportLogSink support_log_;
  std::vector<ErrorClassifier> classifiers_;
};

}  // namespace app
