// The legal use cases over LegalRepositoryImpl and "authorizedClient",
// against the stand-in gRPC server and the stand-in HTTPS server.
#include "app/domain/usecases/legal_use_cases.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/data/api/legal_acceptance_proto.h"
#include "app/data/errors/api_exception.h"
#include "app/data/repositories/legal_repository_impl.h"
#include "tests/integration/account/account_fixture.h"
#include "tests/support/stand_in_https_server.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The coroutine frame keeps its own copies of the pointer and the code, but not of the vector,
// which must therefore outlive the task.
app::Task<void> record_code(std::vector<int>* codes, int code) {
  codes->push_back(code);
  co_return;
}

// One row of the gRPC table: call runs the use case and checks its answer, check looks at the
// captured request.
struct Operation {
  const char* name;
  std::string path;
  std::function<void()> call;
  std::function<void(const test::CapturedCall&)> check;
  // Chooses the deadline bounds in the loop. Rows that leave it out are held to the short limit.
  bool file_transfer = false;
};

class LegalFamily : public test::AccountFixture {
 protected:
  // The gRPC calls go to the stand-in gRPC server, the HTTPS ones to the
  // stand-in HTTPS server.
  app::ServerConfig both_servers() const {
    // Works on a copy, so the inherited configuration keeps its own REST address.
    app::ServerConfig config = api.config();
    // The base ends in "/api/", which is why the scripted and expected HTTPS paths begin with it,
    // as in "/api/v1/legal/upcoming".
    config.rest_base_url = https.origin() + "/api/";
    return config;
  }
  app::RefreshingApiClient::Callbacks callbacks() {
    auto c = app::token_callbacks(tokens, &ws_tokens);
    // The lambda is not a coroutine itself. It passes a pointer to record_code, whose frame holds
    // what it needs, so nothing depends on the closure's lifetime once the task exists.
    c.on_legal_required = [this](int code) { return record_code(&gate_codes, code); };
    return c;
  }
  // The two access tokens are made with different labels, so comparing the bearer shows which of
  // them a request carried.
  void sign_in_with_workspace() {
    sign_in({account, "refresh-1"});
    ws_tokens.save({token_expiring_in(3600, "workspace"), "ws-refresh"});
  }
  // Scripts a refusal whose legal code travels as text in the error details, next to the HTTP
  // status 403. The gate callback receives the same code as a number.
  void fail_legal(const std::string& path, const char* code) {
    server.fail_with_error_info(path, grpc::StatusCode::FAILED_PRECONDITION, "accept first",
                                test::StandInGrpcServer::error_info(code, {{"http", "403"}}));
  }

  const std::string account = token_expiring_in(3600, "account");
  // Must be declared before authorized, whose callbacks write into it.
  std::vector<int> gate_codes;
  // Must come before base, because both_servers() asks this server for its origin while base is
  // being initialised.
  test::StandInHttpsServer https;
  app::GrpcApiClient base{both_servers(), log};
  app::RefreshingApiClient authorized{base, log, callbacks(), clock};
  app::LegalRepositoryImpl repo{authorized, tokens};
  app::LegalUseCases legal{repo};
};

// The fixed fields feed the list checks: "draft" is what is_draft() reads, and the date is
// compared after parsing.
quenlo::LegalDocumentItem legal_item(const std::string& id, const std::string& kind) {
  quenlo::LegalDocumentItem item;
  item.set_id(id);
  item.set_kind(kind);
  item.set_version("2");
  item.set_status("draft");
  item.set_document_date("2026-04-25");
  return item;
}

// Checks a cookie consent request of either kind. Granting and withdrawing have to carry the same
// fields and differ only in method and message type.
void expect_cookie_request(const test::CapturedCall& call, bool granted) {
  // A generic lambda, because the two request messages are separate classes that share only the
  // names of their accessors.
  const auto check = [](const auto& r) {
    EXPECT_EQ(r.consent_id(), "c1");
    // The callers pass just the id and the choice, so the policy version and the categories are
    // filled in below the use case's interface. Changing them there means changing them here.
    EXPECT_EQ(r.policy_version(), "2026-04-25");
    EXPECT_EQ(std::vector<std::string>(r.categories().begin(), r.categories().end()),
              (std::vector<std::string>{"necessary", "analytics"}));
    // Page address and user agent stay empty for cookie consents, whereas the acceptance request
    // carries both.
    EXPECT_EQ(r.page_url(), "");
    EXPECT_EQ(r.user_agent(), "");
  };
  if (granted) {
    check(call.request<quenlo::GrantCookieConsentRequest>());
  } else {
    check(call.request<quenlo::WithdrawCookieConsentRequest>());
  }
}

// Runs the gRPC operations one by one and checks for each the method, the account bearer, the
// deadline class and the request. Nothing may go over HTTPS.
TEST_F(LegalFamily, EveryGrpcOperationCarriesTheAccountToken) {
  sign_in_with_workspace();  // a workspace pair is never used here
  quenlo::LegalStatusResponse hard;
  hard.set_status("hard");
  server.reply("/quenlo.LegalService/GetLegalStatus", hard);
  quenlo::LegalStatusResponse ok;
  ok.set_status("ok");
  ok.set_is_root(true);
  server.reply("/quenlo.LegalService/AcceptLegal", ok);
  quenlo::LegalFileResponse file;
  file.set_filename("offer.pdf");
  file.set_data("%PDF");
  server.reply("/quenlo.LegalService/DownloadLegalDocument", file);
  quenlo::LegalFileResponse signature;
  // No data is set, and the row still expects the name back, so an empty signature file is not
  // refused.
  signature.set_filename("offer.sig");
  server.reply("/quenlo.LegalService/DownloadLegalSignature", signature);
  quenlo::ListLegalDocumentsResponse all;
  *all.add_items() = legal_item("d2", "privacy");
  *all.add_items() = legal_item("d1", "offer");
  server.reply("/quenlo.LegalService/ListLegalDocuments", all);
  // Serves both the "save source" and the "fork" row, since the two operations use the same
  // method. One row checks the id of this reply, the other its kind.
  server.reply("/quenlo.LegalService/UploadLegalDocument", legal_item("d3", "offer"));
  server.reply("/quenlo.LegalService/DeleteLegalDocument", quenlo::DeleteLegalDocumentResponse{});
  quenlo::ConsentsListResponse consents;
  consents.add_items()->set_kind("cookie");
  consents.add_items()->set_kind("offer");
  server.reply("/quenlo.ConsentService/ListUserConsents", consents);
  server.reply("/quenlo.ConsentService/GrantCookieConsent", quenlo::ConsentResponse{});
  server.reply("/quenlo.ConsentService/WithdrawCookieConsent", quenlo::ConsentResponse{});

  // The id is captured by copy because the returned checker is stored in the table and runs after
  // this call has ended. Archive and source use the ordinary document method with a suffix on the
  // id, such as "d1:archive".
  const auto download_of = [](std::string id) {
    return [id](const test::CapturedCall& call) {
      EXPECT_EQ(call.request<quenlo::DownloadLegalFileRequest>().id(), id);
    };
  };
  // Rows without fields to compare need a callable all the same, as calling an empty std::function
  // throws.
  const auto nothing = [](const test::CapturedCall&) {};
  const std::vector<Operation> operations = {
      {"status", "/quenlo.LegalService/GetLegalStatus",
       [this] { EXPECT_TRUE(test::run_task(legal.get_status()).is_hard()); }, nothing},
      {"accept", "/quenlo.LegalService/AcceptLegal",
       [this] {
         // The third value must not reach the server: the check below expects
         // legal_client_identifier() in its place.
         app::LegalAcceptance acceptance{{{"d1", "offer", "2"}}, "https://quenlo.app/app", "ignored"};
         EXPECT_EQ(test::run_task(legal.accept(acceptance)), (app::LegalUserStatus{"ok", true}));
       },
       [](const test::CapturedCall& call) {
         const auto r = call.request<quenlo::AcceptLegalRequest>();
         ASSERT_EQ(r.legal().items_size(), 1);
         EXPECT_EQ(r.legal().items(0).id(), "d1");
         EXPECT_EQ(r.legal().items(0).version(), "2");
         EXPECT_EQ(r.legal().page_url(), "https://quenlo.app/app");
         EXPECT_EQ(r.legal().user_agent(), app::legal_client_identifier());
       }},
      {"document file", "/quenlo.LegalService/DownloadLegalDocument",
       [this] {
         EXPECT_EQ(test::run_task(legal.download_by_id("d1")),
                   (app::LegalFile{"offer.pdf", {'%', 'P', 'D', 'F'}}));
       },
       download_of("d1"), true},
      {"signature file", "/quenlo.LegalService/DownloadLegalSignature",
       [this] { EXPECT_EQ(test::run_task(legal.download_by_id("d1", true)).filename, "offer.sig"); },
       download_of("d1"), true},
      {"archive", "/quenlo.LegalService/DownloadLegalDocument",
       [this] { test::run_task(legal.download_archive("d1")); }, download_of("d1:archive"), true},
      {"source", "/quenlo.LegalService/DownloadLegalDocument",
       [this] { test::run_task(legal.download_source("d1")); }, download_of("d1:source"), true},
      {"all documents", "/quenlo.LegalService/ListLegalDocuments",
       [this] {
         const auto documents = test::run_task(legal.list_documents());
         ASSERT_EQ(documents.size(), 2u);
         // The reply lists d2 before d1, and the result has to keep that order.
         EXPECT_EQ(documents[0].id, "d2");
         EXPECT_TRUE(documents[1].is_draft());
         // A date without a time is read as midnight UTC of that day.
         EXPECT_EQ(documents[1].document_date, app::parse_iso_date_time("2026-04-25T00:00:00Z"));
       },
       nothing},
      {"save source", "/quenlo.LegalService/UploadLegalDocument",
       [this] { EXPECT_EQ(test::run_task(legal.save_source("offer", "Оферта")).id, "d3"); },
       [](const test::CapturedCall& call) {
         const auto r = call.request<quenlo::UploadLegalDocumentRequest>();
         EXPECT_EQ(r.kind(), "offer");
         // The six Cyrillic letters passed to save_source take two bytes each in UTF-8, twelve in
         // all. Writing them as escapes checks the encoding itself.
         EXPECT_EQ(r.data(), "\xD0\x9E\xD1\x84\xD0\xB5\xD1\x80\xD1\x82\xD0\xB0");
         EXPECT_EQ(r.filename(), "");
         EXPECT_EQ(r.version(), "");
         // The joined text is empty only if each of the four fields is, so one comparison covers
         // them all.
         EXPECT_EQ(r.title() + r.document_date() + r.sig_filename() + r.sig_data(), "");
       },
       true},
      {"fork", "/quenlo.LegalService/UploadLegalDocument",
       [this] { EXPECT_EQ(test::run_task(legal.fork_document("d1", "offer")).kind, "offer"); },
       [](const test::CapturedCall& call) {
         const auto r = call.request<quenlo::UploadLegalDocumentRequest>();
         EXPECT_EQ(r.kind(), "offer");
         // A fork has no method of its own. It is an upload with "fork" as the file name, the
         // source document's id in the version field and no data.
         EXPECT_EQ(r.filename(), "fork");
         EXPECT_EQ(r.version(), "d1");
         EXPECT_EQ(r.data() + r.sig_data() + r.title() + r.document_date() + r.sig_filename(), "");
       },
       true},
      {"delete", "/quenlo.LegalService/DeleteLegalDocument",
       [this] { test::run_task(legal.delete_document("d1")); },
       [](const test::CapturedCall& call) {
         EXPECT_EQ(call.request<quenlo::DeleteLegalDocumentRequest>().id(), "d1");
       }},
      {"own consents", "/quenlo.ConsentService/ListUserConsents",
       [this] {
         const auto got = test::run_task(legal.list_my_consents());
         ASSERT_EQ(got.size(), 2u);
         EXPECT_EQ(got[0].kind, "cookie");
         EXPECT_EQ(got[1].kind, "offer");
       },
       nothing},
      {"grant cookies", "/quenlo.ConsentService/GrantCookieConsent",
       [this] { test::run_task(legal.record_cookie_consent("c1", true)); },
       [](const test::CapturedCall& call) { expect_cookie_request(call, true); }},
      {"withdraw cookies", "/quenlo.ConsentService/WithdrawCookieConsent",
       [this] { test::run_task(legal.record_cookie_consent("c1", false)); },
       [](const test::CapturedCall& call) { expect_cookie_request(call, false); }},
  };
  for (const auto& op : operations) {
    SCOPED_TRACE(op.name);
    // The server counts calls across all rows, so each row compares against the count taken just
    // before it.
    const auto before = server.call_count();
    op.call();
    // Exactly one new call also rules out a refresh or a repeat. It is an ASSERT because otherwise
    // last_call() could belong to an earlier row.
    ASSERT_EQ(server.call_count(), before + 1);
    const auto call = server.last_call();
    EXPECT_EQ(call.path, op.path);
    EXPECT_EQ(call.authorization(), "Bearer " + account);
    // Stops the test if the call had no deadline, since the value is dereferenced right below.
    ASSERT_TRUE(call.deadline_left);
    if (op.file_transfer) {
      // What is left on arrival is a little less than what the client set, so the bound sits below
      // the full limit. A 20 s call could not pass it.
      EXPECT_GT(*call.deadline_left, 170s);
    } else {
      EXPECT_LT(*call.deadline_left, 25s);  // 20 s, give or take the header's rounding
    }
    op.check(call);
  }
  EXPECT_TRUE(https.requests().empty());
}

// Covers the operations on anonymous visitors' consents, which use HTTPS only. A workspace pair is
// stored as well, so the bearer check shows that the account token is chosen over it.
TEST_F(LegalFamily, AnonymousCookieConsentsGoOverHttpsWithTheAccountToken) {
  sign_in_with_workspace();
  // Three records are sent but two are expected back: the one with an empty consent id is dropped.
  // The spaces around the first IP must be trimmed.
  const json items = {{"items",
                       {{{"consent_id", "c 1"}, {"action", "granted"}, {"ip", " 10.0.0.1 "}},
                        {{"consent_id", "c 1"}, {"action", "withdrawn"}},
                        {{"consent_id", ""}, {"action", "granted"}}}}};
  https.reply_json("GET", "/api/v1/root/cookie-consents", 200, items);
  // The id contains a space, which would break an HTTP request line if sent raw. The path is
  // scripted and compared here in its readable form.
  https.reply_json("GET", "/api/v1/root/cookie-consents/c 1", 200, items);
  // This reply and the next have empty bodies, one with 200 and one with 204. Neither operation
  // may fail for lack of JSON.
  https.reply("POST", "/api/v1/root/cookie-consents/c 1/withdraw", {200, "", "application/json"});
  https.reply("DELETE", "/api/v1/root/cookie-consents/c 1", {204, "", "application/json"});

  const auto all = test::run_task(legal.list_anonymous_cookie_consents());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].ip, "10.0.0.1");
  EXPECT_EQ(test::run_task(legal.anonymous_cookie_consent_history("c 1")).size(), 2u);
  test::run_task(legal.withdraw_anonymous_cookie_consent("c 1"));
  test::run_task(legal.delete_withdrawn_anonymous_cookie_consent("c 1"));

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"GET", "/api/v1/root/cookie-consents"},
      {"GET", "/api/v1/root/cookie-consents/c 1"},
      {"POST", "/api/v1/root/cookie-consents/c 1/withdraw"},
      {"DELETE", "/api/v1/root/cookie-consents/c 1"},
  };
  // An ASSERT, because the loop below indexes the recorded requests by the expected size.
  ASSERT_EQ(https.requests().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& request = https.requests()[i];
    EXPECT_EQ(std::make_pair(request.method, request.path), expected[i]);
    EXPECT_EQ(request.authorization(), "Bearer " + account) << request.path;
  }

  // Without an id the history reads the whole collection.
  EXPECT_EQ(test::run_task(legal.anonymous_cookie_consent_history("")).size(), 2u);
  // One request beyond the four above, so the empty id leads to a single read.
  ASSERT_EQ(https.requests().size(), expected.size() + 1);
  EXPECT_EQ(https.requests().back().path, "/api/v1/root/cookie-consents");
  EXPECT_EQ(server.call_count(), 0u);
}

// Nobody signs in here. The two public reads must work and carry no bearer, while the other
// operations must fail for lack of a session.
TEST_F(LegalFamily, OnlyTheCurrentAndUpcomingDocumentsNeedNoSession) {
  quenlo::LegalCurrentResponse current;
  *current.add_documents() = legal_item("d1", "offer");
  server.reply("/quenlo.LegalService/GetCurrentDocuments", current);
  // The id is a number in the JSON and has to come out as the text "7".
  https.reply_json("GET", "/api/v1/legal/upcoming", 200, {{"documents", {{{"id", 7}, {"kind", "offer"}}}}});

  EXPECT_EQ(test::run_task(legal.get_current_documents()).documents.size(), 1u);
  EXPECT_FALSE(server.last_call().authorization());
  const auto upcoming = test::run_task(legal.list_upcoming_documents());
  ASSERT_EQ(upcoming.size(), 1u);
  EXPECT_EQ(upcoming[0].id, "7");
  EXPECT_FALSE(https.requests().back().authorization());

  // A new use case that needs a session belongs in this list; the test cannot notice one that is
  // left out.
  const std::vector<std::pair<const char*, std::function<void()>>> others = {
      {"status", [this] { test::run_task(legal.get_status()); }},
      {"accept", [this] { test::run_task(legal.accept({})); }},
      {"consents", [this] { test::run_task(legal.list_my_consents()); }},
      {"cookies", [this] { test::run_task(legal.record_cookie_consent("c1", true)); }},
      {"file", [this] { test::run_task(legal.download_by_id("d1")); }},
      {"archive", [this] { test::run_task(legal.download_archive("d1")); }},
      {"source", [this] { test::run_task(legal.download_source("d1")); }},
      {"list", [this] { test::run_task(legal.list_documents()); }},
      {"save", [this] { test::run_task(legal.save_source("offer", "x")); }},
      {"fork", [this] { test::run_task(legal.fork_document("d1", "offer")); }},
      {"delete", [this] { test::run_task(legal.delete_document("d1")); }},
      {"anonymous", [this] { test::run_task(legal.list_anonymous_cookie_consents()); }},
      {"history", [this] { test::run_task(legal.anonymous_cookie_consent_history("c1")); }},
      {"withdraw", [this] { test::run_task(legal.withdraw_anonymous_cookie_consent("c1")); }},
      {"remove", [this] { test::run_task(legal.delete_withdrawn_anonymous_cookie_consent("c1")); }},
  };
  for (const auto& [name, call] : others) EXPECT_THROW(call(), app::SessionStateError) << name;
  // The single call on each server is the public read made above, so none of the fifteen refused
  // operations sent anything.
  EXPECT_EQ(server.call_count(), 1u);
  EXPECT_EQ(https.requests().size(), 1u);
}

// The same kind of refusal is scripted for operations that must leave the gate shut and for others
// that must open it, so the second group proves that the callback works at all.
TEST_F(LegalFamily, StatusAndAcceptanceNeverOpenTheLegalGate) {
  sign_in({account, "refresh-1"});
  fail_legal("/quenlo.LegalService/GetLegalStatus", "70000");
  fail_legal("/quenlo.LegalService/AcceptLegal", "70001");
  fail_legal("/quenlo.LegalService/ListLegalDocuments", "70001");
  // Over HTTPS the code stands in the JSON body, here as a number, and must reach the same
  // callback as a code sent over gRPC.
  https.reply("GET", "/api/v1/root/cookie-consents",
              {403, R"({"code":70000,"http":403})", "application/json"});

  EXPECT_THROW(test::run_task(legal.get_status()), app::ApiException);
  EXPECT_THROW(test::run_task(legal.accept({})), app::ApiException);
  // Has to be checked at this point, because the next two calls do add codes. Status and
  // acceptance still throw; only the callback is left out.
  EXPECT_TRUE(gate_codes.empty());
  EXPECT_THROW(test::run_task(legal.list_documents()), app::ApiException);
  EXPECT_THROW(test::run_task(legal.list_anonymous_cookie_consents()), app::ApiException);
  // The codes differ, so the list shows the order: 70001 from the gRPC document list first, then
  // 70000 from the HTTPS read. Each failure is reported once.
  EXPECT_EQ(gate_codes, (std::vector<int>{70001, 70000}));
}

}  // namespace
