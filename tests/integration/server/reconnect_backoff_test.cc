// When the server comes back after an outage, the client's channel keeps to
// its reconnect back-off: a sign-in made while the back-off runs fails
// without reaching the server, as a plain gRPC channel's would.
#include <gtest/gtest.h>

#include "app/data/errors/api_exception.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kLogin = "/quenlo.AuthService/Login";

// Failed connection attempts before the server comes back. After the fifth
// the back-off (1 s, times 1.6 per attempt, 20 % jitter) waits 5.2 to 7.9 s.
constexpr int kFailedAttempts = 5;

TEST(ReconnectBackoff, ASignInDuringTheBackoffFailsWithoutReachingTheReturnedServer) {
  quenlo::TokenPairResponse tokens;
  tokens.set_access_token("access");
  tokens.set_refresh_token("refresh");
  test::StandInGrpcServer server;
  server.reply(kLogin, tokens);
  test::ServerTestClient api(server.endpoint());
  const auto sign_in = [&] {
    try {
      test::run_task(api.client().login("a@b.ru", "pw", std::nullopt));
      return true;
    } catch (const app::ApiException&) {
      return false;
    }
  };

  EXPECT_TRUE(sign_in());
  server.stop();
  EXPECT_FALSE(sign_in());
  ASSERT_TRUE(server.wait_turned_away(kFailedAttempts, 25s))
      << "the channel did not keep trying to reconnect";
  server.start_again();
  EXPECT_FALSE(sign_in());
  EXPECT_EQ(server.calls_to(kLogin), 1u);
}

}  // namespace
