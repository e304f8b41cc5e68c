// The desktop's secret store, reached only asynchronously. The account tokens
// and the remembered sign-in password live here and never in the preferences
// file. The libsecret implementation sits with the token storage; tests and
// builds without a keyring use InMemorySecretStore.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/core/async/task.h"

namespace app {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The secret under `key`, or nothing when none is stored.
  virtual Task<std::optional<std::string>> get(std::string key) = 0;
  // Stores (replaces) the secret; true when the store accepted it.
  virtual Task<bool> set(std::string key, std::string value) = 0;
  // Deletes the secret; true also when there was none.
  virtual Task<bool> clear(std::string key) = 0;
};

class InMemorySecretStore final : public SecretStore {
 public:
  Task<std::optional<std::string>> get(std::string key) override;
  Task<bool> set(std::string key, std::string value) override;
  Task<bool> clear(std::string key) override;

  std::size_t size() const noexcept { return secrets_.size(); }

 private:
  std::map<std::string, std::string> secrets_;
};

}  // namespace app
