// The XDG_DATA_DIRS rule of process start: a bundle's "share" directory goes
// in front, so the desktop finds the bundled icons and data.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quenlo::runner {

// The new value of XDG_DATA_DIRS, or nothing when it must stay as it is (no
// executable directory, or no "share" directory beside it). `current` is the
// variable's present value, null when unset.
std::optional<std::string> bundled_xdg_data_dirs(const std::filesystem::path& exe_dir, const char* current);

// Applies the rule to this process.
void prepend_bundle_share_dir();

}  // namespace quenlo::runner
