/*
 * Puts the "share" directory beside the executable at the head of XDG_DATA_DIRS: one function
 * computes the value, the other sets it for this process.
 */
#include "runner/xdg_data_dirs.h"

#include <glib.h>

#include "embedding/project.h"

namespace quenlo::runner {

std::optional<std::string> bundled_xdg_data_dirs(const std::filesystem::path& exe_dir, const char* current) {
  if (exe_dir.empty()) return std::nullopt;
  const std::string share = (exe_dir / "share").string();
  if (!g_file_test(share.c_str(), G_FILE_TEST_IS_DIR)) return std::nullopt;
  // Unset or empty means these defaults, which a list holding only the bundle's directory would
  // hide.
  const std::string previous = (current && *current) ? current : "/usr/local/share:/usr/share";
  return share + ":" + previous;
}

void prepend_bundle_share_dir() {
  if (auto value = bundled_xdg_data_dirs(embedding::executable_dir(), g_getenv("XDG_DATA_DIRS"))) {
    g_setenv("XDG_DATA_DIRS", value->c_str(), TRUE);
  }
}

}  // namespace quenlo::runner
