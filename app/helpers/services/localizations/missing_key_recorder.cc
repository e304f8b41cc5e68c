#include "app/helpers/services/localizations/missing_key_recorder.h"

#include "app/helpers/services/storage/local_storage.h"

namespace app {

MissingKeyRecorder::MissingKeyRecorder(LocalStorage& storage) : storage_(storage) {
  if (auto stored = storage_.preferences().get_string_list(prefs_keys::kMissingTranslations)) {
    for (auto& key : *stored) {
      if (seen_.insert(key).second) keys_.push_back(key);
    }
  }
}

void MissingKeyRecorder::record(const std::string& key) {
  if (!seen_.insert(key).second) return;
  keys_.push_back(key);
  // The store starts the write itself; the result does not matter here.
  static_cast<void>(storage_.preferences().set_string_list(prefs_keys::kMissingTranslations, keys_));
}

}  // namespace app
