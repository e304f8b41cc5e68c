// The OAuth sign-in window against pages served on 127.0.0.1: the redirect is
// caught (and never loaded), every way out answers the call exactly once.
#include "runner/oauth_window.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "embedding/standard_codec.h"
#include "embedding/web_view_functions.h"
#include "tests/support/main_loop.h"
#include "tests/ui/runner/app_runner.h"
#include "tests/ui/runner/loopback_http.h"
#include "tests/ui/runner/webkit_sandbox.h"

namespace {

using quenlo::embedding::ByteBuffer;
using quenlo::embedding::EncodableMap;
using quenlo::embedding::EncodableValue;
using quenlo::embedding::MethodChannel;
using quenlo::embedding::MethodResponder;
using quenlo::embedding::MethodResult;
using quenlo::embedding::StandardMethodCodec;
using quenlo::runner::MyApplication;
using quenlo::runner::OAuthSignIn;
using Answer = std::shared_ptr<std::optional<MethodResult>>;

// Registered while globals are initialised, so it is in place before the tests run. GoogleTest
// takes ownership of the object, hence the plain new.
[[maybe_unused]] testing::Environment* const kWebKit =
    testing::AddGlobalTestEnvironment(new test::WebKitSandboxEnvironment);

TEST(OAuthAddresses, StripUrlQuery) {
  const std::pair<const char*, std::string> cases[] = {
      {nullptr, ""},
      {"", ""},
      {"/", "/"},
      {"///", "/"},
      {"https://quenlo.app/app/auth/oauth/yandex/", "https://quenlo.app/app/auth/oauth/yandex"},
      {"https://quenlo.app/cb?code=1&state=2#frag", "https://quenlo.app/cb"},
      {"https://quenlo.app/cb#frag?not-a-query", "https://quenlo.app/cb"},
      {"https://quenlo.app/cb//?x=1", "https://quenlo.app/cb"},
      {"?only=query", ""},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(quenlo::runner::strip_url_query(in), out) << (in ? in : "null");
}

// Both addresses are stripped and then compared without regard to case: "/?a=b" and "//" both
// become "/" and match. Two addresses that strip to nothing must not match, or an empty redirect
// address would catch unrelated navigation.
TEST(OAuthAddresses, RedirectMatching) {
  struct Case {
    std::string request;
    std::string redirect;
    bool match;
  };
  const Case cases[] = {
      {"HTTPS://Quenlo.App/App/Auth/OAuth/Yandex?code=1#x", "https://quenlo.app/app/auth/oauth/yandex/",
       true},
      {"https://quenlo.app/app/auth/oauth/yandex/more", "https://quenlo.app/app/auth/oauth/yandex", false},
      {"https://quenlo.app/app/auth/oauth/vk", "https://quenlo.app/app/auth/oauth/yandex", false},
      {"/", "/", true},
      {"/?a=b", "//", true},
      {"/", "https://quenlo.app/", false},
      {"", "", false},
      {"?code=1", "?x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quenlo::runner::is_redirect_navigation(c.request, c.redirect), c.match)
        << c.request << " vs " << c.redirect;
  }
}

// A responder whose answers land in `answers`, as bytes decoded back.
std::unique_ptr<MethodResponder> recording_responder(std::shared_ptr<std::vector<MethodResult>> answers) {
  // The callback holds its own share of the list, so an answer that comes late still has somewhere
  // to go.
  return std::make_unique<MethodResponder>(
      [answers](ByteBuffer bytes) { answers->push_back(StandardMethodCodec::decode_reply(bytes)); });
}

// Serves the provider's pages locally and opens the window either through the whole application
// and its channel (`with_app`, `start`) or, in the later tests, on an OAuthSignIn directly.
class OAuthWindowTest : public testing::Test {
 protected:
  OAuthWindowTest() {
    server.page("/login", "<html><body>provider</body></html>");
    // The target differs from `redirect_uri()` in case and trailing slash and carries a query and
    // a fragment, so catching it depends on the lenient comparison.
    server.redirect("/start", server.base() + "/Return?code=abc&state=xyz#frag");
    server.page("/script", "<html><body><script>location.href = '/return/?code=js';</script></body></html>");
    server.page("/return", "<html><body>service page</body></html>");
    server.page("/return/more", "<html><body>deeper</body></html>");
  }

  std::string redirect_uri() const { return server.base() + "/return/"; }

  // An empty title is passed on as it is, which makes the window fall back to its default title.
  EncodableValue open_args(const std::string& path, const std::string& title = "") const {
    return EncodableValue(EncodableMap{{EncodableValue("url"), EncodableValue(server.base() + path)},
                                       {EncodableValue("redirectUri"), EncodableValue(redirect_uri())},
                                       {EncodableValue("title"), EncodableValue(title)}});
  }

  // Runs `body` inside a live application while its main window is shown; the application quits
  // once `body` returns. A failed ASSERT in `body` leaves only that lambda, so checks after
  // `with_app` still run.
  void with_app(const std::function<void(MyApplication&, MethodChannel&)>& body) {
    auto app = MyApplication::create(test::stub_bundle_dir());
    const test::AppRun run = test::run_app(app, {"quenlo"}, [&](MyApplication& a) {
      MethodChannel channel(a.view()->engine().messenger().app(), "quenlo/window");
      body(a, channel);
    });
    // Without this, a run whose window never appeared would skip `body` and its checks unnoticed.
    ASSERT_TRUE(run.shown_seen);
  }

  static Answer start(MethodChannel& channel, const EncodableValue& args) {
    // The optional stays empty until the call is answered, which lets tests tell "no answer yet"
    // from "answered with null". Shared ownership keeps the storage alive for an answer that
    // arrives after the caller has left.
    auto answer = std::make_shared<std::optional<MethodResult>>();
    test::start_call(channel, "openOAuth", args, answer);
    return answer;
  }

  test::LoopbackHttp server;
};

// Only navigation and new-window decisions are examined: a response gives
// no address, so the handler leaves it to WebKit.
TEST(OAuthDecisions, AResponseIsNotExamined) {
  const quenlo::embedding::WebViewFunctions* web = quenlo::embedding::web_view_functions();
  ASSERT_NE(web, nullptr);
  // A plain object that is no policy decision at all: the null result has to follow from the
  // decision type, without the object being used as a navigation.
  GObject* other = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  EXPECT_EQ(web->decision_uri(other, WEBKIT_POLICY_DECISION_TYPE_RESPONSE), nullptr);
  g_object_unref(other);
}

TEST_F(OAuthWindowTest, AnswersWithTheFullRedirectAddressAndClosesTheWindow) {
  // The window's properties are copied out while it exists, because by the time the application
  // has quit there is nothing left to ask.
  std::string title;
  int width = 0, height = 0;
  bool transient_for_main = false;
  bool window_gone = false;
  with_app([&](MyApplication& app, MethodChannel& channel) {
    Answer answer = start(channel, open_args("/start", "Вход через Яндекс"));
    ASSERT_TRUE(test::run_until([&] { return app.oauth().window() != nullptr; }));
    GtkWindow* window = app.oauth().window();
    title = gtk_window_get_title(window);
    gtk_window_get_default_size(window, &width, &height);
    transient_for_main = gtk_window_get_transient_for(window) == GTK_WINDOW(app.main_window()->gobj());
    ASSERT_TRUE(test::run_until([&] { return answer->has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ((*answer)->kind, MethodResult::Kind::kSuccess);
    // The answer keeps the address exactly as requested, with its capital letter, query and
    // fragment; the stripped form serves only the comparison.
    EXPECT_EQ((*answer)->value, EncodableValue(server.base() + "/Return?code=abc&state=xyz#frag"));
    // The window goes in a later turn of the main loop than the answer, so its end is waited for
    // separately.
    window_gone = test::run_until([&] { return app.oauth().window() == nullptr; });
    EXPECT_FALSE(app.oauth().pending());
  });
  EXPECT_EQ(title, "Вход через Яндекс");
  EXPECT_EQ(width, 520);
  EXPECT_EQ(height, 740);
  EXPECT_TRUE(transient_for_main);
  EXPECT_TRUE(window_gone);
  EXPECT_EQ(server.hits("/start"), 1);
  EXPECT_EQ(server.hits("/Return"), 0);  // the redirect address is never loaded
}

TEST_F(OAuthWindowTest, ScriptNavigationToTheRedirectIsCaughtToo) {
  with_app([&](MyApplication& app, MethodChannel& channel) {
    Answer answer = start(channel, open_args("/script"));
    ASSERT_TRUE(test::run_until([&] { return answer->has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ((*answer)->value, EncodableValue(server.base() + "/return/?code=js"));
    EXPECT_TRUE(test::run_until([&] { return app.oauth().window() == nullptr; }));
  });
  // Requests are counted by exact path, so both spellings of the redirect address are checked.
  EXPECT_EQ(server.hits("/return/"), 0);
  EXPECT_EQ(server.hits("/return"), 0);
}

// Follows the single sign-in slot through its states: taken, refusing a second call, freed by the
// user's closing, and taken again.
TEST_F(OAuthWindowTest, BusyWhileWaitingThenClosingAnswersNothingAndFreesTheSlot) {
  with_app([&](MyApplication& app, MethodChannel& channel) {
    Answer first = start(channel, open_args("/login", ""));
    ASSERT_TRUE(test::run_until([&] { return app.oauth().window() != nullptr; }));
    EXPECT_STREQ(gtk_window_get_title(app.oauth().window()), "Квенло");
    GtkWindow* first_window = app.oauth().window();

    // The refusal must come back while the first call is still open, so this waits for its own
    // answer only.
    const MethodResult busy = test::call_method(channel, "openOAuth", open_args("/login"));
    EXPECT_EQ(busy.kind, MethodResult::Kind::kError);
    EXPECT_EQ(busy.error.code, "oauth_busy");
    EXPECT_EQ(busy.error.message, "OAuth window is already open");
    // Argument errors come before the busy check.
    const MethodResult empty =
        test::call_method(channel, "openOAuth",
                          EncodableValue(EncodableMap{{EncodableValue("url"), EncodableValue("")},
                                                      {EncodableValue("redirectUri"), EncodableValue("")}}));
    // Both arguments are empty while a window is open, so the code shows which of the two checks
    // came first.
    EXPECT_EQ(empty.error.code, "bad_args");
    // Neither refused call may replace the open window or answer the first call.
    EXPECT_EQ(app.oauth().window(), first_window);
    EXPECT_FALSE(first->has_value());

    gtk_window_close(first_window);  // as the user does
    // Closing is only queued by GTK, so the loop has to run before the answer can come.
    ASSERT_TRUE(test::run_until([&] { return first->has_value(); }));
    EXPECT_EQ((*first)->kind, MethodResult::Kind::kSuccess);
    // A sign-in given up by the user is a success with a null value, not an error.
    EXPECT_TRUE((*first)->value.is_null());
    EXPECT_EQ(app.oauth().window(), nullptr);

    // A new call is accepted right after the closing, which shows that the slot was really freed.
    Answer second = start(channel, open_args("/login"));
    ASSERT_TRUE(test::run_until([&] { return app.oauth().pending(); }));
    gtk_window_close(app.oauth().window());
    ASSERT_TRUE(test::run_until([&] { return second->has_value(); }));
    EXPECT_TRUE((*second)->value.is_null());
  });
}

// Matching covers the whole path and not a prefix: "/return/more" must load even though it begins
// with the redirect path.
TEST_F(OAuthWindowTest, AFurtherPathSegmentIsAnOrdinaryPage) {
  with_app([&](MyApplication& app, MethodChannel& channel) {
    Answer answer = start(channel, open_args("/return/more"));
    ASSERT_TRUE(test::run_until([&] { return server.hits("/return/more") > 0; }, std::chrono::seconds(30)));
    // The page has been requested by now; the extra 300 ms give a wrong match the time to answer
    // before its absence is checked.
    test::pump_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(answer->has_value());
    EXPECT_TRUE(app.oauth().pending());
    gtk_window_close(app.oauth().window());
    ASSERT_TRUE(test::run_until([&] { return answer->has_value(); }));
    EXPECT_TRUE((*answer)->value.is_null());
  });
}

TEST_F(OAuthWindowTest, QuittingWithACallWaitingDestroysTheWindow) {
  GtkWidget* window = nullptr;
  // Held outside the run so that its sign-in state can still be examined after the application has
  // quit.
  auto app = MyApplication::create(test::stub_bundle_dir());
  test::run_app(app, {"quenlo"}, [&](MyApplication& a) {
    MethodChannel channel(a.view()->engine().messenger().app(), "quenlo/window");
    start(channel, open_args("/login"));
    ASSERT_TRUE(test::run_until([&] { return a.oauth().window() != nullptr; }));
    window = GTK_WIDGET(a.oauth().window());
    // GLib sets `window` to null when the widget is destroyed for good, so the check after the run
    // also notices a window kept alive by a leftover reference.
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
  });
  EXPECT_EQ(window, nullptr);
  EXPECT_FALSE(app->oauth().pending());
}

// Uses the sign-in object without an application or a parent window. The second dispose must find
// nothing to do: the list would hold two answers if the call were answered again.
TEST_F(OAuthWindowTest, DisposeAnswersAWaitingCallOnceWithNoValue) {
  auto answers = std::make_shared<std::vector<MethodResult>>();
  OAuthSignIn oauth;
  oauth.open_oauth_window(recording_responder(answers), server.base() + "/login", redirect_uri(), "",
                          nullptr);
  GtkWidget* window = GTK_WIDGET(oauth.window());
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
  oauth.dispose();
  oauth.dispose();
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(answers->front().kind, MethodResult::Kind::kSuccess);
  EXPECT_TRUE(answers->front().value.is_null());
  // No main loop turn lies between dispose and this check, so the window must be destroyed at once
  // and not from an idle callback.
  EXPECT_EQ(window, nullptr);
  EXPECT_FALSE(oauth.pending());
}

// A new sign-in accepted while the previous window is still closing keeps its
// own window and its own call: the closing window's idle destruction and its
// "destroy" must touch neither.
TEST_F(OAuthWindowTest, ANewSignInWhileThePreviousWindowClosesIsLeftAlone) {
  auto first = std::make_shared<std::vector<MethodResult>>();
  auto second = std::make_shared<std::vector<MethodResult>>();
  OAuthSignIn oauth;
  GtkWidget* first_window = nullptr;
  GtkWindow* second_window = nullptr;
  // Opens the second sign-in from within the answer to the first, the earliest moment the slot can
  // be free. The captured locals are declared before the first call and outlive the wait for it.
  auto on_first_answer = [&, first](ByteBuffer bytes) {
    first->push_back(StandardMethodCodec::decode_reply(bytes));
    // Still inside the redirect's decision: the first window has not gone yet.
    oauth.open_oauth_window(recording_responder(second), server.base() + "/login", redirect_uri(), "",
                            nullptr);
    second_window = oauth.window();
  };
  // "/start" leads straight to the redirect address, so the first sign-in ends by itself and
  // triggers the nested call.
  oauth.open_oauth_window(std::make_unique<MethodResponder>(on_first_answer), server.base() + "/start",
                          redirect_uri(), "", nullptr);
  first_window = GTK_WIDGET(oauth.window());
  g_object_add_weak_pointer(G_OBJECT(first_window), reinterpret_cast<gpointer*>(&first_window));

  ASSERT_TRUE(test::run_until([&] { return !first->empty(); }, std::chrono::seconds(30)));
  ASSERT_TRUE(test::run_until([&] { return first_window == nullptr; }));
  // Lets any work left over from the first window run before the second one's state is judged.
  test::pump_for(std::chrono::milliseconds(100));
  EXPECT_EQ(first->front().value, EncodableValue(server.base() + "/Return?code=abc&state=xyz#frag"));
  // No answer, still pending and the same visible window: together these show that the first
  // window's end reached none of the second sign-in's state.
  EXPECT_TRUE(second->empty());
  EXPECT_TRUE(oauth.pending());
  ASSERT_NE(second_window, nullptr);
  EXPECT_EQ(oauth.window(), second_window);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(second_window)));

  gtk_window_close(second_window);
  // The second call must still be answerable by its own window, and its answer must not reach the
  // first list, which stays at one entry.
  ASSERT_TRUE(test::run_until([&] { return !second->empty(); }));
  EXPECT_TRUE(second->front().value.is_null());
  EXPECT_EQ(first->size(), 1u);
}

}  // namespace
