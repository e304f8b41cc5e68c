// The two token pairs of the client. The account pair is held in memory and
// kept in the token storage (the secret store) so it survives restarts; the
// workspace pair lives in memory only, while a workspace is entered.
//
// The held pairs change only in the synchronous first step of save and
// clear, so readers never see a half-updated pair; the storage writes that
// follow run one after the other in the order asked for.
#pragma once

#include <cstdint>
#include <optional>

#include "app/core/async/task.h"
#include "app/core/tokens/serial_writes.h"
#include "app/core/tokens/token_storage.h"
#include "app/domain/entities/auth_session.h"

namespace app {

class AuthTokenManager {
 public:
  explicit AuthTokenManager(TokenStorage& storage) : storage_(storage) {}
  AuthTokenManager(const AuthTokenManager&) = delete;
  AuthTokenManager& operator=(const AuthTokenManager&) = delete;

  // The held pair, else the stored one (then held); none stays none and the
  // next load reads the storage again.
  Task<std::optional<TokenPair>> load();
  // Holds the pair at once, then writes it to the storage.
  Task<void> save(TokenPair pair);
  // Drops both pairs at once, then clears the storage.
  Task<void> clear();

  // The account pair held in memory (never reads the storage).
  const std::optional<TokenPair>& pair() const noexcept { return pair_; }
  std::optional<TokenPairModel> model() const;

  // The workspace slot, managed through WsTokenManager.
  const std::optional<TokenPair>& ws_pair() const noexcept { return ws_pair_; }
  std::optional<TokenPairModel> ws_model() const;
  void set_ws_pair(std::optional<TokenPair> pair) { ws_pair_ = std::move(pair); }

 private:
  TokenStorage& storage_;
  std::optional<TokenPair> pair_;
  std::optional<TokenPair> ws_pair_;
  std::uint64_t generation_ = 0;  // bumped by every save and clear
  SerialWrites writes_;
};

// The workspace pair: set when a workspace is entered, dropped when it is
// left; nothing is written anywhere.
class WsTokenManager {
 public:
  explicit WsTokenManager(AuthTokenManager& tokens) : tokens_(tokens) {}

  void save(TokenPair pair) { tokens_.set_ws_pair(std::move(pair)); }
  void clear() { tokens_.set_ws_pair(std::nullopt); }
  const std::optional<TokenPair>& cached() const noexcept { return tokens_.ws_pair(); }
  std::optional<TokenPairModel> cached_model() const { return tokens_.ws_model(); }

 private:
  AuthTokenManager& tokens_;
};

}  // namespace app
