/*
 * Sends routine lines and problems through emit, which differs between them only in the level.
 */
#include "app/helpers/services/io/diagnostics.h"

#include <glib.h>

#include <string>

namespace app {
namespace {

void emit(GLogLevelFlags level, std::string_view name, std::string_view line) {
  // The copies supply the terminating null that %s needs and a string_view may lack.
  const std::string n(name);
  const std::string l(line);
  g_log("quenlo", level, "[%s] %s", n.c_str(), l.c_str());
}

}  // namespace

void log_diagnostic(std::string_view name, std::string_view line) {
  emit(G_LOG_LEVEL_INFO, name, line);
}

void log_problem(std::string_view name, std::string_view line) {
  emit(G_LOG_LEVEL_WARNING, name, line);
}

std::string describe_failure(const std::exception_ptr& error) {
  try {
    // Rethrowing exposes the exception's type to the handlers; error must not be null.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace app
