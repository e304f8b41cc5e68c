/*
 * Keeps secrets in a map in memory, so they vanish with the object; no method here awaits
 * anything, and set and clear have no false result.
 */
#include "app/helpers/services/storage/secret_store.h"

namespace app {

Task<std::optional<std::string>> InMemorySecretStore::get(std::string key) {
  auto it = secrets_.find(key);
  if (it == secrets_.end()) co_return std::nullopt;
  co_return it->second;
}

Task<bool> InMemorySecretStore::set(std::string key, std::string value) {
  secrets_[std::move(key)] = std::move(value);
  co_return true;
}

Task<bool> InMemorySecretStore::clear(std::string key) {
  secrets_.erase(key);
  co_return true;
}

}  // namespace app
