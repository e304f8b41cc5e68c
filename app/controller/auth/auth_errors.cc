/*
 * Turns a caught failure into the code and text the sign-in screens show, and fetches shared
 * services for them. A failure is rethrown to learn its type: API and gRPC errors count as the
 * server's, and the rest get a fallback text. Services are looked up at each call.
 */
#include "app/controller/auth/auth_errors.h"

#include "app/data/errors/api_exception.h"
#include "app/data/errors/grpc_error.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/theme/theme_customizer.h"

namespace app {
namespace {

// An exception_ptr cannot be asked for its type, so it is rethrown and caught here; null counts as
// not from the server.
bool from_server(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException&) {
    return true;
  } catch (const GrpcCallError&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::optional<int> auth_failure_code(const std::exception_ptr& failure) {
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return e.code;
  } catch (const GrpcCallError& e) {
    // Only the code is used; the converted exception's text is dropped.
    return api_exception_from_grpc(e.failure, "ru").code;
  } catch (...) {
    return std::nullopt;
  }
}

std::string auth_failure_text(const std::exception_ptr& failure, const std::string& fallback_key) {
  auto& resolver = ServiceLocator::instance().get<AppMessageResolver>();
  if (from_server(failure)) return resolver.resolve_error(failure, fallback_key).text;
  // The text of a local exception stays out of the screen.
  return resolver.localized_fallback(fallback_key);
}

std::string auth_message_text(const std::string& key) {
  return ServiceLocator::instance().get<AppMessageResolver>().localized_fallback(key);
}

std::string interface_language() {
  std::string code = ServiceLocator::instance().get<ThemeCustomizer>().current_language().code;
  for (char& c : code) {
    // Changes ASCII letters only, whatever the locale: "pt-BR" gives "pt-br".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return code;
}

AppTooltipNotifier& auth_notifier() {
  return ServiceLocator::instance().get<AppTooltipNotifier>();
}

std::string auth_tr(std::string_view key) {
  return tr_lookup(key, {});
}

std::string form_value(const std::vector<std::pair<std::string, std::string>>& data,
                       const std::string& name) {
  // The first of several equal names wins.
  for (const auto& [key, value] : data) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace app
