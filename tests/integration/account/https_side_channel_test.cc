// The plain HTTPS side channel against the stand-in HTTPS server: every
// endpoint's request (method, path, query, headers, JSON body) and the
// reading of its reply, the JSON error bodies, and the failure kinds (an
// untrusted server, the time limit, a reply that is not an object).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/core/async/ui_scope.h"
#include "app/data/errors/api_exception.h"
#include "app/data/https/billing_plan_http.h"
#include "app/data/https/legal_http.h"
#include "app/data/https/promo_admin_http.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_https_server.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so replies and captured requests never carry over
// from one test to the next. Members are built in declaration order and depend on it: the config
// needs the running server's endpoint and the temporary directory, and the channel needs the
// config.
class SideChannel : public ::testing::Test {
 protected:
  // Valid only once a request has reached the server: back() on an empty list is undefined.
  const test::CapturedHttpRequest& last() const { return server.requests().back(); }
  // Throws when the last request had no JSON body, so calls that send none compare last().body
  // directly.
  json last_body() const { return json::parse(last().body); }

  test::TempDir dir;
  test::StandInHttpsServer server;
  app::ServerConfig config = test::point_client_at(server.endpoint(), dir);
  test::FakeClock clock;
  // ErrorBodies relies on this value: its full record lists an "en" text first, yet the "ru" one
  // is expected.
  std::string locale = "ru";
  // The callback captures the fixture and reads locale when it is called, not when the channel is
  // built.
  app::HttpsSideChannel http{config, [this] { return locale; }};
};

// 2026-12-13T16:43:09.000Z as a local date.
app::DateTime sample_date() {
  // The conversion keeps the instant but clears the utc flag. Request bodies built from this date
  // therefore show whether the code turns local dates back into UTC.
  return app::parse_iso_date_time("2026-12-13T16:43:09Z")->to_local();
}

// The id is a json value so that a test can pass a number as well as a text. Two fields are chosen
// to exercise conversions: a discount with a fraction, and an end date with both an offset and
// half a second.
json promo_json(json id) {
  return {{"id", std::move(id)},
          {"code", "SPRING"},
          {"source", "mail"},
          {"discount_percent", 15.9},
          {"valid_from", "2026-12-13T16:43:09Z"},
          {"valid_until", "2027-01-13T16:43:09.5+03:00"},
          {"is_active", true},
          {"redemption_count", 4}};
}

// A slash inside an id must become %2F, or the id would add a level to the path; a question mark
// or hash would end the path early. Text outside ASCII is escaped byte by byte, so the two
// Cyrillic letters, two UTF-8 bytes each, give four escapes.
TEST(PathSegment, IdsAreOneEncodedSegment) {
  EXPECT_EQ(app::path_segment("p/1"), "p%2F1");
  EXPECT_EQ(app::path_segment("c 1?x#y"), "c%201%3Fx%23y");
  EXPECT_EQ(app::path_segment("ид"), "%D0%B8%D0%B4");
  EXPECT_EQ(app::path_segment("a-b_c.d~e"), "a-b_c.d~e");
  // An empty segment or a dot segment would make the URL name a different resource, and escaping
  // cannot help because dots are legal characters. Such ids are refused instead.
  for (const char* bad : {"", ".", ".."}) EXPECT_THROW(app::path_segment(bad), std::invalid_argument) << bad;
}

TEST_F(SideChannel, RequestsGoBelowTheRestBase) {
  app::HttpsRequest request;
  request.path = "/v1/billing/promo";
  request.query = {{"search", "a&b=c"}};
  // The request path starts with a slash but is still appended below /api rather than replacing
  // it. Inside the value, & and = are escaped, so "a&b=c" stays one parameter.
  EXPECT_EQ(http.url_of(request), "https://" + server.endpoint() + "/api/v1/billing/promo?search=a%26b%3Dc");
}

TEST_F(SideChannel, PromoListSendsPageLimitAndSearch) {
  json second = promo_json("p2");
  second["is_active"] = "true";  // only the JSON true counts
  // The third entry is a plain text, not an object. It is dropped without failing the page, which
  // is why two items are expected from three entries.
  server.reply_json("GET", "/api/v1/billing/promo", 200,
                    {{"items", {promo_json(7), second, "skipped"}}, {"page", 2}, {"total_pages", 3}});

  const auto page = test::run_task(app::PromoAdminHttp::list(http, "tok", 2, std::string("spring sale")));
  EXPECT_EQ(last().method, "GET");
  EXPECT_EQ(last().query, "page=2&limit=20&search=spring%20sale");
  EXPECT_EQ(last().authorization(), "Bearer tok");
  ASSERT_EQ(page.items.size(), 2u);
  // The numeric id 7 arrives as text.
  EXPECT_EQ(page.items[0].id, "7");
  // 15.9 is cut to 15, not rounded to 16.
  EXPECT_EQ(page.items[0].discount_percent, 15);
  EXPECT_EQ(page.items[0].redemption_count, 4);
  EXPECT_TRUE(page.items[0].is_active);
  EXPECT_FALSE(page.items[1].is_active);
  EXPECT_EQ(page.items[0].valid_from, sample_date());
  EXPECT_FALSE(page.items[0].valid_from.utc);
  // 16:43:09.5 at +03:00 is 13:43:09.5 in UTC. The fraction is written with three digits.
  EXPECT_EQ(app::date_to_utc_json_text(page.items[0].valid_until), "2027-01-13T13:43:09.500Z");
  EXPECT_EQ(page.total, 2);  // the item count when the reply has none
  EXPECT_EQ(page.page, 2);
  EXPECT_EQ(page.total_pages, 3);

  // Setting a reply again for the same method and path replaces the earlier one. An empty object
  // is a valid page: no items, a total of 0, page 1 of 1.
  server.reply_json("GET", "/api/v1/billing/promo", 200, json::object());
  // Without a search text the parameter is left out altogether, not sent empty.
  const auto empty = test::run_task(app::PromoAdminHttp::list(http, "tok", 1, std::nullopt));
  EXPECT_EQ(last().query, "page=1&limit=20");
  EXPECT_EQ(empty, (app::PaginatedPromoCodes{{}, 0, 1, 1}));
}

TEST_F(SideChannel, PromoCreateAndUpdateBodies) {
  server.reply_json("POST", "/api/v1/billing/promo", 201, promo_json("p1"));
  const app::PromoCodeDraft draft{"SPRING", 15, "mail", sample_date(), sample_date()};
  const auto created = test::run_task(app::PromoAdminHttp::create(http, "tok", draft));
  EXPECT_EQ(created.id, "p1");
  EXPECT_EQ(last().header("content-type"), "application/json");
  // Comparing the raw text also pins the key order and the lack of spaces. The local dates of the
  // draft must come out in UTC with a Z.
  EXPECT_EQ(
      last().body,
      R"({"code":"SPRING","source":"mail","discount_percent":15,"valid_from":"2026-12-13T16:43:09.000Z",)"
      R"("valid_until":"2026-12-13T16:43:09.000Z"})");

  // The stand-in reports paths decoded; path_segment's own test shows "p%2F1".
  server.reply_json("PUT", "/api/v1/billing/promo/p/1", 200, promo_json("p/1"));
  // The id travels only in the path, so the expected body has neither an id nor a code.
  app::PromoCodeChange change{"p/1", 20, false, "site", sample_date(), sample_date()};
  // With 250 extra microseconds the fraction grows from three digits to six: .000250 instead of
  // .000.
  change.valid_until.micros += 250;  // microseconds are written
  const auto updated = test::run_task(app::PromoAdminHttp::update(http, "tok", change));
  EXPECT_EQ(updated.id, "p/1");
  EXPECT_EQ(last().body, R"({"source":"site","discount_percent":20,"valid_from":"2026-12-13T16:43:09.000Z",)"
                         R"("valid_until":"2026-12-13T16:43:09.000250Z","is_active":false})");

  // A promo code without its end date is an error even under status 201; no default is filled in.
  json broken = promo_json("p3");
  broken.erase("valid_until");
  server.reply_json("POST", "/api/v1/billing/promo", 201, broken);
  EXPECT_THROW(test::run_task(app::PromoAdminHttp::create(http, "tok", draft)), app::WireFormatError);
}

TEST_F(SideChannel, PromoMessagesAndBatches) {
  server.reply_json("DELETE", "/api/v1/billing/promo/delete/p1", 200, {{"message", "deleted"}});
  // The message is optional in these replies: an empty body and an object without the field both
  // read as an empty text.
  server.reply("PUT", "/api/v1/billing/promo/activate/p1", {200, "", "application/json"});
  server.reply_json("PUT", "/api/v1/billing/promo/deactivate/p1", 200, {{"other", 1}});
  EXPECT_EQ(test::run_task(app::PromoAdminHttp::remove(http, "tok", "p1")), "deleted");
  EXPECT_EQ(test::run_task(app::PromoAdminHttp::activate(http, "tok", "p1")), "");
  EXPECT_EQ(last().body, "");
  EXPECT_EQ(test::run_task(app::PromoAdminHttp::deactivate(http, "tok", "p1")), "");

  // The fractional count checks truncation: 1.9 becomes 1.
  server.reply_json("DELETE", "/api/v1/billing/promo/delete/batch", 200,
                    {{"count", 1.9}, {"errors", {"p9: gone"}}});
  server.reply_json("PUT", "/api/v1/billing/promo/activate/batch", 200,
                    {{"count", 2}, {"errors", json::array()}});
  // This reply has a count but no errors list, and that fails the call. The activate reply above,
  // with an empty list, is accepted.
  server.reply_json("PUT", "/api/v1/billing/promo/deactivate/batch", 200, {{"count", 2}});
  // An empty id list is still sent, as an empty array.
  const auto deleted = test::run_task(app::PromoAdminHttp::remove_batch(http, "tok", {}));
  EXPECT_EQ(last().body, R"({"ids":[]})");
  EXPECT_EQ(deleted, (app::BatchResultDto{1, {"p9: gone"}}));
  EXPECT_EQ(test::run_task(app::PromoAdminHttp::activate_batch(http, "tok", {"a", "b"})).count, 2);
  EXPECT_EQ(last().body, R"({"ids":["a","b"]})");
  EXPECT_THROW(test::run_task(app::PromoAdminHttp::deactivate_batch(http, "tok", {"a"})),
               app::WireFormatError);
}

TEST_F(SideChannel, PlanEndpoints) {
  server.reply_json("POST", "/api/v1/billing/plans/create", 200, {{"message", "created"}});
  // The two absent optionals must be missing from the body, not written as null. They are filled
  // in below for the update.
  app::PlanTerms terms{"Team", "For teams", "1990.00", std::nullopt, std::nullopt, sample_date()};
  EXPECT_EQ(test::run_task(app::BillingPlanHttp::create(http, "tok", terms)), "created");
  EXPECT_EQ(
      last().body,
      R"({"name":"Team","description":"For teams","price":"1990.00","effective_at":"2026-12-13T16:43:09.000Z"})");

  server.reply_json("PUT", "/api/v1/billing/plans/update/plan-1", 200, {{"message", "changed"}});
  terms.period_days = 30;
  terms.max_members = 10;
  EXPECT_EQ(test::run_task(app::BillingPlanHttp::update(http, "tok", "plan-1", terms)), "changed");
  EXPECT_EQ(last_body()["period_days"], 30);
  EXPECT_EQ(last_body()["max_members"], 10);

  // The rows differ in how they are damaged. The first has a number given as text and an
  // unreadable creation date, the second an empty id, the third an unreadable period and no
  // effective date. Only the empty id costs a row its place.
  server.reply_json("GET", "/api/v1/billing/plans/plan-1/revisions", 200,
                    {{"items",
                      {{{"id", "r1"},
                        {"plan_id", "plan-1"},
                        {"price", "10.50"},
                        {"period_days", "30"},
                        {"max_members", 5},
                        {"effective_at", "2026-12-13T16:43:09Z"},
                        {"created_at", "nonsense"}},
                       {{"id", ""}, {"price", "1"}},
                       {{"id", "r2"}, {"period_days", "x"}}}}});
  const auto revisions = test::run_task(app::BillingPlanHttp::list_revisions(http, "tok", "plan-1"));
  ASSERT_EQ(revisions.size(), 2u);
  EXPECT_EQ(revisions[0].price, "10.50");
  EXPECT_EQ(revisions[0].period_days, 30);
  EXPECT_EQ(revisions[0].max_members, 5);
  EXPECT_EQ(revisions[0].effective_at, app::parse_iso_date_time("2026-12-13T16:43:09Z"));
  EXPECT_FALSE(revisions[0].created_at);
  EXPECT_FALSE(revisions[1].period_days);
  // A missing effective date falls back to local time zero, while an unreadable created_at or
  // period_days is left absent.
  EXPECT_EQ(revisions[1].effective_at, app::DateTime::local(0));
}

TEST_F(SideChannel, NumbersKeepTheDigitsTheServerWrote) {
  // Prices written as JSON numbers, not texts: no binary floating point on
  // the way, so trailing zeros and long digits survive.
  server.reply("GET", "/api/v1/billing/plans/plan-1/revisions",
               {200,
                R"({"items":[{"id":"r1","price":1990.10,"max_members":5.0},)"
                R"({"id":"r2","price":12345678901234567.89,"period_days":30},)"
                R"({"id":"r3","price":123456789012345678901234567890,"max_members":1e2}]})",
                "application/json"});
  const auto revisions = test::run_task(app::BillingPlanHttp::list_revisions(http, "tok", "plan-1"));
  ASSERT_EQ(revisions.size(), 3u);
  EXPECT_EQ(revisions[0].price, "1990.10");
  // Whole numbers in another notation still count as integers: 5.0 reads as 5, and 1e2 further
  // down as 100.
  EXPECT_EQ(revisions[0].max_members, 5);
  // Nineteen significant digits are more than a double can hold, so this text survives only if the
  // number is never converted.
  EXPECT_EQ(revisions[1].price, "12345678901234567.89");
  EXPECT_EQ(revisions[1].period_days, 30);
  // Thirty digits also overflow a 64-bit integer.
  EXPECT_EQ(revisions[2].price, "123456789012345678901234567890");
  EXPECT_EQ(revisions[2].max_members, 100);

  // A batch count written with a fraction is still truncated.
  server.reply("PUT", "/api/v1/billing/promo/activate/batch", {200, R"({"count":2.0,"errors":[]})"});
  EXPECT_EQ(test::run_task(app::PromoAdminHttp::activate_batch(http, "tok", {"a", "b"})).count, 2);
}

TEST_F(SideChannel, CookieConsentEndpoints) {
  // Only the first entry is usable, as the second has an empty consent_id. The padded ip and the
  // blank user agent check trimming: the first loses its spaces, the second counts as absent.
  const json items = {{"items",
                       {{{"consent_id", "c1"},
                         {"action", "granted"},
                         {"ip", "  10.0.0.1 "},
                         {"user_agent", "  "},
                         {"policy_version", "2026-04-25"},
                         {"created_at", "2026-12-13T19:43:09+03:00"}},
                        {{"consent_id", ""}, {"action", "granted"}}}}};
  server.reply_json("GET", "/api/v1/root/cookie-consents", 200, items);
  server.reply_json("GET", "/api/v1/root/cookie-consents/c 1", 200, items);
  server.reply("POST", "/api/v1/root/cookie-consents/c1/withdraw", {200, "", "application/json"});
  server.reply("DELETE", "/api/v1/root/cookie-consents/c1", {204, "", "application/json"});

  const auto list = test::run_task(app::CookieConsentHttp::list(http, "tok"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].ip, "10.0.0.1");
  EXPECT_FALSE(list[0].user_agent);
  EXPECT_FALSE(list[0].page_url);
  // 19:43:09 at +03:00 is 16:43:09 in UTC. The result stays in UTC, unlike the promo dates, which
  // are turned into local time.
  EXPECT_EQ(list[0].created_at, app::parse_iso_date_time("2026-12-13T16:43:09Z"));
  EXPECT_TRUE(list[0].created_at->utc);
  EXPECT_EQ(test::run_task(app::CookieConsentHttp::history(http, "tok", "c 1")).size(), 1u);
  EXPECT_EQ(last().path, "/api/v1/root/cookie-consents/c 1");
  test::run_task(app::CookieConsentHttp::withdraw(http, "tok", "c1"));
  EXPECT_EQ(last().method, "POST");
  test::run_task(app::CookieConsentHttp::remove_withdrawn(http, "tok", "c1"));
  EXPECT_EQ(last().method, "DELETE");
  EXPECT_EQ(last().authorization(), "Bearer tok");

  // The history without an id reads the whole collection.
  EXPECT_EQ(test::run_task(app::CookieConsentHttp::history(http, "tok", "")).size(), 1u);
  EXPECT_EQ(last().path, "/api/v1/root/cookie-consents");

  // An id that would name another path is refused before anything is sent.
  const auto sent = server.requests().size();
  // The empty id is not in this list because history accepts it, as shown just above.
  for (const char* bad : {".", ".."}) {
    EXPECT_THROW(test::run_task(app::CookieConsentHttp::history(http, "tok", bad)), std::invalid_argument)
        << bad;
  }
  // For a removal the empty id is refused too, since the DELETE would otherwise be addressed to
  // the whole collection.
  for (const char* bad : {"", ".", ".."}) {
    EXPECT_THROW(test::run_task(app::CookieConsentHttp::remove_withdrawn(http, "tok", bad)),
                 std::invalid_argument)
        << bad;
  }
  // An unchanged count shows that the ids were rejected before a request went out.
  EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(SideChannel, UpcomingLegalDocumentsNeedNoSession) {
  // The text "TRUE" counts as true for has_file, whereas a promo code's is_active accepts only the
  // JSON true. The signature flag is missing and must read as false.
  server.reply_json("GET", "/api/v1/legal/upcoming", 200,
                    {{"items",
                      {{{"id", 7},
                        {"kind", "offer"},
                        {"has_file", "TRUE"},
                        {"valid_from", "2026-05-01"},
                        {"status", "scheduled"}}}}});
  const auto docs = test::run_task(app::LegalHttp::list_upcoming(http));
  EXPECT_FALSE(last().authorization());
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(docs[0].id, "7");
  EXPECT_TRUE(docs[0].has_file);
  EXPECT_FALSE(docs[0].has_signature);
  EXPECT_TRUE(docs[0].is_scheduled());
  // A date without a time is read as midnight UTC.
  EXPECT_EQ(docs[0].valid_from, app::parse_iso_date_time("2026-05-01T00:00:00Z"));
}

TEST_F(SideChannel, ErrorBodies) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string expected;  // ApiException's text form
  };
  // Each body leaves out or disguises a different part of the error record. With no "http" field
  // the reply's status is used, so {"code":"40002"} under 400 gives http 400; with 401 in the
  // body, 401 replaces the reply's 400. A body that is a JSON text is decoded a second time to
  // reach the record inside it. Without a record, the exception carries a client key instead of a
  // code.
  const std::vector<Case> cases = {
      {"full record", 409,
       R"({"code":40901,"http":409,"grpc":6,"message":[{"lang":"en","text":"Exists"},{"lang":"ru","text":"Уже есть"}],"detail":"dup"})",
       "ApiException(http: 409, code: 40901, grpc: 6): Уже есть [dup]"},
      {"code as text, status from the reply", 400, R"({"code":"40002"})",
       "ApiException(http: 400, code: 40002): "},
      {"http in the body wins", 400, R"({"http":401,"message":[{"lang":"ru","text":"Войдите"}]})",
       "ApiException(http: 401): Войдите"},
      {"a JSON text holding the record", 422, R"("{\"code\":42200}")",
       "ApiException(http: 422, code: 42200): "},
      {"plain text", 502, "Bad Gateway",
       "ApiException(http: 502, clientKey: common.unknown_error): HTTP 502 Bad Gateway"},
      {"too large", 413, "",
       "ApiException(http: 413, clientKey: common.payload_too_large): HTTP 413 Request Entity Too Large"},
  };
  for (const auto& c : cases) {
    server.reply("GET", "/api/v1/legal/upcoming", {c.status, c.body, "application/json"});
    try {
      test::run_task(app::LegalHttp::list_upcoming(http));
      // ADD_FAILURE records the problem and lets the loop go on to the remaining cases, where FAIL
      // would leave the test.
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const app::ApiException& e) {
      EXPECT_EQ(e.to_string(), c.expected) << c.name;
    }
  }
}

TEST_F(SideChannel, RepliesThatAreNotObjects) {
  // Valid JSON is not enough: the top level has to be an object.
  server.reply("GET", "/api/v1/legal/upcoming", {200, "[1,2]", "application/json"});
  EXPECT_THROW(test::run_task(app::LegalHttp::list_upcoming(http)), app::WireFormatError);
  server.reply("GET", "/api/v1/legal/upcoming", {200, "not json", "text/plain"});
  EXPECT_THROW(test::run_task(app::LegalHttp::list_upcoming(http)), app::WireFormatError);
  // An empty body is the exception: it counts as a reply without items, not as a malformed one.
  server.reply("GET", "/api/v1/legal/upcoming", {200, "", "application/json"});
  EXPECT_TRUE(test::run_task(app::LegalHttp::list_upcoming(http)).empty());
}

// The token is sent as given, an empty one too; the server answers it.
TEST_F(SideChannel, AnEmptyTokenIsSentForTheServerToAnswer) {
  server.reply_json("GET", "/api/v1/root/cookie-consents", 401, {{"message", "unauthorized"}});
  EXPECT_THROW(test::run_task(app::CookieConsentHttp::list(http, "")), app::ApiException);
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string bearer = last().authorization().value_or("");
  // Trailing spaces are cut before comparing, so "Bearer" and "Bearer " both pass. If the header
  // were missing, find_last_not_of would return npos, npos + 1 wraps to 0, and the empty result
  // would fail the comparison.
  EXPECT_EQ(bearer.substr(0, bearer.find_last_not_of(' ') + 1), "Bearer");
}

TEST_F(SideChannel, UntrustedServerIsRefused) {
  app::ServerConfig system_roots = config;
  system_roots.ca_pem.clear();
  app::HttpsSideChannel strict(system_roots);
  try {
    test::run_task(app::LegalHttp::list_upcoming(strict));
    FAIL() << "no failure";
  } catch (const app::ApiException& e) {
    EXPECT_EQ(e.client_key, "common.network_error");
  }
  // The refusal has to come during the TLS handshake, before any HTTP request, and with it a
  // token, could be sent.
  EXPECT_TRUE(server.requests().empty());
}

// Accepts connections and never answers.
class SilentServer {
 public:
  SilentServer() : service_(g_socket_service_new()) {
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system pick a free port, so parallel runs do not collide.
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    // The address actually bound, with the chosen port, comes back in the last but one argument as
    // a reference the caller must release.
    g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                  G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr);
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(address);
    g_object_unref(loopback);
    // The service keeps a bare pointer to this object, so the object must stay at the same address
    // while the service can still emit the signal.
    g_signal_connect(service_, "incoming", G_CALLBACK(&SilentServer::on_incoming), this);
    g_socket_service_start(service_);
  }
  ~SilentServer() {
    g_socket_service_stop(service_);
    // Closing the listener gives up the port; stopping the service alone only ends the accepting.
    // UnreachableServerIsANetworkError depends on this.
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    for (auto* c : connections_) g_object_unref(c);
    g_object_unref(service_);
  }
  int port() const { return port_; }
  std::size_t accepted() const { return connections_.size(); }

 private:
  static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
    // GIO drops its own reference after the signal, which would close the connection. The extra
    // reference keeps it open and unanswered until the destructor.
    static_cast<SilentServer*>(self)->connections_.push_back(G_SOCKET_CONNECTION(g_object_ref(connection)));
    return TRUE;
  }
  GSocketService* service_;
  int port_ = 0;
  // Each entry is a reference owned by this object.
  std::vector<GSocketConnection*> connections_;
};

TEST_F(SideChannel, UnreachableServerIsANetworkError) {
  int port = 0;
  {
    // The inner scope matters: the destructor must have closed the port before the call below is
    // made.
    SilentServer closed;  // a port that nobody listens on once it is gone
    port = closed.port();
  }
  app::ServerConfig nowhere = config;
  nowhere.rest_base_url = "https://127.0.0.1:" + std::to_string(port) + "/api/";
  app::HttpsSideChannel http_nowhere(nowhere);
  try {
    test::run_task(app::LegalHttp::list_upcoming(http_nowhere));
    FAIL() << "no failure";
  } catch (const app::ApiException& e) {
    EXPECT_EQ(e.client_key, "common.network_error");
    // Status 0 means that no HTTP reply was received at all.
    EXPECT_EQ(e.http_status, 0);
  }
}

// No connect, send or receive time limit ends a call: the session a call
// runs on has neither an I/O nor an idle limit (a session left to its
// defaults gives up after 60 s of either).
TEST_F(SideChannel, NoTimeLimitEndsACall) {
  // One channel has a configured certificate and the other relies on the system roots, so the
  // limits are checked for both setups.
  app::ServerConfig system_roots = config;
  system_roots.ca_pem.clear();
  app::HttpsSideChannel plain_roots(system_roots);
  for (const app::HttpsSideChannel* channel : {&http, &plain_roots}) {
    const app::HttpsSideChannel::Session session = channel->new_call_session();
    ASSERT_TRUE(session);
    // Both start at 1 so that a 0 afterwards must have been read from the session. In libsoup 0
    // means no limit.
    guint io_limit = 1;
    guint idle_limit = 1;
    // Both variables must be guint to match the property type, and the closing nullptr ends the
    // variable argument list.
    g_object_get(session.get(), "timeout", &io_limit, "idle-timeout", &idle_limit, nullptr);
    EXPECT_EQ(io_limit, 0u) << "a call gives up after " << io_limit << " s without data";
    EXPECT_EQ(idle_limit, 0u) << "a call gives up after " << idle_limit << " s idle";
  }
}

}  // namespace
