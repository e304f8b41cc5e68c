// AppMessageCatalog: the localized error and event texts, loaded from
// assets/errors/*_err.json and assets/event/*_event.json and reloaded on
// every language change. A broken file is logged and skipped; the others
// still load, and lookups of its keys fall back like any missing key.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/core/async/task.h"
#include "app/helpers/services/localizations/language.h"
#include "app/helpers/services/messages/app_message.h"

namespace app {

class AppMessageCatalog {
 public:
  // One catalogue file: its asset path (such as "assets/errors/auth_err.json")
  // and its text.
  struct File {
    std::string path;
    std::string text;
  };

  // `assets_dir` is the bundle's "assets" directory.
  explicit AppMessageCatalog(std::filesystem::path assets_dir);

  // Loads the error map, then the event map, each replacing the previous one.
  Task<bool> change_language(Language language);
  // The same from file contents (already found and read).
  void load(const Language& language, const std::vector<File>& error_files,
            const std::vector<File>& event_files);

  std::optional<std::string> text_by_error_key(const std::string& key) const;
  const AppEventMessage* event_by_key(const std::string& key) const;
  std::size_t error_count() const noexcept { return errors_.size(); }
  std::size_t event_count() const noexcept { return events_.size(); }

  // Asset paths of a kind: the directory's files ending in the suffix, else
  // the fallback list; sorted, without duplicates. Blocking.
  static std::vector<std::string> find_files(const std::filesystem::path& assets_dir,
                                             const std::string& subdir, const std::string& suffix,
                                             const std::vector<std::string>& fallback);

 private:
  std::filesystem::path assets_dir_;
  std::unordered_map<std::string, AppErrorMessage> errors_;
  std::unordered_map<std::string, AppEventMessage> events_;
};

}  // namespace app
