// When the server comes back after an outage, a sign-in through the
// application's channel reaches it although the channel has been backing off
// its reconnect attempts for seconds; through a channel that only backs off,
// the same sign-in still fails at that moment.
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>
#include <gtest/gtest.h>

#include <future>

#include "app/data/api/grpc_channel.h"
#include "quenlo/auth.grpc.pb.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/test_certificate.h"

namespace {

using namespace std::chrono_literals;
using grpc::StatusCode;

constexpr const char* kLogin = "/quenlo.AuthService/Login";

// Failed connection attempts before the server comes back. After the fifth
// the back-off (1 s, times 1.6 per attempt, 20 % jitter) waits 5.2 to 7.9 s.
constexpr int kFailedAttempts = 5;

StatusCode sign_in(const std::shared_ptr<grpc::Channel>& channel) {
  grpc::ClientContext context;
  context.set_deadline(std::chrono::system_clock::now() + 20s);
  quenlo::LoginRequest request;
  request.set_email("a@b.ru");
  request.set_password("pw");
  quenlo::TokenPairResponse reply;
  return quenlo::AuthService::NewStub(channel)->Login(&context, request, &reply).error_code();
}

struct Outcome {
  StatusCode before_outage = StatusCode::UNKNOWN;
  StatusCode during_outage = StatusCode::UNKNOWN;
  bool backed_off = false;
  StatusCode first_after = StatusCode::UNKNOWN;
  StatusCode second_after = StatusCode::UNKNOWN;
};

// The user signs in, the server goes down, one sign-in fails, the channel's
// own reconnect attempts fail until its back-off has grown, the server comes
// back on the same port, and the user signs in again, and once more when the
// channel has connected (or two seconds, well inside the back-off, passed).
// No call is made during the outage but the first: on the application's
// channel each one would cut the back-off short.
Outcome live_through_outage(test::StandInGrpcServer& server, const std::shared_ptr<grpc::Channel>& channel) {
  Outcome outcome;
  outcome.before_outage = sign_in(channel);
  server.stop();
  outcome.during_outage = sign_in(channel);
  outcome.backed_off = server.wait_turned_away(kFailedAttempts, 25s);
  server.start_again();
  outcome.first_after = sign_in(channel);
  if (outcome.first_after != StatusCode::OK) {
    channel->WaitForConnected(std::chrono::system_clock::now() + 2s);
  }
  outcome.second_after = sign_in(channel);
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

TEST(ReconnectBackoff, ASignInAfterTheServerReturnsReachesItDespiteTheBackoff) {
  quenlo::TokenPairResponse tokens;
  tokens.set_access_token("access");
  tokens.set_refresh_token("refresh");
  test::StandInGrpcServer app_server;
  test::StandInGrpcServer plain_server;
  app_server.reply(kLogin, tokens);
  plain_server.reply(kLogin, tokens);

  app::ServerConfig config;
  config.api_host = "127.0.0.1";
  config.api_port = app_server.port();
  config.ca_pem = test::TestCertificate::shared().ca_pem;
  const auto app_channel = app::create_api_channel(config);
  const auto other_channel = plain_channel(plain_server.endpoint());

  // Side by side, each against its own server, to halve the wait.
  auto plain_run =
      std::async(std::launch::async, [&] { return live_through_outage(plain_server, other_channel); });
  const Outcome app = live_through_outage(app_server, app_channel);
  const Outcome plain = plain_run.get();

  for (const auto& [name, outcome] : {std::pair{"application's", app}, std::pair{"plain", plain}}) {
    SCOPED_TRACE(std::string(name) + " channel");
    EXPECT_EQ(outcome.before_outage, StatusCode::OK);
    EXPECT_EQ(outcome.during_outage, StatusCode::UNAVAILABLE);
    ASSERT_TRUE(outcome.backed_off) << "the channel did not keep trying to reconnect";
  }
  // The call that cuts the back-off short may still be answered by the
  // picker from the failed state; the connection it starts serves the next.
  EXPECT_EQ(app.second_after, StatusCode::OK) << "first sign-in after the outage: " << app.first_after;
  EXPECT_EQ(plain.first_after, StatusCode::UNAVAILABLE);
  EXPECT_EQ(plain.second_after, StatusCode::UNAVAILABLE);
  EXPECT_EQ(app_server.calls_to(kLogin), app.first_after == StatusCode::OK ? 3u : 2u);
  EXPECT_EQ(plain_server.calls_to(kLogin), 1u);
}

}  // namespace
