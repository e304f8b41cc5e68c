// The OAuth addresses and callback parameters, the route query helpers and
// the window channel's outcomes.
#include "app/helpers/oauth/oauth_links.h"

#include <gtest/gtest.h>

#include "app/helpers/navigation/route_query.h"
#include "app/helpers/oauth/desktop_oauth_browser.h"
#include "embedding/binary_messenger.h"
#include "tests/support/main_loop.h"

namespace {

namespace emb = quenlo::embedding;

// Covers the way a desktop sign-in travels: an address is built for the provider, a window is
// opened through the runner, and the address it returns becomes a route whose parameters are read.
// The text helpers are called directly with fixed inputs. The window tests put both ends of a
// method channel on one in-process messenger, so a scripted runner can answer the app's call.
// Encoding and reading must mirror each other, otherwise a value holding "&" or "+" would split or
// change on the way.
TEST(RouteQuery, ValuesAreEncodedAndReadBack) {
  const std::string route = app::route_with_query("/auth/verify_email", "email", "a+b&next=/x@mail.ru");
  EXPECT_EQ(route, "/auth/verify_email?email=a%2Bb%26next%3D%2Fx%40mail.ru");
  EXPECT_EQ(app::route_path(route), "/auth/verify_email");
  EXPECT_EQ(app::route_query_parameter(route, "email"), "a+b&next=/x@mail.ru");
  EXPECT_FALSE(app::route_query_parameter(route, "next"));
  EXPECT_EQ(app::route_query_parameter("/auth/login?email=a+b", "email"), "a b");
  EXPECT_TRUE(app::route_query_parameters("/auth/login").empty());
}

// The provider is trimmed and lower-cased, and only the query of the returned address moves to the
// new route. Without a query no trailing "?" is added.
TEST(OAuthLinks, ProviderNamesAreNormalised) {
  EXPECT_EQ(app::oauth_redirect_uri(" VK ", "https://web.example"), "https://web.example/app/auth/oauth/vk");
  EXPECT_EQ(app::oauth_desktop_callback_route(" YandeX",
                                              "https://web.example/app/auth/oauth/yandex?code=1&state=2"),
            "/auth/oauth/yandex?code=1&state=2");
  EXPECT_EQ(app::oauth_desktop_callback_route("vk", "https://web.example/app/auth/oauth/vk"),
            "/auth/oauth/vk");
}

struct ParameterCase {
  const char* name;
  std::string route;
  std::map<std::string, std::string> route_parameters;
  // Only these keys are compared; further parameters in the result do not fail the row.
  std::map<std::string, std::string> expected_subset;
};

class CallbackParameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(CallbackParameters, QueryThenRouteThenPayloadFillOnlyWhatIsMissing) {
  const ParameterCase& row = GetParam();
  auto parameters = app::oauth_callback_parameters(row.route, row.route_parameters);
  // Indexing a missing key yields an empty text, so a lost parameter shows up as a mismatch.
  for (const auto& [key, value] : row.expected_subset)
    EXPECT_EQ(parameters[key], value) << row.name << " " << key;
}

// An empty value counts as missing: with "code=" and state s1 in the query, the payload's c2 fills
// the code while its s2 does not replace s1. Route parameters come before the payload, so "early"
// beats "late". A JSON number is read as text, 5 as "5", and a payload that does not parse leaves
// the query's values alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackParameters,
    ::testing::Values(
        ParameterCase{
            "payload_only",
            "/auth/oauth/vk?payload=" + app::encode_query_component(R"({"code":"c9","state":"s9","n":5})"),
            {},
            {{"code", "c9"}, {"state", "s9"}, {"n", "5"}}},
        ParameterCase{"empty_query_code_taken_from_payload",
                      "/auth/oauth/vk?code=&state=s1&payload=" +
                          app::encode_query_component(R"({"code":"c2","state":"s2"})"),
                      {},
                      {{"code", "c2"}, {"state", "s1"}}},
        ParameterCase{"route_parameters_before_payload",
                      "/auth/oauth/vk?payload=" + app::encode_query_component(R"({"code":"late"})"),
                      {{"code", "early"}},
                      {{"code", "early"}}},
        ParameterCase{
            "broken_payload_ignored", "/auth/oauth/vk?code=c&payload=%7Bnot-json", {}, {{"code", "c"}}}),
    [](const ::testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.name); });

// The runner's side of the channel, answering "openOAuth" as scripted.
class RunnerSide {
 public:
  // The handler captures this object, so it must stay in place while the channel can still call
  // it.
  explicit RunnerSide(emb::BinaryMessenger& messenger) : channel_(messenger.native(), "quenlo/window") {
    channel_.set_method_call_handler(
        [this](const emb::MethodCall& call, std::unique_ptr<emb::MethodResponder> r) {
          calls.push_back(call.method);
          if (const auto* map = call.arguments.get_if<emb::EncodableMap>()) {
            // The url must be a string when it is present, because the pointer is dereferenced
            // without a check.
            if (const auto* url = emb::find_key(*map, "url")) urls.push_back(*url->get_if<std::string>());
          }
          answer(*r);
        });
  }
  // Must be set before the app calls, since invoking an empty std::function throws.
  std::function<void(emb::MethodResponder&)> answer;
  std::vector<std::string> calls;
  std::vector<std::string> urls;

 private:
  // Declared last and so destroyed first, while the members its handler uses still exist.
  emb::MethodChannel channel_;
};

struct WindowCase {
  const char* name;
  std::function<void(emb::MethodResponder&)> answer;
  std::optional<std::string> callback;
  // Separates a window the user closed (no callback, false) from one that could not be used (no
  // callback, true).
  bool unavailable;
};

class DesktopOAuthWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(DesktopOAuthWindow, TheRunnersAnswerMapsToAnOutcome) {
  const WindowCase& row = GetParam();
  // Declared before both channel ends, so it outlives them.
  emb::BinaryMessenger messenger;
  RunnerSide runner(messenger);
  runner.answer = row.answer;
  app::DesktopWindowChannel channel(&messenger.app());
  auto result = test::run_task(app::open_desktop_oauth_browser(&channel, " https://id.example/auth ",
                                                               "https://web/app/auth/oauth/vk", "T"));
  // Exactly one call carried a url, and the spaces around the page address were trimmed before
  // sending.
  EXPECT_EQ(runner.urls, (std::vector<std::string>{"https://id.example/auth"}));
  EXPECT_EQ(result.callback_uri, row.callback);
  EXPECT_EQ(result.unavailable, row.unavailable);
}

// An empty success means the user closed the window, which is an outcome and not a failure. An
// error, a missing handler and a reply that is no address all count as unavailable.
INSTANTIATE_TEST_SUITE_P(
    Answers, DesktopOAuthWindow,
    ::testing::Values(
        WindowCase{
            "redirected",
            [](emb::MethodResponder& r) { r.success(std::string("https://web/app/auth/oauth/vk?code=1")); },
            std::string("https://web/app/auth/oauth/vk?code=1"), false},
        WindowCase{"closed", [](emb::MethodResponder& r) { r.success(); }, std::nullopt, false},
        WindowCase{"busy", [](emb::MethodResponder& r) { r.error("oauth_busy", "another window"); },
                   std::nullopt, true},
        WindowCase{"no_handler", [](emb::MethodResponder& r) { r.not_implemented(); }, std::nullopt, true},
        WindowCase{"not_an_address",
                   [](emb::MethodResponder& r) { r.success(std::string("::not an address")); }, std::nullopt,
                   true}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// Three ways to have no window: nothing to open, no channel to ask, and a channel without a
// RunnerSide behind it.
TEST(DesktopOAuthWindowWithoutRunner, ABlankPageOrNoChannelIsUnavailable) {
  emb::BinaryMessenger messenger;
  app::DesktopWindowChannel channel(&messenger.app());
  EXPECT_TRUE(test::run_task(app::open_desktop_oauth_browser(&channel, "  ", "r", "t")).unavailable);
  EXPECT_TRUE(test::run_task(app::open_desktop_oauth_browser(nullptr, "https://a", "r", "t")).unavailable);
  // A channel nobody answers on this side reads as "not implemented".
  EXPECT_TRUE(test::run_task(app::open_desktop_oauth_browser(&channel, "https://a", "r", "t")).unavailable);
}

}  // namespace
