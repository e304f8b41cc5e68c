// When the server comes back after an outage, the first sign-in through the
// application's client reaches it although the channel has been backing off
// its reconnect attempts for seconds; through a channel that only backs off,
// sign-ins still fail at that moment.
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <gtest/gtest.h>

#include <future>

#include "quenlo/auth.grpc.pb.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/test_certificate.h"

namespace {

using namespace std::chrono_literals;
using grpc::StatusCode;

constexpr const char* kLogin = "/quenlo.AuthService/Login";

// Failed connection attempts before the server comes back. After the fifth
// the back-off (1 s, times 1.6 per attempt, 20 % jitter) waits 5.2 to 7.9 s.
constexpr int kFailedAttempts = 5;

// One sign-in; true when the server answered it.
using SignIn = std::function<bool()>;

struct Outcome {
  bool before_outage = false;
  bool during_outage = true;
  bool backed_off = false;
  bool first_after = false;
  bool second_after = false;
};

// The user signs in, the server goes down, one sign-in fails, the channel's
// own reconnect attempts fail until its back-off has grown, the server comes
// back on the same port, and the user signs in again, and once more when the
// channel has connected (or two seconds, well inside the back-off, passed).
// No call is made during the outage but the first: on the application's
// client each one would cut the back-off short.
Outcome live_through_outage(test::StandInGrpcServer& server, const std::shared_ptr<grpc::Channel>& channel,
                            const SignIn& sign_in) {
  Outcome outcome;
  outcome.before_outage = sign_in();
  server.stop();
  outcome.during_outage = sign_in();
  outcome.backed_off = server.wait_turned_away(kFailedAttempts, 25s);
  server.start_again();
  outcome.first_after = sign_in();
  if (!outcome.first_after) channel->WaitForConnected(std::chrono::system_clock::now() + 2s);
  outcome.second_after = sign_in();
  return outcome;
}

// Like the application's channel (same trust, same back-off), without its
// interceptors.
std::shared_ptr<grpc::Channel> plain_channel(const std::string& endpoint) {
  grpc::SslCredentialsOptions tls;
  tls.pem_root_certs = test::TestCertificate::shared().ca_pem;
  grpc::ChannelArguments args;
  args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 1'000);
  args.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 1'000);
  args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 120'000);
  return grpc::CreateCustomChannel(endpoint, grpc::SslCredentials(tls), args);
}

TEST(ReconnectBackoff, TheFirstSignInAfterTheServerReturnsReachesItDespiteTheBackoff) {
  quenlo::TokenPairResponse tokens;
  tokens.set_access_token("access");
  tokens.set_refresh_token("refresh");
  test::StandInGrpcServer app_server;
  test::StandInGrpcServer plain_server;
  app_server.reply(kLogin, tokens);
  plain_server.reply(kLogin, tokens);

  test::ServerTestClient app_client(app_server.endpoint());
  const SignIn app_sign_in = [&] {
    try {
      test::run_task(app_client.client().login("a@b.ru", "pw", std::nullopt));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  const auto other_channel = plain_channel(plain_server.endpoint());
  const SignIn plain_sign_in = [&] {
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + 20s);
    quenlo::LoginRequest request;
    request.set_email("a@b.ru");
    request.set_password("pw");
    quenlo::TokenPairResponse reply;
    return quenlo::AuthService::NewStub(other_channel)->Login(&context, request, &reply).ok();
  };

  // Side by side, each against its own server, to halve the wait.
  auto plain_run = std::async(
      std::launch::async, [&] { return live_through_outage(plain_server, other_channel, plain_sign_in); });
  const Outcome app = live_through_outage(app_server, app_client.client().channel(), app_sign_in);
  const Outcome plain = plain_run.get();

  for (const auto& [name, outcome] : {std::pair{"application's", app}, std::pair{"plain", plain}}) {
    SCOPED_TRACE(std::string(name) + " channel");
    EXPECT_TRUE(outcome.before_outage);
    EXPECT_FALSE(outcome.during_outage);
    ASSERT_TRUE(outcome.backed_off) << "the channel did not keep trying to reconnect";
  }
  EXPECT_TRUE(app.first_after);
  EXPECT_TRUE(app.second_after);
  EXPECT_FALSE(plain.first_after);
  EXPECT_FALSE(plain.second_after);
  EXPECT_EQ(app_server.calls_to(kLogin), 3u);
  EXPECT_EQ(plain_server.calls_to(kLogin), 1u);
}

}  // namespace
