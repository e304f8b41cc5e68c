// How the units screens reach the user's files: the desktop's save dialog
// (writing the bytes where the user chose) and its open dialog for one
// ".json" file. The application registers the runner's file selector here;
// tests register their own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"

namespace app {

struct UnitsFileAccess {
  // true when written, false when the user cancelled; fails when the file
  // cannot be written.
  std::function<Task<bool>(std::string suggested_name, std::string title, std::vector<std::uint8_t> bytes)>
      save;
  // The bytes of the first picked file; none when cancelled; fails when the
  // file cannot be read, and with PlatformFileTooLargeError when it is over
  // the import limit (kMaxImportBytes), refused before it is read.
  std::function<Task<std::optional<std::vector<std::uint8_t>>>(std::string title)> pick_json;
};

}  // namespace app
