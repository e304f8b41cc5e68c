#include <gtest/gtest.h>

#include "app/data/errors/api_exception.h"
#include "app/data/errors/app_error_codes.h"
#include "app/data/errors/error_locale.h"
#include "app/data/errors/grpc_error.h"
#include "app/data/errors/http_error.h"

namespace {

using app::ApiException;
using app::AppErrorText;
using app::GrpcFailure;
using app::LogValue;

google::protobuf::Any pack(const google::rpc::ErrorInfo& info) {
  google::protobuf::Any any;
  any.set_type_url("type.googleapis.com/google.rpc.ErrorInfo");
  any.set_value(info.SerializeAsString());
  return any;
}

google::rpc::ErrorInfo info(std::string reason, std::map<std::string, std::string> metadata,
                            std::string domain = "quenlo.app") {
  google::rpc::ErrorInfo i;
  i.set_reason(std::move(reason));
  i.set_domain(std::move(domain));
  for (auto& [k, v] : metadata) (*i.mutable_metadata())[k] = v;
  return i;
}

TEST(ApiException, TextForm) {
  EXPECT_STREQ(ApiException::unauthorized().what(),
               "ApiException(http: 401, clientKey: auth.unauthorized): Необходима авторизация");
  EXPECT_EQ(ApiException(401, 20002, 5, "m", std::nullopt, "d").to_string(),
            "ApiException(http: 401, code: 20002, grpc: 5): m [d]");
  EXPECT_EQ(ApiException(0, std::nullopt, 13, "", std::nullopt, "").to_string(),
            "ApiException(http: 0, grpc: 13): ");
  EXPECT_EQ(app::SessionExpiredException(std::string(app::kSessionExpiredMessage)).to_string(),
            "SessionExpiredException: Сессия истекла, выполните вход заново");
  EXPECT_EQ((AppErrorText{"en", "Bad"}).to_string(), "en: Bad");
}

TEST(ErrorLocale, NormalisesAndPicks) {
  EXPECT_EQ(app::normalize_app_error_locale("EN-us"), "en");
  EXPECT_EQ(app::normalize_app_error_locale("de"), "ru");
  EXPECT_EQ(app::read_app_error_locale([]() -> std::string { throw std::runtime_error("no theme"); }), "ru");
  EXPECT_EQ(app::read_app_error_locale({}), "ru");

  const std::vector<AppErrorText> both = {{"EN", "Hello"}, {"ru", "Привет"}};
  EXPECT_EQ(app::pick_localized_text(both, "en"), "Hello");
  EXPECT_EQ(app::pick_localized_text(both, "ru"), "Привет");
  EXPECT_EQ(app::pick_localized_text({{"en", "Only English"}}, "ru"), "Only English");
  EXPECT_EQ(app::pick_localized_text({{"de", "Hallo"}, {"ru", ""}}, "ru"), "Hallo");
  EXPECT_EQ(app::pick_localized_text({{"ru", "a"}, {"ru", "b"}, {"en", ""}}, "en"), "b");
  EXPECT_EQ(app::pick_localized_text({}, "en"), "");
}

TEST(GrpcErrorModel, ConversionsWithoutTheWire) {
  GrpcFailure record;
  record.code = 5;
  record.details = std::vector{
      pack(info("20002", {{"http", "401"}, {"message_en", "Expired"}, {"message_ru", "Истекла"}}))};
  const auto ru = app::api_exception_from_grpc(record, "ru");
  EXPECT_EQ(ru.to_string(), "ApiException(http: 401, code: 20002, grpc: 5): Истекла");
  EXPECT_EQ(ru.texts, (std::vector<AppErrorText>{{"en", "Expired"}, {"ru", "Истекла"}}));
  EXPECT_EQ(ru.detail, "");
  EXPECT_EQ(app::api_exception_from_grpc(record, "en").message, "Expired");

  // A record without a number and a message is ignored; so is another domain.
  GrpcFailure unusable;
  unusable.code = 14;
  unusable.details =
      std::vector{pack(info("oops", {})), pack(info("20000", {{"message_en", "x"}}, "other.app"))};
  EXPECT_EQ(app::api_exception_from_grpc(unusable, "ru").to_string(),
            "ApiException(http: 503, grpc: 14, clientKey: common.network_error): ");

  GrpcFailure proxied;
  proxied.code = 2;
  proxied.trailers = {{":status", "413"}};
  EXPECT_EQ(app::api_exception_from_grpc(proxied, "ru").client_key, "common.payload_too_large");
  proxied.trailers = {{"status", "abc"}, {"http-status", "413"}};
  EXPECT_EQ(app::api_exception_from_grpc(proxied, "ru").http_status, 413);
  proxied.trailers.clear();
  proxied.message = "HTTP connection completed with 413 instead of 200";
  EXPECT_EQ(app::api_exception_from_grpc(proxied, "ru").http_status, 413);
  proxied.message = "Received http2 header with status: 502";
  EXPECT_EQ(app::grpc_failure_http_status(proxied), 502);
  EXPECT_EQ(app::api_exception_from_grpc(proxied, "ru").client_key, "common.unknown_error");

  GrpcFailure bare;
  bare.code = 13;
  EXPECT_EQ(app::api_exception_from_grpc(bare, "ru").message,
            "gRPC Error (code: 13, codeName: INTERNAL, message: null, details: [], trailers: {})");
}

TEST(GrpcErrorModel, LogPayloadAndLine) {
  GrpcFailure failure;
  failure.code = 16;
  failure.message = "no";
  failure.details = std::vector{pack(info("20000", {{"http", "401"}, {"detail", "jwt"}}))};
  EXPECT_EQ(app::raw_grpc_error_log_payload(failure),
            (LogValue{{"grpc_status", 16},
                      {"grpc_code_name", "UNAUTHENTICATED"},
                      {"message", "no"},
                      {"error_info",
                       {{"domain", "quenlo.app"},
                        {"reason", "20000"},
                        {"metadata", {{"detail", "jwt"}, {"http", "401"}}}}}}));
  failure.details = std::vector{pack(info("1", {}, "other"))};
  failure.message.reset();
  const LogValue other = app::raw_grpc_error_log_payload(failure);
  EXPECT_TRUE(other["message"].is_null());
  EXPECT_EQ(other["details"][0]["@type"], "type.googleapis.com/google.rpc.ErrorInfo");
  EXPECT_EQ(other["details"][0]["domain"], "other");

  EXPECT_EQ(app::grpc_status_text(4), "4 DEADLINE_EXCEEDED");
  EXPECT_EQ(app::grpc_status_text(17), "17 UNKNOWN");
  EXPECT_EQ(
      app::api_exception_log_line(ApiException::unauthorized(), "A.B", "gRPC"),
      "gRPC A.B code=null http=401 grpc=null clientKey=auth.unauthorized message=Необходима авторизация");
  EXPECT_EQ(app::api_exception_log_line(ApiException(0, 1, 2, "m"), std::nullopt, std::nullopt),
            "code=1 http=0 grpc=2 clientKey=null message=m");
}

TEST(AppErrorCodes, RecognisesRefreshableAuthTexts) {
  for (const char* yes : {"Unauthorized", "  INVALID TOKEN ", "token expired", "Invalid Session",
                          "Не авторизован", "недействительный токен", "СРОК ДЕЙСТВИЯ ТОКЕНА ИСТЁК",
                          "сессия недействительна", " 20004 : anything", "20000", "20003: expired"}) {
    EXPECT_TRUE(app::AppErrorCodes::looks_like_refreshable_auth_text(yes)) << yes;
  }
  for (const char* no :
       {"20001: nope", "token expired now", "please sign in: unauthorized", "", "x20000:", "\xFF\xFE"}) {
    EXPECT_FALSE(app::AppErrorCodes::looks_like_refreshable_auth_text(no)) << no;
  }
  EXPECT_EQ(app::AppErrorCodes::first_refreshable_auth_text({"not found", "TOKEN EXPIRED ", "20000"}),
            "TOKEN EXPIRED ");
  EXPECT_FALSE(app::AppErrorCodes::first_refreshable_auth_text({"not found"}));
}

TEST(HttpErrorModel, BodiesAndFailures) {
  const LogValue ru_body = {{"message", {{{"lang", " RU "}, {"text", "  Ошибка  "}}}}};
  const auto ru = app::api_exception_from_http_body(ru_body, "ru", 400);
  ASSERT_TRUE(ru);
  EXPECT_EQ(ru->message, "Ошибка");
  EXPECT_EQ(ru->http_status, 400);
  EXPECT_FALSE(ru->code);

  const auto coded =
      app::api_exception_from_http_body(R"({"code":"40001","http":"409","grpc":6,"detail":"d"})", "en", 400);
  ASSERT_TRUE(coded);
  EXPECT_EQ(coded->to_string(), "ApiException(http: 409, code: 40001, grpc: 6):  [d]");
  EXPECT_FALSE(app::api_exception_from_http_body(LogValue::object(), "en", 400));
  EXPECT_FALSE(app::api_exception_from_http_body("not json", "en", 400));
  const std::string bytes = R"({"code": 20000})";
  EXPECT_EQ(
      app::api_exception_from_http_body(LogValue::binary({bytes.begin(), bytes.end()}), "en", 401)->code,
      20000);

  EXPECT_EQ(app::parse_message_list(LogValue{{{"lang", 5}}, "x", {{"text", nullptr}}}),
            (std::vector<AppErrorText>{{"5", ""}}));
  EXPECT_EQ(app::parse_catalog_code(401.0), std::nullopt);
  EXPECT_EQ(app::parse_catalog_code(" 42 "), 42);

  app::HttpFailure f;
  f.kind = app::HttpFailureKind::kBadResponse;
  f.status = 413;
  f.body = LogValue::object();
  EXPECT_EQ(app::api_exception_from_http_failure(f, "en").client_key, "common.payload_too_large");
  f.status = 500;
  EXPECT_EQ(app::api_exception_from_http_failure(f, "en").to_string(),
            "ApiException(http: 500, clientKey: common.unknown_error): ");
  f.socket_error = "Connection reset";
  EXPECT_EQ(app::api_exception_from_http_failure(f, "en").message, "Connection reset");
  f.kind = app::HttpFailureKind::kReceiveTimeout;
  EXPECT_EQ(app::api_exception_from_http_failure(f, "en").to_string(),
            "ApiException(http: 500, clientKey: common.timeout): ");
  f.kind = app::HttpFailureKind::kBadCertificate;
  EXPECT_EQ(app::api_exception_from_http_failure(f, "en").client_key, "common.network_error");
}

}  // namespace
