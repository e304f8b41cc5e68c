// The stand-in HTTPS server answers a real TLS client that trusts only the
// test certificate authority, and records what it was sent.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <memory>

#include "tests/support/main_loop.h"
#include "tests/support/stand_in_https_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_certificate.h"

namespace {

// Lets unique_ptr give up the one GObject reference it owns. unique_ptr does not call its deleter
// for null, so a constructor that returned null needs no special case.
struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};

// Filled by on_sent except for status, which the sender reads from the message afterwards. An
// empty error means the exchange completed, whatever its HTTP status.
struct Reply {
  bool done = false;
  int status = 0;
  std::string body;
  std::string error;
};

// Completion callback of the asynchronous send. data points to a Reply on the caller's stack, so
// the caller must keep running the main loop until done is set and not return earlier.
void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
  auto* reply = static_cast<Reply*>(data);
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
  if (bytes) {
    gsize size = 0;
    const auto* p = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The explicit size keeps zero bytes inside the body. GLib may return a null pointer for empty
    // data, and assign must not be given one, hence the "".
    reply->body.assign(p ? p : "", size);
    g_bytes_unref(bytes);
  } else {
    reply->error = error ? error->message : "failed";
    g_clear_error(&error);
  }
  // Set last, so whoever waits for it finds the body or the error already in place.
  reply->done = true;
}

class HttpsStandIn : public ::testing::Test {
 protected:
  // Writes the test authority to a file and loads it as the session's only trust database,
  // replacing the system roots. The session takes its own reference to the database, so the local
  // one may end with the constructor.
  HttpsStandIn() {
    const auto ca = test::TestCertificate::shared().write_ca(dir / "ca.pem");
    GError* error = nullptr;
    std::unique_ptr<GTlsDatabase, Unref> database(g_tls_file_database_new(ca.c_str(), &error));
    EXPECT_TRUE(database) << (error ? error->message : "");
    g_clear_error(&error);
    session.reset(soup_session_new_with_options("tls-database", database.get(), nullptr));
  }

  Reply send(const char* method, const std::string& path, const char* body = nullptr) {
    std::unique_ptr<SoupMessage, Unref> message(soup_message_new(method, (server.origin() + path).c_str()));
    soup_message_headers_append(soup_message_get_request_headers(message.get()), "Authorization",
                                "Bearer tok");
    if (body) {
      // g_bytes_new copies the text and the message takes its own reference, so this one is
      // released straight away.
      GBytes* bytes = g_bytes_new(body, strlen(body));
      soup_message_set_request_body_from_bytes(message.get(), "application/json", bytes);
      g_bytes_unref(bytes);
    }
    Reply reply;
    soup_session_send_and_read_async(session.get(), message.get(), G_PRIORITY_DEFAULT, nullptr, on_sent,
                                     &reply);
    // The callback arrives through the main loop, which runs only while this waits.
    EXPECT_TRUE(test::run_until([&] { return reply.done; }));
    // Remains 0 when no HTTP response came, for example after a failed handshake.
    reply.status = static_cast<int>(soup_message_get_status(message.get()));
    return reply;
  }

  test::TempDir dir;
  test::StandInHttpsServer server;
  std::unique_ptr<SoupSession, Unref> session;
};

TEST_F(HttpsStandIn, ScriptedJsonAndCapture) {
  server.reply_json("GET", "/api/v1/legal/upcoming", 200, {{"items", nlohmann::json::array()}});
  server.reply_json("POST", "/api/v1/billing/promo", 409,
                    {{"code", 40901}, {"http", 409}, {"message", {{{"lang", "en"}, {"text", "Exists"}}}}});

  // The script was registered without a query. The request still matches it, and the query is
  // recorded separately from the path.
  const Reply upcoming = send("GET", "/api/v1/legal/upcoming?lang=ru");
  EXPECT_EQ(upcoming.error, "");
  EXPECT_EQ(upcoming.status, 200);
  EXPECT_EQ(nlohmann::json::parse(upcoming.body), (nlohmann::json{{"items", nlohmann::json::array()}}));

  const Reply promo = send("POST", "/api/v1/billing/promo", R"({"code":"SPRING"})");
  EXPECT_EQ(promo.status, 409);
  EXPECT_EQ(nlohmann::json::parse(promo.body)["code"], 40901);

  // Nothing is scripted for this method and path: the server answers 404 but still records the
  // request, which makes it the third entry below.
  EXPECT_EQ(send("DELETE", "/api/v1/root/cookie-consents/c1").status, 404);

  const auto& seen = server.requests();
  // ASSERT rather than EXPECT, because the lines below index the first three entries.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].path, "/api/v1/legal/upcoming");
  EXPECT_EQ(seen[0].query, "lang=ru");
  EXPECT_EQ(seen[0].authorization(), "Bearer tok");
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, R"({"code":"SPRING"})");
  EXPECT_EQ(seen[1].header("content-type"), "application/json");
  EXPECT_EQ(seen[2].method, "DELETE");
}

TEST(HttpsStandInTrust, UntrustedClientIsRefused) {
  test::StandInHttpsServer server;
  std::unique_ptr<SoupSession, Unref> session(soup_session_new());  // system roots only
  std::unique_ptr<SoupMessage, Unref> message(soup_message_new("GET", (server.origin() + "/api/").c_str()));
  Reply reply;
  soup_session_send_and_read_async(session.get(), message.get(), G_PRIORITY_DEFAULT, nullptr, on_sent,
                                   &reply);
  ASSERT_TRUE(test::run_until([&] { return reply.done; }));
  EXPECT_NE(reply.error, "");
  // The client rejects the certificate during the TLS handshake, before any HTTP request is sent,
  // so there is nothing to record.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
