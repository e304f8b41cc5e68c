#include "app/data/api/loggable_views.h"

#include <gtest/gtest.h>

#include "app/data/api/proto_json.h"
#include "quenlo/auth.pb.h"
#include "quenlo/check.pb.h"
#include "quenlo/common.pb.h"
#include "quenlo/documents.pb.h"
#include "quenlo/info.pb.h"
#include "quenlo/issues.pb.h"
#include "quenlo/legal.pb.h"
#include "quenlo/ombrel.pb.h"
#include "quenlo/workspaces.pb.h"

namespace {

using app::LogRedaction;
using app::LogValue;

// The body the network log writes for a request or a reply.
std::string request_text(const google::protobuf::Message& m) {
  return LogRedaction::to_text(app::request_log_payload(m));
}
std::string reply_text(const google::protobuf::Message& m) {
  return LogRedaction::to_text(app::reply_log_payload(m));
}

TEST(LoggableViews, FixedViewsOfPasswordAndFileRequests) {
  quenlo::LoginRequest login;
  login.set_email("a@b.c");
  login.set_password("hunter2");
  login.mutable_legal()->set_page_url("https://x");
  EXPECT_EQ(app::request_log_payload(login), (LogValue{{"email", "a@b.c"}, {"password", "********"}}));

  quenlo::CreateIssueRequest issue;
  issue.set_summary("s");
  issue.set_data(std::string(1000, 'x'));
  auto* file = issue.add_files();
  file->set_filename("a.png");
  file->set_data("abc");
  EXPECT_EQ(app::request_log_payload(issue),
            (LogValue{{"workspaceId", ""},
                      {"summary", "s"},
                      {"description", ""},
                      {"filename", ""},
                      {"data", "<bytes: 1000>"},
                      {"files", {{{"filename", "a.png"}, {"data", "<bytes: 3>"}}}}}));

  quenlo::IssueLogContentResponse log;
  log.set_filename("quenlo-logs-20261213.zip");
  log.set_content_type("application/zip");
  log.set_data(std::string(20 << 20, 'z'));
  EXPECT_EQ(reply_text(log),
            "{\n  \"filename\": \"quenlo-logs-20261213.zip\",\n  \"contentType\": \"application/zip\",\n"
            "  \"data\": \"<bytes: 20971520>\"\n}");

  quenlo::AclInfoResponse acl;
  auto* role = acl.add_roles();
  role->set_name("ROOT");
  role->set_bit(63);
  EXPECT_EQ(app::reply_log_payload(acl), (LogValue{{"roles", {{{"name", "ROOT"}, {"bit", 63}}}}}));
}

TEST(LoggableViews, EveryBytesFieldIsASizeWhateverItsName) {
  quenlo::OmbrelConvertResponse converted;
  converted.mutable_conversion()->set_source_size(5'000'000'000);
  converted.set_xlsx_data(std::string(300, '\x01'));
  EXPECT_EQ(reply_text(converted),
            "{\n  \"conversion\": {\n    \"sourceSize\": \"5000000000\"\n  },\n  \"xlsxData\": \"<bytes: "
            "300>\"\n}");

  quenlo::UploadLegalDocumentRequest upload;
  upload.set_kind("terms");
  upload.set_data("pdf");
  upload.set_sig_data(std::string(70, 's'));
  EXPECT_EQ(app::request_log_payload(upload),
            (LogValue{{"kind", "terms"}, {"data", "<bytes: 3>"}, {"sigData", "<bytes: 70>"}}));
}

TEST(LoggableViews, SecretsOfSignInAndInvitationsAreMasked) {
  quenlo::OAuthStartResponse start;
  start.set_authorize_url(
      "https://oauth.example/authorize?client_id=q&state=St4t3&redirect_uri=https%3A%2F%2Fq");
  start.set_state("St4t3");
  const std::string start_text = reply_text(start);
  EXPECT_EQ(start_text.find("St4t3"), std::string::npos) << start_text;
  EXPECT_NE(start_text.find("\"state\": \"##########\""), std::string::npos) << start_text;

  quenlo::OAuthCompleteRequest complete;
  complete.set_provider("yandex");
  complete.set_code("c0de");
  complete.set_state("St4t3");
  complete.set_pending_id("p3nd");
  complete.set_device_id("dev");
  EXPECT_EQ(request_text(complete),
            "{\n  \"provider\": \"yandex\",\n  \"code\": \"##########\",\n  \"state\": \"##########\",\n"
            "  \"deviceId\": \"dev\",\n  \"pendingId\": \"##########\"\n}");

  quenlo::OAuthCompleteResponse pair;
  pair.set_pending_id("p3nd");
  pair.set_access_token("eyJa.b.c");
  pair.set_refresh_token("r3fr3sh");
  EXPECT_EQ(reply_text(pair),
            "{\n  \"pendingId\": \"##########\",\n  \"accessToken\": \"##########\",\n"
            "  \"refreshToken\": \"##########\"\n}");

  quenlo::RefreshTokenRequest refresh;
  refresh.set_refresh_token("r");
  refresh.set_access_token("a");
  EXPECT_EQ(request_text(refresh),
            "{\n  \"refreshToken\": \"##########\",\n  \"accessToken\": \"##########\"\n}");

  quenlo::ConnectByInviteRequest by_invite;
  by_invite.set_invite_token("inv1t3");
  EXPECT_EQ(request_text(by_invite), "{\n  \"inviteToken\": \"##########\"\n}");

  quenlo::ListInvitesResponse invites;
  invites.add_invites()->set_token("inv1t3");
  EXPECT_EQ(reply_text(invites).find("inv1t3"), std::string::npos);

  quenlo::TokenPairResponse tokens;
  tokens.set_access_token("a");
  tokens.set_refresh_token("r");
  EXPECT_EQ(reply_text(tokens),
            "{\n  \"accessToken\": \"##########\",\n  \"refreshToken\": \"##########\"\n}");
}

TEST(LoggableViews, Proto3JsonForm) {
  quenlo::HealthResponse health;
  health.set_status("ok");
  (*health.mutable_checks())["db"] = "up";
  EXPECT_EQ(app::proto_to_log_json(health), (LogValue{{"status", "ok"}, {"checks", {{"db", "up"}}}}));

  quenlo::User user;
  user.set_acl(-9223372036854775807LL - 1);
  user.mutable_created_at()->set_seconds(1);
  user.mutable_created_at()->set_nanos(500'000'000);
  user.mutable_updated_at()->set_seconds(1'797'191'389);
  EXPECT_EQ(app::proto_to_log_json(user), (LogValue{{"acl", "-9223372036854775808"},
                                                    {"createdAt", "1970-01-01T00:00:01.500Z"},
                                                    {"updatedAt", "2026-12-13T19:49:49Z"}}));
  EXPECT_EQ(app::proto_to_log_json(quenlo::HealthRequest{}), LogValue::object());
}

TEST(LoggableViews, SensitiveCallsHideTheirRequest) {
  EXPECT_TRUE(app::redact_sensitive_rpc("RootService.SearchUserAudit"));
  EXPECT_TRUE(app::redact_sensitive_rpc("RootService.SearchDeletionJournal"));
  EXPECT_TRUE(app::redact_sensitive_rpc("UserService.ConfirmSelfDeletion"));
  EXPECT_FALSE(app::redact_sensitive_rpc("UserService.RequestSelfDeletion"));
}

}  // namespace
