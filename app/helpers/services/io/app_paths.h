// Where the application keeps its per-user files.
#pragma once

#include <filesystem>

namespace app {

// The per-user application-support directory: the XDG data directory of the
// application id (for example ~/.local/share/app.quenlo.Quenlo). Not created.
std::filesystem::path application_support_dir();

}  // namespace app
