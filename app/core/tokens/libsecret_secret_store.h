// The desktop's secret store through libsecret (the freedesktop Secret
// Service: gnome-keyring, KWallet), asynchronous calls only, so the UI
// thread never waits on D-Bus or on an unlock prompt.
//
// Secrets live in the default collection under a schema named after the
// application id, one attribute "key" naming the secret.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/helpers/services/storage/secret_store.h"

namespace app {

// A secret-store call that failed (no service, a locked collection, D-Bus).
class SecretStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LibsecretSecretStore final : public SecretStore {
 public:
  // `schema_name` defaults to the application id; tests use one of their
  // own so they never touch a developer's real secrets.
  explicit LibsecretSecretStore(std::string schema_name = {});
  ~LibsecretSecretStore() override;
  LibsecretSecretStore(const LibsecretSecretStore&) = delete;
  LibsecretSecretStore& operator=(const LibsecretSecretStore&) = delete;

  // Throws SecretStoreError when the store cannot be read.
  Task<std::optional<std::string>> get(std::string key) override;
  // False (and a warning on the diagnostic log) when the store refused.
  Task<bool> set(std::string key, std::string value) override;
  Task<bool> clear(std::string key) override;

  const std::string& schema_name() const noexcept { return schema_name_; }

 private:
  std::string schema_name_;
  struct Schema;  // libsecret's schema record
  std::unique_ptr<Schema> schema_;
};

}  // namespace app
