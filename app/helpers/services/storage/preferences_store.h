// The persistent key-value preferences store: one JSON object in one file,
// each key holding a boolean, a text or a list of texts. Reads come from the
// copy in memory; every change is written through to the file atomically
// (see atomic_file.h) on GIO's worker pool, never blocking the UI thread.
//
// Writes are ordered: each one writes the whole current state, and a change
// made while a write runs is carried by the next one. A change starts its
// write at once; its Task (which callers may await or drop) completes with
// true once a write holding that change is on the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/in_flight.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"

namespace app {

class PreferencesStore {
 public:
  // Reads the file. A missing file gives an empty store. A file that is not a
  // JSON object is logged, kept beside as "<name>.corrupt" so nothing of it
  // is lost, and the store starts empty. Never throws for the file's content;
  // throws only when the directory cannot be read at all.
  static Task<std::unique_ptr<PreferencesStore>> open(std::filesystem::path file);

  // An empty store on `file` without reading it (tests, and as a fallback).
  explicit PreferencesStore(std::filesystem::path file);

  const std::filesystem::path& path() const noexcept { return file_; }

  bool contains(const std::string& key) const;
  // A value of another kind counts as absent.
  std::optional<bool> get_bool(const std::string& key) const;
  std::optional<std::string> get_string(const std::string& key) const;
  std::optional<std::vector<std::string>> get_string_list(const std::string& key) const;
  std::vector<std::string> keys() const;

  Work<bool> set_bool(std::string key, bool value);
  Work<bool> set_string(std::string key, std::string value);
  Work<bool> set_string_list(std::string key, std::vector<std::string> value);
  Work<bool> remove(std::string key);

  // The store's content as written to the file.
  std::string serialized() const;

  // Its operations run here (app/core/async/work.h).
  UiScope& work_scope() noexcept { return scope_; }

 private:
  struct WriteOutcome {
    std::uint64_t covered = 0;  // the last change the write carried
    bool ok = false;
  };

  Task<bool> changed();
  Task<void> write_through(std::uint64_t wanted);
  Task<bool> commit(std::uint64_t wanted);
  Task<WriteOutcome> write_snapshot();

  std::filesystem::path file_;
  nlohmann::ordered_json doc_ = nlohmann::ordered_json::object();
  std::uint64_t changes_ = 0;
  InFlight<WriteOutcome> writer_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
