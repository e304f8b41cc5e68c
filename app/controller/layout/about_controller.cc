#include "app/controller/layout/about_controller.h"

#include <glib.h>

#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "quenlo/config.h"

namespace app {
namespace {

bool blank(const std::string& text) {
  for (char c : text) {
    if (!g_ascii_isspace(c)) return false;
  }
  return true;
}

}  // namespace

Task<AboutInfo> load_about_info(HealthCheck health) {
  AboutInfo info{quenlo::config::kAppVersion, {}};
  std::string version;
  if (health) {
    try {
      version = co_await health();
    } catch (const std::exception& e) {
      log_diagnostic("AboutBox", std::string("health check failed: ") + e.what());
    } catch (...) {
      log_diagnostic("AboutBox", "health check failed");
    }
  }
  info.server_version = blank(version) ? tr("unavailable") : version;
  co_return info;
}

void AboutController::load() {
  info_.reset();
  scope_.cancel_all();
  scope_.spawn(run_load());
}

Task<void> AboutController::run_load() {
  info_ = co_await load_about_info(health_);
  update({kRegion});
}

}  // namespace app
