// Where the account token pair survives restarts: the desktop's secret
// store, under "quenlo_access_token" and "quenlo_refresh_token", never the
// preferences file.
#pragma once

#include <memory>
#include <optional>

#include "app/core/async/task.h"
#include "app/data/models/token_pair_model.h"
#include "app/helpers/services/storage/secret_store.h"

namespace app {

inline constexpr const char* kAccessTokenSecret = "quenlo_access_token";
inline constexpr const char* kRefreshTokenSecret = "quenlo_refresh_token";

class TokenStorage {
 public:
  virtual ~TokenStorage() = default;
  // The stored pair; none unless both tokens are stored and not empty.
  virtual Task<std::optional<TokenPairModel>> read() = 0;
  virtual Task<void> save(TokenPairModel pair) = 0;
  virtual Task<void> clear() = 0;
};

// The pair in a SecretStore: the access token first, then the refresh
// token, each write waited for. A store failure reaches the caller
// (SecretStoreError).
class IoTokenStorage final : public TokenStorage {
 public:
  explicit IoTokenStorage(SecretStore& secrets) : secrets_(secrets) {}

  Task<std::optional<TokenPairModel>> read() override;
  Task<void> save(TokenPairModel pair) override;
  Task<void> clear() override;

 private:
  SecretStore& secrets_;
};

// The desktop's storage: IoTokenStorage over `secrets` (the libsecret store
// in the program).
std::unique_ptr<TokenStorage> create_token_storage(SecretStore& secrets);
// The same over a libsecret store of its own (the application's schema), for
// a program that shares no secret store between its services.
std::unique_ptr<TokenStorage> create_token_storage();

}  // namespace app
