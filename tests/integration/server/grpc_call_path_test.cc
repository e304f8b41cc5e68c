// The call path end to end against the stand-in server: metadata, deadlines,
// the logged entries as they land in the hour's support file, secrets masked,
// and cancellation when the awaiting frame goes away.
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/core/async/ui_scope.h"
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/grpc_channel.h"
#include "app/data/api/grpc_completion_queue.h"
#include "app/data/errors/api_exception.h"
#include "tests/integration/server/log_text.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"

namespace {

using namespace std::chrono_literals;
using AuthStub = quenlo::AuthService::Stub;
using RootStub = quenlo::RootService::Stub;

class CallPath : public ::testing::Test {
 protected:
  test::StandInGrpcServer server;
  test::ServerTestClient api{server.endpoint()};
};

void expect_deadline(const test::CapturedCall& call, std::chrono::seconds deadline) {
  ASSERT_TRUE(call.deadline_left);
  // "grpc-timeout" carries a few significant digits and rounds up.
  EXPECT_LE(*call.deadline_left, deadline + 1s);
  EXPECT_GT(*call.deadline_left, deadline - 5s);
}

TEST_F(CallPath, HealthCallIsSentAndLogged) {
  quenlo::HealthResponse reply;
  reply.set_status("ok");
  reply.set_version("2.4.0");
  server.reply("/quenlo.CheckService/Health", reply);

  const auto health = test::run_task(api.client().health());
  EXPECT_EQ(health.version, "2.4.0");

  const auto call = server.last_call();
  EXPECT_EQ(call.path, "/quenlo.CheckService/Health");
  EXPECT_FALSE(call.authorization());
  expect_deadline(call, 20s);
  EXPECT_EQ(test::without_times(api.log_text()),
            "REQ <time>\ngRPC CheckService.Health CheckService.Health\n{}\n\n"
            "RES <time>\ngRPC CheckService.Health CheckService.Health\n"
            "{\n  \"status\": \"ok\",\n  \"version\": \"2.4.0\"\n}\n\n");
}

// The client opens no connection until its first call; the calls made
// 3000 s after the first call over a channel go over a fresh one, and the
// age of that one counts from its own first call.
TEST_F(CallPath, AChannelTakesNewCallsFor3000SecondsFromItsFirstCall) {
  quenlo::HealthResponse reply;
  reply.set_version("2.4.0");
  server.reply("/quenlo.CheckService/Health", reply);
  test::TempDir dir("quenlo-aged");
  app::SupportLogWriter writer(dir / "logs");
  app::NetworkDebugLogStore log(writer);
  test::FakeClock clock;
  std::vector<std::shared_ptr<grpc::Channel>> made;
  auto source = [&] {
    made.push_back(app::create_api_channel(api.config()));
    return made.back();
  };
  app::GrpcApiClient client(api.config(), source, log, {}, clock);
  EXPECT_TRUE(made.empty());
  const auto first = client.channel();
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(first, made[0]);
  EXPECT_EQ(made[0]->GetState(false), GRPC_CHANNEL_IDLE);

  const auto call = [&] { EXPECT_EQ(test::run_task(client.health()).version, "2.4.0"); };
  clock.advance(std::chrono::hours(5));  // nothing has been called yet
  call();
  clock.advance(2999s);
  call();
  EXPECT_EQ(made.size(), 1u);
  clock.advance(1s);
  call();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(client.channel(), made[1]);
  clock.advance(2999s);
  call();
  EXPECT_EQ(made.size(), 2u);
  clock.advance(1s);
  call();
  EXPECT_EQ(made.size(), 3u);
  EXPECT_EQ(server.calls_to("/quenlo.CheckService/Health"), 5u);
}

TEST_F(CallPath, TokenCallCarriesTheBearer) {
  quenlo::ValidTokenResponse reply;
  reply.set_ok(true);
  server.reply("/quenlo.AuthService/ValidAccessToken", reply);
  EXPECT_TRUE(test::run_task(api.client().valid_access_token("tok-123")));
  const auto call = server.last_call();
  EXPECT_EQ(call.authorization(), "Bearer tok-123");
  expect_deadline(call, 20s);
  EXPECT_EQ(api.log_text().find("tok-123"), std::string::npos);
}

TEST_F(CallPath, MailAndFileCallsHaveTheirDeadlines) {
  quenlo::MessageResponse sent;
  sent.set_message("sent");
  server.reply("/quenlo.AuthService/RequestPasswordReset", sent);
  test::run_task(api.client().request_password_reset("a@b.c", "EN-gb"));
  auto call = server.last_call();
  expect_deadline(call, 45s);
  EXPECT_FALSE(call.authorization());
  EXPECT_EQ(call.request<quenlo::RequestPasswordResetRequest>().language(), "en");

  quenlo::IssueLogContentResponse log;
  log.set_filename("quenlo-logs-20261213.zip");
  log.set_data(std::string(25 << 20, 'z'));  // large files fit the receive limit
  server.reply("/quenlo.IssuesService/DownloadIssueLog", log);
  const auto got = test::run_task(api.client().download_issue_log("tok", "iss-1"), 30s);
  EXPECT_EQ(got.data.size(), 25u << 20);
  EXPECT_EQ(got.filename, "quenlo-logs-20261213.zip");
  call = server.last_call();
  expect_deadline(call, 180s);
  EXPECT_EQ(call.authorization(), "Bearer tok");
  EXPECT_EQ(call.request<quenlo::GetIssueRequest>().id(), "iss-1");
  EXPECT_NE(api.log_text().find("  \"data\": \"<bytes: 26214400>\"\n}"), std::string::npos);
}

// A file sent for conversion is put into its request on a worker and arrives
// whole, with the conversion tool's ordinary deadline; the workbook of the
// reply, read on a worker, comes back whole.
TEST_F(CallPath, AConversionIsSentAndAnsweredWhole) {
  quenlo::OmbrelConvertResponse converted;
  converted.mutable_conversion()->set_result_filename("march.xlsx");
  converted.set_xlsx_data(std::string(3 << 20, 'x'));
  server.reply("/quenlo.OmbrelService/Convert", converted);
  const std::string source(4 << 20, 'j');
  app::SharedBytes file(std::vector<std::uint8_t>(source.begin(), source.end()));
  const auto result = test::run_task(api.client().convert("tok", file, "march.json"), 30s);
  EXPECT_EQ(result.xlsx_data.size(), 3u << 20);
  EXPECT_EQ(result.result_filename, "march.xlsx");
  const auto call = server.last_call();
  expect_deadline(call, 20s);
  EXPECT_EQ(call.authorization(), "Bearer tok");
  const auto request = call.request<quenlo::OmbrelConvertRequest>();
  EXPECT_EQ(request.filename(), "march.json");
  EXPECT_EQ(request.data(), source);
}

TEST_F(CallPath, EmptyTokenFailsWithoutTraffic) {
  try {
    test::run_task(api.client().valid_access_token(""));
    FAIL() << "no failure";
  } catch (const app::ApiException& e) {
    EXPECT_EQ(e.http_status, 401);
    EXPECT_EQ(e.client_key, "auth.unauthorized");
  }
  EXPECT_EQ(server.call_count(), 0u);
  EXPECT_EQ(test::without_times(api.log_text()),
            "REQ <time>\ngRPC AuthService.ValidAccessToken AuthService.ValidAccessToken\n{}\n\n"
            "ERR <time>\ngRPC AuthService.ValidAccessToken AuthService.ValidAccessToken\n"
            "\"ApiException(http: 401, clientKey: auth.unauthorized): Необходима авторизация\"\n\n");
}

TEST_F(CallPath, SecretsNeverReachTheLog) {
  quenlo::TokenPairResponse pair;
  pair.set_access_token("eyJhbGciOiJIUzI1NiJ9.eyJleHAiOjE3OTcxOTEzODl9.c2lnbmF0dXJlLXNpZ24");
  pair.set_refresh_token("refresh-secret");
  server.reply("/quenlo.AuthService/Login", pair);
  quenlo::LoginRequest login;
  login.set_email("a@b.c");
  login.set_password("hunter2");
  test::run_task(api.client().call_rpc<AuthStub>("AuthService.Login", login, app::CallOptionsSpec::none(),
                                                 api.client().stubs().auth.get(),
                                                 &AuthStub::PrepareAsyncLogin));
  EXPECT_EQ(server.last_call().request<quenlo::LoginRequest>().password(), "hunter2");

  quenlo::SearchUserAuditRequest audit;
  audit.set_email("who@b.c");
  quenlo::UserAuditSearchResponse found;
  server.reply("/quenlo.RootService/SearchUserAudit", found);
  test::run_task(api.client().call_rpc<RootStub>(
      "RootService.SearchUserAudit", audit, app::CallOptionsSpec::auth("t"), api.client().stubs().root.get(),
      &RootStub::PrepareAsyncSearchUserAudit));

  const std::string text = test::without_times(api.log_text());
  for (const char* secret : {"hunter2", "refresh-secret", "eyJhbGci", "who@b.c"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(text,
            "REQ <time>\ngRPC AuthService.Login AuthService.Login\n"
            "{\n  \"email\": \"a@b.c\",\n  \"password\": \"********\"\n}\n\n"
            "RES <time>\ngRPC AuthService.Login AuthService.Login\n"
            "{\n  \"accessToken\": \"##########\",\n  \"refreshToken\": \"##########\"\n}\n\n"
            "REQ <time>\ngRPC RootService.SearchUserAudit RootService.SearchUserAudit\n"
            "{\n  \"redacted\": true\n}\n\n"
            "RES <time>\ngRPC RootService.SearchUserAudit RootService.SearchUserAudit\n{}\n\n");
}

TEST_F(CallPath, FailureIsLoggedWithItsStatus) {
  server.fail_with_error_info("/quenlo.AuthService/ValidAccessToken", grpc::StatusCode::UNAUTHENTICATED,
                              "expired", test::StandInGrpcServer::error_info("20002", {{"http", "401"}}));
  EXPECT_THROW(test::run_task(api.client().valid_access_token("t")), app::ApiException);
  EXPECT_EQ(
      test::without_times(api.log_text()),
      "REQ <time>\ngRPC AuthService.ValidAccessToken AuthService.ValidAccessToken\n{}\n\n"
      "RES <time>\ngRPC AuthService.ValidAccessToken AuthService.ValidAccessToken [16 UNAUTHENTICATED]\n"
      "{\n  \"grpc_status\": 16,\n  \"grpc_code_name\": \"UNAUTHENTICATED\",\n  \"message\": \"expired\",\n"
      "  \"error_info\": {\n    \"domain\": \"quenlo.app\",\n    \"reason\": \"20002\",\n"
      "    \"metadata\": {\n      \"http\": \"401\"\n    }\n  }\n}\n\n");
}

TEST_F(CallPath, CallsRunConcurrentlyOnTheOneChannel) {
  quenlo::HealthResponse reply;
  reply.set_status("ok");
  server.reply("/quenlo.CheckService/Health", reply);
  struct Runner {
    static app::Task<void> one(app::GrpcApiClient& client, int* done) {
      const auto r = co_await client.health();
      if (r.status == "ok") ++*done;
    }
  };
  int done = 0;
  app::UiScope scope;
  for (int i = 0; i < 20; ++i) scope.spawn(Runner::one(api.client(), &done));
  EXPECT_TRUE(test::run_until([&] { return done == 20; }));
}

TEST_F(CallPath, DestroyingTheAwaitingFrameCancelsTheCall) {
  server.hang("/quenlo.AuthService/ValidAccessToken");
  struct Runner {
    static app::Task<void> wait(app::GrpcApiClient& client, bool* resumed) {
      std::string token = "t";
      auto call = client.valid_access_token(std::move(token));
      co_await std::move(call);
      *resumed = true;
    }
  };
  bool resumed = false;
  {
    app::UiScope scope;
    scope.spawn(Runner::wait(api.client(), &resumed));
    ASSERT_TRUE(test::run_until([&] { return server.call_count() == 1; }));
  }
  EXPECT_TRUE(test::run_until([&] { return server.cancelled_count() == 1; }));
  test::pump_for(100ms);  // the late completion arrives and is dropped
  EXPECT_FALSE(resumed);
}

// Awaits a token check on `client`; `resumed` tells whether the frame went on.
app::Task<void> wait_for_token(app::GrpcApiClient& client, bool* resumed) {
  try {
    auto call = client.valid_access_token("t");
    co_await std::move(call);
  } catch (...) {
  }
  *resumed = true;
}

// A client going away (the program closing) with a call in flight cancels it
// at once instead of waiting out its deadline, and the awaiting frame, whose
// client is gone, is not resumed.
TEST_F(CallPath, DestroyingTheClientCancelsItsCallsInFlight) {
  server.hang("/quenlo.AuthService/ValidAccessToken");
  test::TempDir dir("quenlo-closing");
  app::SupportLogWriter writer(dir / "logs");
  app::NetworkDebugLogStore log(writer);
  bool resumed = false;
  app::UiScope scope;
  {
    app::GrpcApiClient client(api.config(), log);
    scope.spawn(wait_for_token(client, &resumed));
    ASSERT_TRUE(test::run_until([&] { return server.call_count() == 1; }));
  }
  EXPECT_TRUE(test::run_until([&] { return server.cancelled_count() == 1; }));
  test::pump_for(100ms);  // the cancelled completion arrives and reaches no one
  EXPECT_FALSE(resumed);
}

// The same for a call that has finished and whose answer already waits on
// the main loop when the client goes: its frame is not resumed either.
TEST_F(CallPath, AnAnswerWaitingOnTheMainLoopWhenTheClientGoesResumesNoOne) {
  quenlo::ValidTokenResponse valid;
  valid.set_ok(true);
  server.reply("/quenlo.AuthService/ValidAccessToken", valid);
  test::TempDir dir("quenlo-closing");
  app::SupportLogWriter writer(dir / "logs");
  app::NetworkDebugLogStore log(writer);
  bool resumed = false;
  app::UiScope scope;
  {
    app::GrpcApiClient client(api.config(), log);
    // Warm the channel up, so that the call below goes out without the loop.
    test::run_task(client.valid_access_token("warm"));
    scope.spawn(wait_for_token(client, &resumed));
    // The answer arrives and its hand-over is posted, the loop not turning.
    const auto posted = std::chrono::steady_clock::now() + 10s;
    while (!g_main_context_pending(nullptr) && std::chrono::steady_clock::now() < posted)
      std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(g_main_context_pending(nullptr)) << "the answer never reached the main loop";
    EXPECT_FALSE(resumed);
  }
  test::pump_for(100ms);
  EXPECT_FALSE(resumed) << "a frame of the destroyed client was resumed";
}

// A call on the queue as the lower layers see it: its end only counted.
class CountedCall final : public app::GrpcCompletion {
 public:
  explicit CountedCall(std::atomic<int>& finished) : finished_(finished) {}
  void finished() override { ++finished_; }
  void abandon() override { ++abandoned; }
  grpc::ClientContext& context() override { return context_; }
  int abandoned = 0;

 private:
  std::atomic<int>& finished_;
  grpc::ClientContext context_;
};

// Calls that finish and go without ever being delivered leave the queue as
// they go: the queue then goes without reaching them, and abandons only the
// call it still answers for.
TEST_F(CallPath, ACallDestroyedUndeliveredLeavesItsQueue) {
  quenlo::HealthResponse reply;
  reply.set_version("2.4.0");
  server.reply("/quenlo.CheckService/Health", reply);
  server.hang("/quenlo.AuthService/ValidAccessToken");
  auto stub = quenlo::CheckService::NewStub(app::create_api_channel(api.config()));
  auto hanging_stub = quenlo::AuthService::NewStub(app::create_api_channel(api.config()));
  std::atomic<int> finished = 0;
  auto hanging = std::make_shared<CountedCall>(finished);
  quenlo::ValidTokenResponse hanging_reply;
  grpc::Status hanging_status;
  {
    app::GrpcCompletionQueue queue;
    for (int i = 0; i < 3; ++i) {
      auto call = std::make_shared<CountedCall>(finished);
      quenlo::HealthResponse got;
      grpc::Status status;
      call->context().set_deadline(std::chrono::system_clock::now() + 20s);
      auto reader = stub->PrepareAsyncHealth(&call->context(), quenlo::HealthRequest{}, queue.queue());
      reader->StartCall();
      reader->Finish(&got, &status, queue.track(call));
      const auto until = std::chrono::steady_clock::now() + 10s;
      while (finished < i + 1 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
      ASSERT_EQ(finished, i + 1) << "call " << i << " never finished";
      EXPECT_TRUE(status.ok()) << status.error_message();
      call.reset();
      EXPECT_EQ(queue.undelivered_count(), 0u) << "call " << i << " stayed on the queue";
    }
    auto reader = hanging_stub->PrepareAsyncValidAccessToken(
        &hanging->context(), quenlo::ValidAccessTokenRequest{}, queue.queue());
    reader->StartCall();
    reader->Finish(&hanging_reply, &hanging_status, queue.track(hanging));
    ASSERT_TRUE(test::run_until([&] { return server.call_count() == 4u; }));
    EXPECT_EQ(queue.undelivered_count(), 1u);
  }
  EXPECT_EQ(hanging->abandoned, 1);
  EXPECT_EQ(hanging_status.error_code(), grpc::StatusCode::CANCELLED);
}

// A held call's reply is made when it is released, not when it came: it
// follows what changed meanwhile, and a call released refused runs no
// responder (one that records a change records none).
TEST_F(CallPath, AHeldCallIsAnsweredWithWhatItsResponderMakesAtItsRelease) {
  const std::string health = "/quenlo.CheckService/Health";
  std::atomic<int> version = 1;
  std::atomic<int> made = 0;
  server.respond(health, [&](const test::CapturedCall&) {
    ++made;
    quenlo::HealthResponse reply;
    reply.set_version("v" + std::to_string(version.load()));
    return test::ok(reply);
  });
  auto stub = quenlo::CheckService::NewStub(app::create_api_channel(api.config()));
  std::string answered;
  grpc::Status status;
  // One call held, the version moved on meanwhile, then released with `answer`.
  const auto held_call = [&](std::optional<test::ScriptedReply> answer) {
    server.hold(health);
    std::thread caller([&] {
      grpc::ClientContext context;
      context.set_deadline(std::chrono::system_clock::now() + 20s);
      quenlo::HealthResponse reply;
      status = stub->Health(&context, quenlo::HealthRequest{}, &reply);
      answered = reply.version();
    });
    EXPECT_TRUE(test::run_until([&] { return server.held(health) == 1u; }));
    EXPECT_EQ(made, 0) << "the reply was made when the call came";
    version = 2;
    server.release(health, std::move(answer));
    caller.join();
  };

  held_call(std::nullopt);
  EXPECT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(answered, "v2") << "the reply does not follow the state at its release";
  EXPECT_EQ(made, 1);

  made = 0;
  test::ScriptedReply refused;
  refused.code = grpc::StatusCode::UNAVAILABLE;
  refused.message = "the server is restarting";
  held_call(refused);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAVAILABLE);
  EXPECT_EQ(made, 0) << "a refused call ran its responder";
}

}  // namespace
