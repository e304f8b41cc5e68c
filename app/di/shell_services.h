// register_shell_services: the process-wide services of the shell in the
// service locator, each a lazily created singleton: the clock, the support
// log and network log, the server configuration, the secret store, local
// storage, translation and messages, the theme customiser, the role tables
// and labels, the notices, URL opening, the navigation key, the life cycle,
// and the session services (AuthService, the session check, the workspace
// session, post-sign-in navigation, the legal-bundle cache and the hooks of
// later subsystems). The data layer's registrations are setup_locator's.
#pragma once

#include <filesystem>
#include <memory>

#include "app/core/async/clock.h"
#include "app/core/logs/network_log.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/storage/secret_store.h"
#include "app/helpers/services/url/url_service.h"

namespace app {

struct ShellEnvironment {
  // The directory that holds "assets/" (the bundle's data directory).
  std::filesystem::path data_dir;
  // The desktop's secret store; the libsecret one when empty.
  std::shared_ptr<SecretStore> secrets;
  // The preferences file; the one in the application-support directory
  // when empty.
  std::filesystem::path preferences_file;
  // Where network and message log entries go; the hourly support log files
  // when empty.
  std::shared_ptr<NetworkLogSink> log_sink;
  // The clock of every timer; the system clock when null.
  Clock* clock = nullptr;
  // Opens addresses outside the application (the URL launcher plug-in);
  // without one nothing is opened.
  UrlLauncher url_launcher;
};

void register_shell_services(ServiceLocator& locator, ShellEnvironment environment);

}  // namespace app
