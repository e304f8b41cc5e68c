// Records every translation key that the tables lack under "test_tr" in the
// preferences, once each, so translators can see what is missing.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace app {

class LocalStorage;

class MissingKeyRecorder {
 public:
  // `storage` must be initialised and outlive the recorder.
  explicit MissingKeyRecorder(LocalStorage& storage);

  // Adds the key once; the write starts at once and is not awaited.
  void record(const std::string& key);
  std::size_t size() const noexcept { return keys_.size(); }

 private:
  LocalStorage& storage_;
  std::vector<std::string> keys_;
  std::set<std::string> seen_;
};

}  // namespace app
