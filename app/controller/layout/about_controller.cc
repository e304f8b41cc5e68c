/*
 * Fetches the server's version, pairs it with this client's own and hands both to the region. load
 * starts run_load in scope_, which awaits load_about_info, stores the result in info_ and then
 * calls update; until that point info_ is empty.
 */
#include "app/controller/layout/about_controller.h"

#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "quenlo/config.h"

namespace app {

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
  // Blank as the text rules trim: no-break and other Unicode spaces too.
  info.server_version = text::trim(version).empty() ? tr("unavailable") : version;
  co_return info;
}

void AboutController::load() {
  info_.reset();
  // Cancels an earlier load before the new one is spawned; in the reverse order the new one would
  // be cancelled too.
  scope_.cancel_all();
  scope_.spawn(run_load());
}

Task<void> AboutController::run_load() {
  info_ = co_await load_about_info(health_);
  update({kRegion});
}

}  // namespace app
