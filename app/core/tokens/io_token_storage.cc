/*
 * Keeps the account token pair as two separate secrets in a SecretStore and turns a store's false
 * answer into a SecretStoreError. Saving and clearing handle the access token first and the
 * refresh token second, so a failure on the first leaves the second untouched. The factories
 * either borrow the caller's store or build an object that owns one.
 */
#include "app/core/tokens/libsecret_secret_store.h"
#include "app/core/tokens/token_storage.h"

namespace app {
namespace {

// The key is passed on as a copy because the error text still needs it after the call; the value
// is moved, since nothing reads it afterwards.
Task<void> store(SecretStore& secrets, std::string key, std::string value) {
  auto call = secrets.set(key, std::move(value));
  const bool kept = co_await std::move(call);
  if (!kept) throw SecretStoreError("the secret store did not keep " + key);
}

Task<void> remove(SecretStore& secrets, std::string key) {
  auto call = secrets.clear(key);
  const bool removed = co_await std::move(call);
  if (!removed) throw SecretStoreError("the secret store did not remove " + key);
}

// IoTokenStorage together with the store it writes to.
class OwningTokenStorage final : public TokenStorage {
 public:
  Task<std::optional<TokenPairModel>> read() override { return storage_.read(); }
  Task<void> save(TokenPairModel pair) override { return storage_.save(std::move(pair)); }
  Task<void> clear() override { return storage_.clear(); }

 private:
  // Declared before storage_, which refers to it: members are built in this order and destroyed in
  // reverse, so the reference never outlives the store.
  LibsecretSecretStore secrets_;
  IoTokenStorage storage_{secrets_};
};

}  // namespace

Task<std::optional<TokenPairModel>> IoTokenStorage::read() {
  auto read_access = secrets_.get(kAccessTokenSecret);
  const std::optional<std::string> access = co_await std::move(read_access);
  auto read_refresh = secrets_.get(kRefreshTokenSecret);
  const std::optional<std::string> refresh = co_await std::move(read_refresh);
  // A missing entry counts as empty; half a pair is never returned.
  if (!access || access->empty() || !refresh || refresh->empty()) co_return std::nullopt;
  co_return TokenPairModel{*access, *refresh};
}

Task<void> IoTokenStorage::save(TokenPairModel pair) {
  auto access = store(secrets_, kAccessTokenSecret, std::move(pair.access_token));
  co_await std::move(access);
  auto refresh = store(secrets_, kRefreshTokenSecret, std::move(pair.refresh_token));
  co_await std::move(refresh);
}

Task<void> IoTokenStorage::clear() {
  auto access = remove(secrets_, kAccessTokenSecret);
  co_await std::move(access);
  auto refresh = remove(secrets_, kRefreshTokenSecret);
  co_await std::move(refresh);
}

// The result keeps a reference to `secrets`, so the caller must keep that store alive as long as
// the storage.
std::unique_ptr<TokenStorage> create_token_storage(SecretStore& secrets) {
  return std::make_unique<IoTokenStorage>(secrets);
}

std::unique_ptr<TokenStorage> create_token_storage() {
  return std::make_unique<OwningTokenStorage>();
}

}  // namespace app
