// Every row of the mapping from a gRPC failure to ApiException, with the
// failures produced for real: statuses and error records sent by the
// stand-in server, an expired deadline, a server that is not there, an
// HTTP 413 from a bare HTTP/2 server and a reply over the receive limit.
#include <gtest/gtest.h>

#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/errors/api_exception.h"
#include "tests/integration/server/log_text.h"
#include "tests/support/http2_status_server.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"

namespace {

using namespace std::chrono_literals;
using CheckStub = quenlo::CheckService::Stub;
constexpr const char* kHealth = "/quenlo.CheckService/Health";

// Runs the call on the main loop and returns its ApiException as a value, so a test can check
// several fields of one failure. Other exception types pass through uncaught, and a call that
// succeeds falls through to the throw below, so the test fails instead of checking an invented
// error.
template <typename T>
app::ApiException failure_of(app::Task<T> call) {
  try {
    test::run_task(std::move(call), 30s);
  } catch (const app::ApiException& e) {
    return e;
  }
  throw std::runtime_error("the call did not fail with ApiException");
}

class ErrorMapping : public ::testing::Test {
 protected:
  // Read by the callback given to api each time the callback runs, so a test changes the user's
  // language by assigning here between calls.
  std::string locale = "ru";
  // Must stay above api, which is constructed from this server's endpoint and, being declared
  // later, is destroyed first.
  test::StandInGrpcServer server;
  test::ServerTestClient api{server.endpoint(), [this] { return locale; }};
};

TEST_F(ErrorMapping, EveryStatusWithoutARecord) {
  // Codes 1 to 16 are gRPC's failure statuses; 0 is OK and would produce no exception to inspect.
  for (int code = 1; code <= 16; ++code) {
    // The number in the message differs on each turn, so an answer left over from the previous
    // turn would fail the message check.
    server.fail(kHealth, static_cast<grpc::StatusCode>(code), "status " + std::to_string(code));
    const auto e = failure_of(api.client().health());
    SCOPED_TRACE(code);
    EXPECT_EQ(e.grpc_status, code);
    // Without an error record there is neither a service code nor texts by language, so the client
    // key has to choose what the user reads.
    EXPECT_FALSE(e.code);
    EXPECT_FALSE(e.texts);
    EXPECT_EQ(e.message, "status " + std::to_string(code));
    switch (code) {
      case 4:
        EXPECT_EQ(e.http_status, 408);
        EXPECT_EQ(e.client_key, "common.timeout");
        break;
      case 8:
        EXPECT_EQ(e.http_status, 413);
        EXPECT_EQ(e.client_key, "common.payload_too_large");
        break;
      case 14:
        EXPECT_EQ(e.http_status, 503);
        EXPECT_EQ(e.client_key, "common.network_error");
        break;
      default:
        // Zero stands for "no HTTP status". Only 4, 8 and 14 get one from the bare gRPC code; even
        // 16 UNAUTHENTICATED stays at 0 here and is not turned into 401.
        EXPECT_EQ(e.http_status, 0);
        EXPECT_EQ(e.client_key, "common.unknown_error");
    }
  }
  // Read once after the loop, so it covers all sixteen failures. The newline in the patterns below
  // proves that nothing follows the status on its log line.
  const std::string log = api.log_text();
  EXPECT_NE(log.find("CheckService.Health CheckService.Health [4 DEADLINE_EXCEEDED]\n"), std::string::npos);
  EXPECT_NE(log.find("CheckService.Health CheckService.Health [16 UNAUTHENTICATED]\n"), std::string::npos);
}

TEST_F(ErrorMapping, StatusWithoutAMessageShowsTheWholeFailure) {
  server.fail(kHealth, grpc::StatusCode::INTERNAL, "");
  const auto e = failure_of(api.client().health());
  EXPECT_EQ(e.client_key, "common.unknown_error");
  // rfind with position 0 can match only at the start, so a result of 0 is a prefix test. The text
  // after the prefix is left open and is printed if the check fails.
  EXPECT_EQ(e.message.rfind("gRPC Error (code: 13, codeName: INTERNAL, message: null", 0), 0u) << e.message;
}

TEST_F(ErrorMapping, ServiceRecordChoosesTheUsersLanguage) {
  // The record disagrees with the call on purpose: the call says NOT_FOUND (5) and "not found",
  // the record says 401 and gives two texts. The result keeps grpc 5 but takes the HTTP status and
  // the message from the record.
  server.fail_with_error_info(
      kHealth, grpc::StatusCode::NOT_FOUND, "not found",
      test::StandInGrpcServer::error_info(
          "20002", {{"http", "401"}, {"message_en", "Session expired"}, {"message_ru", "Сессия истекла"}}));
  const auto ru = failure_of(api.client().health());
  EXPECT_EQ(ru.to_string(), "ApiException(http: 401, code: 20002, grpc: 5): Сессия истекла");
  // Each message_ key becomes one text, with the rest of the key as its language: message_en gives
  // {"en", ...}.
  EXPECT_EQ(ru.texts, (std::vector<app::AppErrorText>{{"en", "Session expired"}, {"ru", "Сессия истекла"}}));
  EXPECT_EQ(ru.detail, "");
  EXPECT_FALSE(ru.client_key);
  // The server still answers with the same record, so only the locale differs. "EN-us" has to find
  // the "en" text, which means letter case and region do not count.
  locale = "EN-us";
  EXPECT_EQ(failure_of(api.client().health()).message, "Session expired");
}

TEST_F(ErrorMapping, ServiceRecordVariants) {
  struct Case {
    const char* name;
    grpc::StatusCode status;
    const char* message;
    google::rpc::ErrorInfo info;
    // The complete to_string() output, so a part that should be absent, such as clientKey, is
    // checked along with those present.
    std::string expected;
  };
  using S = test::StandInGrpcServer;
  // In order: a lone English text still beats the status message "m"; the record's grpc 16
  // replaces the call's 3, and its detail follows in brackets; an http value of "x" counts as 0
  // while the code 40001 still holds; the code "oops" is no number, so the whole record is dropped
  // and 14 maps to 503 as usual; a record from another domain changes nothing, even with a Russian
  // text.
  const Case cases[] = {
      {"only English under Russian", grpc::StatusCode::FAILED_PRECONDITION, "m",
       S::error_info("70000", {{"http", "451"}, {"message_en", "Accept the terms"}}),
       "ApiException(http: 451, code: 70000, grpc: 9): Accept the terms"},
      {"grpc and detail from the record", grpc::StatusCode::INVALID_ARGUMENT, "m",
       S::error_info("21024", {{"grpc", "16"}, {"detail", "ws gone"}}),
       "ApiException(http: 0, code: 21024, grpc: 16): m [ws gone]"},
      {"code without any message", grpc::StatusCode::INVALID_ARGUMENT, "",
       S::error_info("40001", {{"http", "x"}}), "ApiException(http: 0, code: 40001, grpc: 3): "},
      {"unusable record falls back", grpc::StatusCode::UNAVAILABLE, "", S::error_info("oops", {}),
       "ApiException(http: 503, grpc: 14, clientKey: common.network_error): "},
      {"other domain is ignored", grpc::StatusCode::PERMISSION_DENIED, "denied",
       S::error_info("20000", {{"message_ru", "чужое"}}, "other.app"),
       "ApiException(http: 0, grpc: 7, clientKey: common.unknown_error): denied"},
  };
  for (const auto& c : cases) {
    server.fail_with_error_info(kHealth, c.status, c.message, c.info);
    EXPECT_EQ(failure_of(api.client().health()).to_string(), c.expected) << c.name;
  }
}

TEST_F(ErrorMapping, ExpiredDeadline) {
  // The server never answers, so only the client's own deadline can end the call.
  server.hang(kHealth);
  // Goes through call_rpc instead of health() in order to set a 300 ms deadline, far below the 30
  // s that failure_of allows.
  const auto e = failure_of(api.client().call_rpc<CheckStub>(
      "CheckService.Health", quenlo::HealthRequest{}, app::CallOptionsSpec::exact({300ms, std::nullopt}),
      api.client().stubs().check.get(), &CheckStub::PrepareAsyncHealth));
  EXPECT_EQ(e.to_string(), "ApiException(http: 408, grpc: 4, clientKey: common.timeout): Deadline Exceeded");
  EXPECT_NE(api.log_text().find("[4 DEADLINE_EXCEEDED]"), std::string::npos);
}

TEST(ErrorMappingWithoutServer, NothingListening) {
  // Declared outside the inner block because the port number is needed after the server that held
  // it is gone.
  int port;
  {
    test::StandInGrpcServer gone;  // take a free port, then release it
    port = gone.port();
  }
  test::ServerTestClient api("127.0.0.1:" + std::to_string(port));
  const auto e = failure_of(api.client().health());
  EXPECT_EQ(e.http_status, 503);
  EXPECT_EQ(e.grpc_status, 14);
  EXPECT_EQ(e.client_key, "common.network_error");
}

// gRPC C++ reports a bare HTTP 413 reply as status UNKNOWN with the message
// "Received http2 header with status: 413" and no trailers; the HTTP status
// is read from that message.
TEST(ErrorMappingWithoutServer, HttpPayloadTooLarge) {
  test::Http2StatusServer proxy(413);
  test::ServerTestClient api(proxy.endpoint());
  const auto e = failure_of(api.client().health());
  EXPECT_EQ(e.grpc_status, 2);
  EXPECT_EQ(e.message, "Received http2 header with status: 413");
  EXPECT_EQ(e.http_status, 413);
  EXPECT_EQ(e.client_key, "common.payload_too_large");
  // A single answer shows that the client did not send the call again after the 413.
  EXPECT_EQ(proxy.answered(), 1);
}

TEST(ErrorMappingWithoutServer, OtherHttpStatusesKeepTheirMapping) {
  test::Http2StatusServer gateway(502);
  test::ServerTestClient api(gateway.endpoint());
  const auto e = failure_of(api.client().health());
  EXPECT_EQ(e.grpc_status, 14);  // gRPC's own mapping of a bad gateway
  EXPECT_EQ(e.client_key, "common.network_error");
}

TEST_F(ErrorMapping, ReplyOverTheReceiveLimit) {
  quenlo::HealthResponse huge;
  // 33 << 20 is 34,603,008 bytes (33 MiB) in one field. The server sends it as a normal reply; the
  // failure arises when the client receives it.
  huge.set_status(std::string(33 << 20, 'x'));
  server.reply(kHealth, huge);
  const auto e = failure_of(api.client().health());
  // gRPC reports an oversized message as RESOURCE_EXHAUSTED (8), so a reply that is too large ends
  // in the same 413 mapping as status 8 above.
  EXPECT_EQ(e.grpc_status, 8);
  EXPECT_EQ(e.http_status, 413);
  EXPECT_EQ(e.client_key, "common.payload_too_large");
}

}  // namespace
