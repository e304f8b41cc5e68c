/*
 * Serves the account pair from memory, reading the storage only while none is held. Save and clear
 * change memory first and the storage after, and all three wait their turn in the same writes_
 * queue. generation_ lets a load notice that its read has been overtaken.
 */
#include "app/data/tokens/auth_token_manager.h"

#include "app/data/mappers/account_mappers.h"

namespace app {

Task<std::optional<TokenPair>> AuthTokenManager::load() {
  if (pair_) co_return pair_;
  auto turn_wait = writes_.turn();
  auto turn = co_await std::move(turn_wait);
  // A save or clear asked for meanwhile decides over what is stored.
  if (pair_) co_return pair_;
  // If a clear arrives during the read, moving the generation from 3 to 4, the stored pair is not
  // adopted, so dropped tokens do not come back.
  const std::uint64_t generation = generation_;
  auto read = storage_.read();
  const std::optional<TokenPairModel> stored = co_await std::move(read);
  if (stored && generation == generation_) pair_ = to_domain(*stored);
  co_return pair_;
}

Task<void> AuthTokenManager::save(TokenPair pair) {
  pair_ = pair;
  ++generation_;
  auto turn_wait = writes_.turn();
  auto turn = co_await std::move(turn_wait);
  auto write = storage_.save(to_model(pair));
  co_await std::move(write);
}

Task<void> AuthTokenManager::clear() {
  pair_.reset();
  ws_pair_.reset();
  ++generation_;
  auto turn_wait = writes_.turn();
  auto turn = co_await std::move(turn_wait);
  auto write = storage_.clear();
  co_await std::move(write);
}

std::optional<TokenPairModel> AuthTokenManager::model() const {
  if (!pair_) return std::nullopt;
  return to_model(*pair_);
}

std::optional<TokenPairModel> AuthTokenManager::ws_model() const {
  if (!ws_pair_) return std::nullopt;
  return to_model(*ws_pair_);
}

}  // namespace app
