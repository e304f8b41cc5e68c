#include "app/helpers/services/localizations/missing_key_recorder.h"

#include <glib.h>

#include "app/helpers/services/storage/local_storage.h"

namespace app {

MissingKeyRecorder::MissingKeyRecorder(LocalStorage& storage, std::size_t cap)
    : storage_(storage), cap_(cap) {
  if (auto stored = storage_.preferences().get_string_list(prefs_keys::kMissingTranslations)) {
    for (auto& key : *stored) {
      if (seen_.insert(key).second) keys_.push_back(key);
    }
  }
}

bool MissingKeyRecorder::enabled_by_environment() {
  const char* value = g_getenv(kEnvironmentSwitch);
  return value && *value && g_strcmp0(value, "0") != 0;
}

void MissingKeyRecorder::record(const std::string& key) {
  if (keys_.size() >= cap_ || !seen_.insert(key).second) return;
  keys_.push_back(key);
  // The store starts the write itself; the result does not matter here.
  static_cast<void>(storage_.preferences().set_string_list(prefs_keys::kMissingTranslations, keys_));
}

}  // namespace app
