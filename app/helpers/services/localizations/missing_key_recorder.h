// A debugging aid: records translation keys that the tables lack under
// "test_tr" in the preferences, so translators can see what is missing.
// Off in normal runs (the start-up enables it only when
// QUENLO_RECORD_MISSING_TRANSLATIONS is set), and capped, so a screen that
// shows data through the lookup cannot grow the preferences without end.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace app {

class LocalStorage;

class MissingKeyRecorder {
 public:
  static constexpr std::size_t kDefaultCap = 500;
  static constexpr const char* kEnvironmentSwitch = "QUENLO_RECORD_MISSING_TRANSLATIONS";

  // `storage` must be initialised and outlive the recorder.
  explicit MissingKeyRecorder(LocalStorage& storage, std::size_t cap = kDefaultCap);

  // Whether the debug switch is set in the environment.
  static bool enabled_by_environment();

  // Adds the key once; the write starts at once and is not awaited.
  void record(const std::string& key);
  std::size_t size() const noexcept { return keys_.size(); }

 private:
  LocalStorage& storage_;
  std::size_t cap_;
  std::vector<std::string> keys_;
  std::set<std::string> seen_;
};

}  // namespace app
