/*
 * Appends the application id to the per-user data directory that GLib reports.
 */
#include "app/helpers/services/io/app_paths.h"

#include <glib.h>

#include "quenlo/config.h"

namespace app {

std::filesystem::path application_support_dir() {
  return std::filesystem::path(g_get_user_data_dir()) / quenlo::config::kApplicationId;
}

}  // namespace app
