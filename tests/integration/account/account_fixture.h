// What the account tests share: the stand-in gRPC server with a client
// pointed at it, token managers over an in-memory secret store, a network
// log that records entries in memory, signed-looking access tokens and a
// fake clock to judge their expiry.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/core/logs/network_log.h"
#include "app/core/tokens/token_storage.h"
#include "app/data/api/api_stubs.h"
#include "app/data/refreshing/refreshing_api_client.h"
#include "app/data/refreshing/token_callbacks.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/helpers/services/storage/secret_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/test_token.h"

namespace test {

// Network log entries as text, in memory.
class RecordingSink final : public app::NetworkLogSink {
 public:
  void append(std::string entry_text) override {
    entries.push_back(std::move(entry_text));
    if (on_append) on_append(entries.back());
  }
  // Entries whose text contains `needle`.
  std::size_t count(const std::string& needle) const {
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [&](const std::string& e) {
      return e.find(needle) != std::string::npos;
    }));
  }
  std::vector<std::string> entries;
  // Called on the thread that logs, as each entry comes.
  std::function<void(const std::string&)> on_append;
};

inline constexpr const char* kGetCurrentUser = "/quenlo.UserService/GetCurrentUser";
inline constexpr const char* kRefreshToken = "/quenlo.AuthService/RefreshToken";

class AccountFixture : public ::testing::Test {
 protected:
  AccountFixture();

  // A token that expires `seconds` after the fake clock's now.
  std::string token_expiring_in(long long seconds, const std::string& nonce = "a") const;
  long long now_seconds() const;

  // Scripts GetCurrentUser to answer a user with `id`.
  void reply_user(const std::string& id);
  // Scripts RefreshToken to answer `pair`.
  void reply_refresh(const app::TokenPairModel& pair);
  // The authorization metadata of every call to `path`, in arrival order.
  std::vector<std::string> bearers_of(const std::string& path) const;
  std::size_t calls_to(const std::string& path) const;

  // Saves `pair` as the account pair (memory and store).
  void sign_in(const app::TokenPair& pair);

  // The last call to `path`; throws when there was none.
  CapturedCall last_call_to(const std::string& path) const;
  // Runs `operation` and checks that it made exactly one call, to `path`,
  // carrying `authorization` within about `deadline` (gRPC rounds the
  // timeout it sends up a little); returns that call.
  CapturedCall expect_one_call(const std::function<void()>& operation, const std::string& path,
                               const std::string& authorization,
                               std::chrono::seconds deadline = std::chrono::seconds(20));

  FakeClock clock;
  StandInGrpcServer server;
  ServerTestClient api{server.endpoint()};
  RecordingSink sink;
  app::NetworkDebugLogStore log{sink, clock};
  app::InMemorySecretStore secrets;
  app::IoTokenStorage storage{secrets};
  app::AuthTokenManager tokens{storage};
  app::WsTokenManager ws_tokens{tokens};
};

}  // namespace test
