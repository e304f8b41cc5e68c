// A reply whose bytes do not decode as the method's reply fails the call
// like any gRPC failure (status INTERNAL, logged as the call's failed
// response, an ApiException to the caller), for one call of every service
// family, instead of arriving as an empty message.
#include <gtest/gtest.h>

#include <functional>

#include "app/data/errors/api_exception.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"

namespace {

using Call = std::function<void(app::GrpcApiClient&)>;

// Runs any task type to its end and drops the result, so calls with different reply types all fit
// the single Call signature. The failure thrown by the task passes through to the test's try
// block.
template <template <typename> class Op, typename T>
void run(Op<T> task) {
  test::run_task(std::move(task));
}

// Counts matches that do not overlap, as the search resumes after each one: "aa" occurs twice in
// "aaaa". part must not be empty, since the search advances by its length.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Ties a method's path to the client call that uses it. The two must name the same method: the
// broken reply is scripted under path, so a call to another method would not receive it.
struct Family {
  const char* path;
  Call call;
};

TEST(UndecodableReply, FailsEveryFamilysCallAsAGrpcFailure) {
  const std::string t = "token";
  // One entry per service family. The counts at the end are taken from this array, so a new family
  // needs only a new row. The lambdas that pass a token refer to t, which lives as long as the
  // test.
  const Family families[] = {
      {"/quenlo.AuthService/Login",
       [](app::GrpcApiClient& c) { run(c.login("a@b.ru", "pw", std::nullopt)); }},
      {"/quenlo.UserService/GetCurrentUser", [&](app::GrpcApiClient& c) { run(c.get_current_user(t)); }},
      {"/quenlo.InfoService/GetAclInfo", [](app::GrpcApiClient& c) { run(c.get_acl_info()); }},
      {"/quenlo.CheckService/Health", [](app::GrpcApiClient& c) { run(c.health()); }},
      {"/quenlo.RootService/GetUser", [&](app::GrpcApiClient& c) { run(c.get_user(t, "u1")); }},
      {"/quenlo.OrgsService/ListINNs", [&](app::GrpcApiClient& c) { run(c.list_inns(t)); }},
      {"/quenlo.UnitsService/ListID", [&](app::GrpcApiClient& c) { run(c.list_unit_ids(t)); }},
      {"/quenlo.WsProductsService/ListIDs", [&](app::GrpcApiClient& c) { run(c.list_product_ids(t)); }},
      {"/quenlo.BillingService/GetPlan", [&](app::GrpcApiClient& c) { run(c.get_plan(t, "p1")); }},
      {"/quenlo.WorkspaceService/ListAllIDs",
       [&](app::GrpcApiClient& c) { run(c.list_all_workspace_ids(t)); }},
      {"/quenlo.WsOrgsService/Get", [&](app::GrpcApiClient& c) { run(c.get_ws_org(t, "7700000000")); }},
      {"/quenlo.WsStocksService/ListTopLevelStocks",
       [&](app::GrpcApiClient& c) { run(c.list_top_level_stocks(t)); }},
      {"/quenlo.WsUnitsService/ListID", [&](app::GrpcApiClient& c) { run(c.list_ws_unit_ids(t)); }},
      {"/quenlo.WsReportsService/GetOverSupply",
       [&](app::GrpcApiClient& c) { run(c.get_over_supply(t, "s1")); }},
      {"/quenlo.WsSupplyPlansService/DeleteBatch",
       [&](app::GrpcApiClient& c) { run(c.delete_supply_plan_batch(t, {"p1"})); }},
      {"/quenlo.LegalService/GetCurrentDocuments",
       [](app::GrpcApiClient& c) { run(c.get_current_legal_documents()); }},
      {"/quenlo.DocumentsService/Get", [&](app::GrpcApiClient& c) { run(c.get_document(t, "d1")); }},
      {"/quenlo.OmbrelService/DownloadSource",
       [&](app::GrpcApiClient& c) { run(c.download_source(t, "o1")); }},
      {"/quenlo.NotificationsService/GetUnreadCount",
       [&](app::GrpcApiClient& c) {
         run(c.get_notifications_unread_count(t, "en", std::nullopt, std::nullopt));
       }},
      {"/quenlo.IssuesService/GetIssue", [&](app::GrpcApiClient& c) { run(c.get_issue(t, "i1")); }},
  };
  test::StandInGrpcServer server;
  test::ServerTestClient api(server.endpoint());
  // A field header announcing 127 bytes of which none follow.
  test::ScriptedReply broken;
  // The length 2 is given explicitly, so the string holds exactly these two bytes whatever their
  // values.
  broken.reply_bytes = std::string("\x0a\x7f", 2);
  // All paths are scripted before the first call, and all of them share the same broken bytes.
  for (const auto& family : families) server.script(family.path, broken);

  for (const auto& family : families) {
    SCOPED_TRACE(family.path);
    try {
      family.call(api.client());
      // Does not leave the test, so the remaining families are still tried after one of them
      // wrongly succeeds.
      ADD_FAILURE() << "the call succeeded";
    } catch (const app::ApiException& e) {
      EXPECT_EQ(e.grpc_status, 13);
    } catch (const std::exception& e) {
      // Catching other exceptions here keeps one odd failure from ending the loop, and the trace
      // above names the family concerned.
      ADD_FAILURE() << "another failure: " << e.what();
    }
  }
  // One request per family: each call did reach the server, and none was repeated after its reply
  // failed to decode.
  EXPECT_EQ(server.call_count(), std::size(families));
  const std::string log = api.log_text();
  // Together these three checks pin down the form of the log: one response entry per call, each
  // carrying status 13, and no separate error entry. Counting over the whole text works because
  // the client is used for nothing else.
  EXPECT_EQ(count_of(log, "RES "), std::size(families)) << log;
  EXPECT_EQ(count_of(log, " [13 INTERNAL]"), std::size(families)) << log;
  EXPECT_EQ(log.find("ERR "), std::string::npos) << log;
}

}  // namespace
