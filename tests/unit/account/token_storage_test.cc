// The account pair in the secret store (through the in-memory store here;
// the real keyring has its own test), the two token managers, and the
// repositories' checks of the tokens they hold.
#include "app/core/tokens/token_storage.h"

#include <gtest/gtest.h>

#include "app/core/async/sleep.h"
#include "app/core/async/ui_scope.h"
#include "app/core/tokens/libsecret_secret_store.h"
#include "app/data/repositories/token_checks.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/data/tokens/session_state_error.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"

namespace {

using namespace std::chrono_literals;
using app::TokenPair;

// Writes take as long as their value says ("slow..." 100 ms, others 10 ms);
// `refuse` makes every write fail.
class SlowSecretStore final : public app::SecretStore {
 public:
  explicit SlowSecretStore(test::FakeClock& clock) : clock_(clock) {}
  app::Task<std::optional<std::string>> get(std::string key) override { return memory_.get(std::move(key)); }
  app::Task<bool> set(std::string key, std::string value) override {
    auto wait = app::sleep_for(clock_, value.rfind("slow", 0) == 0 ? 100ms : 10ms);
    co_await wait;
    if (refuse) co_return false;
    auto write = memory_.set(std::move(key), std::move(value));
    co_return co_await std::move(write);
  }
  app::Task<bool> clear(std::string key) override { return memory_.clear(std::move(key)); }

  bool refuse = false;

 private:
  test::FakeClock& clock_;
  app::InMemorySecretStore memory_;
};

app::Task<void> save_into(app::AuthTokenManager& tokens, TokenPair pair, int* done) {
  auto save = tokens.save(std::move(pair));
  co_await std::move(save);
  ++*done;
}

TEST(TokenStorage, HalfAPairReadsAsNone) {
  app::InMemorySecretStore secrets;
  app::IoTokenStorage storage(secrets);
  test::run_task(secrets.set(app::kAccessTokenSecret, "access"));
  EXPECT_FALSE(test::run_task(storage.read()));
  test::run_task(secrets.set(app::kRefreshTokenSecret, ""));
  EXPECT_FALSE(test::run_task(storage.read()));

  test::run_task(storage.save({"access", "refresh"}));
  EXPECT_EQ(test::run_task(storage.read()), (app::TokenPairModel{"access", "refresh"}));
  test::run_task(storage.clear());
  EXPECT_EQ(secrets.size(), 0u);
  EXPECT_FALSE(test::run_task(storage.read()));
}

TEST(AuthTokenManager, LoadSaveAndClear) {
  app::InMemorySecretStore secrets;
  app::IoTokenStorage storage(secrets);
  app::AuthTokenManager tokens(storage);
  app::WsTokenManager ws(tokens);

  EXPECT_FALSE(test::run_task(tokens.load()));
  test::run_task(storage.save({"a1", "r1"}));  // stored by an earlier run
  EXPECT_FALSE(tokens.pair());                 // nothing is read until loaded
  EXPECT_EQ(test::run_task(tokens.load()), (TokenPair{"a1", "r1"}));
  test::run_task(storage.save({"a2", "r2"}));
  EXPECT_EQ(test::run_task(tokens.load()), (TokenPair{"a1", "r1"}));  // the held pair wins

  ws.save({"w1", "wr1"});
  EXPECT_EQ(ws.cached_model(), (app::TokenPairModel{"w1", "wr1"}));
  test::run_task(tokens.clear());
  EXPECT_FALSE(tokens.pair());
  EXPECT_FALSE(ws.cached());
  EXPECT_EQ(secrets.size(), 0u);

  // A fresh manager (a restart) never has a workspace pair.
  app::AuthTokenManager restarted(storage);
  EXPECT_FALSE(app::WsTokenManager(restarted).cached_model());
}

TEST(AuthTokenManager, OverlappingSavesLeaveTheLaterPairStored) {
  test::FakeClock clock;
  SlowSecretStore secrets(clock);
  app::IoTokenStorage storage(secrets);
  app::AuthTokenManager tokens(storage);
  int done = 0;
  app::UiScope scope;
  scope.spawn(save_into(tokens, {"slow-access", "slow-refresh"}, &done));
  scope.spawn(save_into(tokens, {"fast-access", "fast-refresh"}, &done));
  EXPECT_EQ(tokens.pair(), (TokenPair{"fast-access", "fast-refresh"}));  // memory changes at once
  ASSERT_TRUE(test::run_until([&] {
    clock.advance(5ms);
    return done == 2;
  }));
  EXPECT_EQ(test::run_task(storage.read()), (app::TokenPairModel{"fast-access", "fast-refresh"}));
}

TEST(AuthTokenManager, StoreFailureReachesTheCallerAfterMemoryChanged) {
  test::FakeClock clock;
  SlowSecretStore secrets(clock);
  secrets.refuse = true;
  app::IoTokenStorage storage(secrets);
  app::AuthTokenManager tokens(storage);
  struct Run {
    static app::Task<void> go(app::AuthTokenManager& tokens, bool* failed) {
      try {
        auto save = tokens.save({"a", "r"});
        co_await std::move(save);
      } catch (const app::SecretStoreError&) {
        *failed = true;
      }
    }
  };
  bool failed = false;
  app::UiScope scope;
  scope.spawn(Run::go(tokens, &failed));
  EXPECT_EQ(tokens.pair(), (TokenPair{"a", "r"}));
  ASSERT_TRUE(test::run_until([&] {
    clock.advance(5ms);
    return failed;
  }));
}

TEST(TokenChecks, PresenceOfTheHeldTokensOnly) {
  app::InMemorySecretStore secrets;
  app::IoTokenStorage storage(secrets);
  app::AuthTokenManager tokens(storage);
  app::WsTokenManager ws(tokens);
  const auto message_of = [](const auto& check) {
    try {
      check();
    } catch (const app::SessionStateError& e) {
      return std::string(e.what());
    }
    return std::string("no failure");
  };

  // Nothing held (a stored pair not yet loaded counts as none).
  test::run_task(storage.save({"stored", "r"}));
  EXPECT_EQ(message_of([&] { app::account_token(tokens); }), "Необходима авторизация");
  EXPECT_EQ(message_of([&] { app::workspace_token(ws); }), "Необходима авторизация рабочего пространства");
  EXPECT_EQ(app::legal_access(tokens), "");

  // An empty access token is no token, whatever the refresh token.
  test::run_task(tokens.save({"", "r"}));
  ws.save({"", "wr"});
  EXPECT_EQ(message_of([&] { app::account_token(tokens); }), "Необходима авторизация");
  EXPECT_EQ(message_of([&] { app::workspace_token(ws); }), "Необходима авторизация рабочего пространства");

  // Expiry is not looked at: any text is handed on.
  test::run_task(tokens.save({"expired.or.not", "r"}));
  ws.save({"ws-access", "wr"});
  EXPECT_EQ(app::account_token(tokens), "expired.or.not");
  EXPECT_EQ(app::workspace_token(ws), "ws-access");
  EXPECT_EQ(app::legal_access(tokens), "expired.or.not");
}

}  // namespace
