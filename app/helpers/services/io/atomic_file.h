// Whole-file replacement that survives a crash or power loss at any moment:
// the new content goes to a temporary file beside the target, is flushed to
// the disk, and only then renamed over the target (rename is atomic on POSIX
// file systems), and the directory is flushed so the rename itself persists.
// A reader therefore sees the old content or the new content, never a mix.
// These functions block: call them through run_blocking.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The temporary files of `target` are named ".<file name>.tmp-XXXXXX".
struct StagedFile {
  std::filesystem::path target;
  std::filesystem::path temporary;
};

// Writes and flushes the temporary file. Throws std::system_error.
StagedFile stage_file(const std::filesystem::path& target, std::string_view bytes);
// Renames the staged file over its target and flushes the directory.
void commit_staged(const StagedFile& staged);
// stage_file then commit_staged; creates the parent directories first.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes);

// Removes temporary files left behind by writers that died before renaming,
// once they are at least `min_age` old.
void remove_stale_temporaries(const std::filesystem::path& target,
                              std::chrono::seconds min_age = std::chrono::minutes(10));

// The whole file, or nothing when it does not exist. Throws std::system_error
// on other failures.
std::optional<std::string> read_file(const std::filesystem::path& path);

}  // namespace app
