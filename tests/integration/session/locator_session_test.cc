// The process's registrations against the stand-in server: setup_locator
// (once, lazily, in order), the eight callbacks of "authorizedClient", the
// start-up's legal pre-load call, and the periodic session check with a
// fake clock.
#include <gtest/gtest.h>

#include <typeinfo>

#include "app/core/navigation/navigation_service.h"
#include "app/core/tokens/token_storage.h"
#include "app/data/api/grpc_api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/data/tokens/session_state_error.h"
#include "app/di/family_registrar.h"
#include "app/di/setup_locator.h"
#include "app/di/shell_services.h"
#include "app/domain/repositories/user_repository.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/domain/usecases/billing_use_cases.h"
#include "app/domain/usecases/check_use_cases.h"
#include "app/domain/usecases/documents_use_cases.h"
#include "app/domain/usecases/info_use_cases.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/domain/usecases/ombrel_use_cases.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/domain/usecases/root_use_cases.h"
#include "app/domain/usecases/units_use_cases.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/domain/usecases/workspace_use_cases.h"
#include "app/domain/usecases/ws_orgs_use_cases.h"
#include "app/domain/usecases/ws_reports_use_cases.h"
#include "app/domain/usecases/ws_stocks_use_cases.h"
#include "app/domain/usecases/ws_supply_plans_use_cases.h"
#include "app/domain/usecases/ws_units_use_cases.h"
#include "app/helpers/services/lifecycle/lifecycle_relay.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/session_check_service.h"
#include "app/helpers/services/session/session_hooks.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "quenlo/auth.pb.h"
#include "quenlo/legal.pb.h"
#include "quenlo/user.pb.h"
#include "quenlo/workspaces.pb.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using app::ServiceLocator;
using test::run_task;

constexpr const char* kValid = "/quenlo.AuthService/ValidAccessToken";
constexpr const char* kConnect = "/quenlo.WorkspaceService/Connect";

// Drops each entry. The shell environment is given a sink, but these tests do not look at the log.
class RecordingSink final : public app::NetworkLogSink {
 public:
  void append(std::string) override {}
};

// Application lifecycle moved by hand. It starts as not resumed, so a test's first set(true) is a
// real resume.
class HandLifecycle final : public app::AppLifecycle {
 public:
  bool resumed() const override { return resumed_; }
  sigc::signal<void(bool)>& signal_resumed_changed() override { return changed_; }
  // Completes without waiting, as no window draws frames here.
  app::Task<void> end_of_frame() override { co_return; }
  void set(bool resumed) {
    // Stored before the signal goes out, so a handler that asks resumed() sees the new state.
    resumed_ = resumed;
    changed_.emit(resumed);
  }

 private:
  bool resumed_ = false;
  sigc::signal<void(bool)> changed_;
};

// Stands in for the session-expired dialog: it counts a showing and finishes at once, with no user
// needed to close it.
app::Task<void> count_dialog(int* count) {
  ++*count;
  co_return;
}

// For hooks that must return a task but have nothing to wait for.
app::Task<void> finished() {
  co_return;
}

// The position of a singleton among those built; 999 when not built.
template <typename T>
std::size_t rank(const char* name = "") {
  // The name tells apart registrations of the same type, such as the two ApiClient entries. With
  // 999 for "not built", an unbuilt service on the left of a "less than" check fails it.
  return ServiceLocator::instance().creation_rank<T>(name).value_or(999);
}

class LocatorSession : public ::testing::Test {
 protected:
  LocatorSession() {
    test::point_client_at(server.endpoint(), dir);
    auto& l = locator();
    // The locator is shared by the whole process, so whatever an earlier test left in it has to go
    // before registering again.
    l.reset();
    app::ShellEnvironment env;
    env.data_dir = test::source_dir();
    env.secrets = secrets;
    env.preferences_file = dir / "preferences.json";
    env.log_sink = std::make_shared<RecordingSink>();
    // Only a pointer is handed over. The clock has to outlive the services, which the destructor
    // ensures by resetting the locator while the members still exist.
    env.clock = &clock;
    app::register_shell_services(l, env);
    app::setup_locator(l);
    run_task(l.get<app::LocalStorage>().init());
    // The result is unused on purpose: services are built on first lookup, so this makes the
    // translator exist before the language changes.
    l.get<app::CurrentTranslator>();
    run_task(l.get<app::ThemeCustomizer>().change_language(app::Language::from_code("en")));
    l.get<app::LifecycleRelay>().attach(&lifecycle);
    // Replaces the dialog with a counter, which lets a test tell a silent end of session from an
    // announced one.
    l.get<app::AuthService>().set_session_expired_dialog([this] { return count_dialog(&dialogs); });

    // Uses the key owned by NavigationService, so a page change requested by the services moves
    // this navigator and can be read from current_route().
    navigator = std::make_unique<app::Navigator>(registry, &l.get<app::NavigationService>().navigator_key());
    std::vector<app::RoutePage> pages;
    // Only the two routes the tests need: an inner page to start from and the login page where the
    // end of a session leads.
    for (const char* name : {"/app/issues/mine", "/auth/login"}) {
      pages.push_back({name, [] { return std::make_unique<app::RouteContent>(); }, {}});
    }
    navigator->set_pages(std::move(pages));
    navigator->off_all("/app/issues/mine");
  }
  // The navigator goes first because it was given a pointer to a key that belongs to a service in
  // the locator. The locator is reset next, while server, clock and lifecycle are still alive,
  // since members are destroyed only after this body.
  ~LocatorSession() override {
    navigator.reset();
    locator().reset();
  }

  ServiceLocator& locator() const { return ServiceLocator::instance(); }
  app::ApiClient& authorized() { return locator().get<app::ApiClient>(app::kAuthorizedClient); }
  app::AuthService& auth() { return app::AuthService::instance(); }
  app::SessionCheckService& check() { return app::SessionCheckService::instance(); }
  // Counts one method only, so the calls made by sign-in do not disturb the number of session
  // checks.
  std::size_t calls_to(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& call : server.calls()) n += call.path == path;
    return n;
  }
  // Scripts the server's verdict on the access token. A verdict of false is still a successful
  // call, unlike the failure scripted with server.fail.
  void reply_valid(bool valid) {
    quenlo::ValidTokenResponse reply;
    reply.set_ok(valid);
    server.reply(kValid, reply);
  }
  // Signed in through the real account family: the pair stored, the user
  // read from the server.
  void sign_in() {
    quenlo::UserResponse reply;
    reply.mutable_user()->set_id("u1");
    reply.mutable_user()->set_name("Anna");
    reply.mutable_user()->set_acl(8);
    server.reply("/quenlo.UserService/GetCurrentUser", reply);
    // The helper returns void because gtest's ASSERT macros require it. The result has to be empty
    // or false here, and the sign-in itself is confirmed by the next line.
    ASSERT_FALSE(run_task(auth().login_with_tokens("access-1", "refresh-1")));
    ASSERT_TRUE(auth().is_logged_in());
  }
  // Moves the fake time, then runs the main loop for 50 ms of real time so that timers now due can
  // fire and start their work. Without the pumping, a check that "nothing was called" would pass
  // before anything had a chance to run.
  void advance(std::chrono::seconds by) {
    clock.advance(by);
    test::pump_for(50ms);
  }
  // Waits up to 5 s of real time for at least n calls. It does not notice extra ones, so tests
  // that need an exact number compare calls_to as well.
  bool wait_for_calls(const std::string& path, std::size_t n) {
    return test::run_until([&] { return calls_to(path) >= n; }, 5s);
  }

  test::StandInGrpcServer server;
  test::TempDir dir;
  test::FakeClock clock;
  // Shared with the services, so a test can look at what was really stored without going through
  // the token managers.
  std::shared_ptr<app::InMemorySecretStore> secrets = std::make_shared<app::InMemorySecretStore>();
  HandLifecycle lifecycle;
  int dialogs = 0;
  // Declared before navigator, which is constructed with it.
  app::ControllerRegistry registry;
  std::unique_ptr<app::Navigator> navigator;
};

TEST_F(LocatorSession, RegistersOnceAndBuildsOnFirstLookupInDependencyOrder) {
  auto& l = locator();
  // The fixture has already looked up several services, so this also shows that none of them
  // pulled in the base client.
  EXPECT_FALSE(l.is_created<app::ApiClient>(app::kBaseClient)) << "nothing before its first lookup";
  // This single lookup builds the whole chain of dependencies that is compared below.
  app::UserUseCases& user = l.get<app::UserUseCases>();
  EXPECT_LT(rank<app::ApiClient>(app::kBaseClient), rank<app::ApiClient>(app::kAuthorizedClient));
  EXPECT_LT(rank<app::ApiClient>(app::kAuthorizedClient), rank<app::TokenStorage>());
  EXPECT_LT(rank<app::TokenStorage>(), rank<app::AuthTokenManager>());
  EXPECT_LT(rank<app::AuthTokenManager>(), rank<app::UserRepository>());
  EXPECT_LT(rank<app::UserRepository>(), rank<app::UserUseCases>());
  // Closes the chain: each rank above is less than the next, so a last rank under 999 proves that
  // all of them were really built.
  EXPECT_LT(rank<app::UserUseCases>(), 999u);
  EXPECT_FALSE(l.is_created<app::WsTokenManager>()) << "the callbacks look their managers up when they run";
  EXPECT_FALSE(l.is_created<app::AuthUseCases>());

  app::setup_locator(l);
  // Comparing addresses shows that the instance is the same one and not an equal replacement. The
  // check after it shows that the second set-up builds nothing early either.
  EXPECT_EQ(&l.get<app::UserUseCases>(), &user) << "a second set-up keeps every instance";
  EXPECT_FALSE(l.is_created<app::AuthUseCases>());

  auto& base = l.get<app::ApiClient>(app::kBaseClient);
  EXPECT_NE(&base, &authorized());
  // The two names lead to different kinds of client: the base one talks gRPC directly, the
  // authorized one is the refreshing client.
  EXPECT_TRUE(dynamic_cast<app::GrpcApiClient*>(&base));
  EXPECT_TRUE(dynamic_cast<app::RefreshingApiClient*>(&authorized()));
}

// Every service family's use cases come out of the locator, each built once.
template <typename... UseCases>
void expect_every_family_resolves(app::ServiceLocator& l) {
  (
      [&l] {
        // The fold over the comma operator runs this lambda once for each type in the pack, in
        // order. The first lookup builds the service, and the second must return the same address.
        UseCases& first = l.get<UseCases>();
        EXPECT_EQ(&l.get<UseCases>(), &first) << typeid(UseCases).name();
      }(),
      ...);
}

TEST_F(LocatorSession, EveryFamilysUseCasesResolve) {
  expect_every_family_resolves<
      app::AuthUseCases, app::UserUseCases, app::RootUseCases, app::InfoUseCases, app::CheckUseCases,
      app::OrgsUseCases, app::UnitsUseCases, app::ProductsUseCases, app::BillingUseCases,
      app::WorkspaceUseCases, app::WsOrgsUseCases, app::WsStocksUseCases, app::WsSupplyPlansUseCases,
      app::WsUnitsUseCases, app::WsReportsUseCases, app::OmbrelUseCases, app::DocumentsUseCases,
      app::NotificationsUseCases, app::IssuesUseCases, app::LegalUseCases>(locator());
}

TEST_F(LocatorSession, TheTokenCallbacksWorkOnTheManagers) {
  // The callbacks are taken out and run directly, so each can be checked without first provoking a
  // failed call.
  auto callbacks = app::authorized_client_callbacks(locator());
  auto& tokens = locator().get<app::AuthTokenManager>();
  run_task(callbacks.save_tokens(app::TokenPairModel{"a1", "r1"}));
  EXPECT_EQ(callbacks.read_tokens(), (app::TokenPairModel{"a1", "r1"}));
  // Reads the secret store itself: the saved token has to reach storage and not just the manager's
  // memory.
  EXPECT_EQ(run_task(secrets->get(app::kAccessTokenSecret)), "a1");
  run_task(callbacks.save_ws_tokens(app::TokenPairModel{"w1", "wr1"}));
  EXPECT_EQ(callbacks.read_ws_tokens(), (app::TokenPairModel{"w1", "wr1"}));
  // One call clears both pairs: the account tokens, in memory and in the secret store, and the
  // workspace tokens.
  run_task(callbacks.clear_tokens());
  EXPECT_FALSE(tokens.pair());
  EXPECT_FALSE(callbacks.read_ws_tokens());
  EXPECT_FALSE(run_task(secrets->get(app::kAccessTokenSecret)));

  run_task(callbacks.on_legal_required(70001));  // no legal gate yet: nothing happens
  int legal = 0;
  // Set after the callbacks were created, yet used by the next call, so the hook is looked up when
  // the callback runs and not captured earlier.
  locator().get<app::SessionHooks>().legal_required = [&legal](int code) {
    legal = code;
    return finished();
  };
  run_task(callbacks.on_legal_required(70000));
  EXPECT_EQ(legal, 70000);
}

TEST_F(LocatorSession, WorkspaceReconnectNeedsAnEnteredWorkspace) {
  auto callbacks = app::authorized_client_callbacks(locator());
  try {
    run_task(callbacks.reconnect_ws());
    ADD_FAILURE() << "no workspace: no reconnect";
  } catch (const app::SessionStateError& e) {
    EXPECT_STREQ(e.what(), "Нет активного подключения к рабочему пространству");
  }
  // The refusal is decided locally, before any request is sent.
  EXPECT_EQ(server.call_count(), 0u);

  // The account pair has to be there first, since the reconnect below is authorized with "a1".
  run_task(callbacks.save_tokens(app::TokenPairModel{"a1", "r1"}));
  // Gives the session its workspace: the same "ws-9" comes back in the connect request checked at
  // the end.
  run_task(app::WorkspaceSessionService::instance().load_acl_ws_info("ws-9"));
  quenlo::TokenPairResponse reply;
  reply.set_access_token("w2");
  reply.set_refresh_token("wr2");
  server.reply(kConnect, reply);
  // The pair returned is the new workspace pair from the Connect reply, not the account pair saved
  // above.
  EXPECT_EQ(run_task(callbacks.reconnect_ws()), (app::TokenPairModel{"w2", "wr2"}));
  const auto call = server.last_call();
  EXPECT_EQ(call.path, kConnect);
  EXPECT_EQ(call.authorization(), "Bearer a1") << "the account token";
  EXPECT_EQ(call.request<quenlo::ConnectWorkspaceRequest>().workspace_id(), "ws-9");
}

TEST_F(LocatorSession, TheCurrentLegalDocumentsNeedNoSession) {
  quenlo::LegalCurrentResponse reply;
  auto* offer = reply.add_documents();
  offer->set_id("d1");
  offer->set_kind("offer");
  offer->set_version("3");
  offer->set_title("Public offer");
  offer->set_document_date("2026-04-05");
  offer->set_status("current");
  offer->set_has_file(true);
  // Deliberately unreadable. The bad date must leave its own field empty without failing the
  // document or the call.
  offer->set_valid_from("not a date");
  reply.set_registration_enabled(true);
  server.reply("/quenlo.LegalService/GetCurrentDocuments", reply);

  const app::LegalCurrentSet set =
      run_task(locator().get<app::ApiClient>(app::kBaseClient).get_current_legal_documents());
  ASSERT_EQ(set.documents.size(), 1u);
  const auto& d = set.documents[0];
  EXPECT_EQ(d.id + "|" + d.kind + "|" + d.version + "|" + d.title + "|" + d.status,
            "d1|offer|3|Public offer|current");
  ASSERT_TRUE(d.document_date);
  // 2026-04-05 is day 20,548 after 1970-01-01, and 20,548 × 86,400 s = 1,775,347,200 s, here in
  // microseconds.
  EXPECT_EQ(d.document_date->micros, 1775347200000000) << "a bare date is midnight UTC";
  EXPECT_FALSE(d.valid_from);
  EXPECT_TRUE(d.has_file);
  EXPECT_TRUE(set.registration_enabled);
  EXPECT_FALSE(server.last_call().authorization()) << "no token";

  // Through the refreshing client too, without a session.
  EXPECT_EQ(run_task(authorized().get_current_legal_documents()), set);
}

TEST_F(LocatorSession, TheCheckRunsEvery600SecondsAndOnlyTheServersNoEndsTheSession) {
  sign_in();
  reply_valid(true);
  EXPECT_TRUE(check().running());
  // One second short of the period. The next step of 1 s reaches 600 and must trigger exactly the
  // first check.
  advance(599s);
  EXPECT_EQ(calls_to(kValid), 0u) << "no check at start";
  advance(1s);
  ASSERT_TRUE(wait_for_calls(kValid, 1));
  EXPECT_EQ(server.last_call().authorization(), "Bearer access-1");

  // A failed call says nothing about the token, so it must not be treated like an answer of "not
  // valid".
  server.fail(kValid, grpc::StatusCode::UNAVAILABLE, "down");
  advance(600s);
  ASSERT_TRUE(wait_for_calls(kValid, 2));
  // The call has arrived, but its result is still to be handled. This leaves time for a wrong
  // sign-out to show before the session is tested.
  test::pump_for(100ms);
  EXPECT_TRUE(auth().is_logged_in()) << "losing the network keeps the session";

  // The first real "no" from the server. The timer kept running after the failed check, so the
  // next period brings the third call.
  reply_valid(false);
  advance(600s);
  ASSERT_TRUE(wait_for_calls(kValid, 3));
  ASSERT_TRUE(test::run_until([&] { return !auth().is_logged_in(); }, 5s));
  // The flag file is rewritten off the main loop before the page changes.
  EXPECT_TRUE(test::run_until([&] { return navigator->current_route() == "/auth/login"; }, 5s))
      << navigator->current_route().value_or("");
  EXPECT_EQ(dialogs, 0) << "silent";
  // The silent expiry leaves the stored tokens as they are.
  EXPECT_EQ(run_task(secrets->get(app::kAccessTokenSecret)), "access-1");
  EXPECT_TRUE(locator().get<app::AuthTokenManager>().pair());
  // Ending the session also stops the periodic check, so no further calls go out for a signed-out
  // user.
  EXPECT_FALSE(check().running());
}

TEST_F(LocatorSession, NoCheckInsideAWorkspaceAndAnEmptyRefreshTokenEndsWithoutACall) {
  sign_in();
  reply_valid(true);
  // From here both triggers are tried, the elapsed period and a resume, and neither may call the
  // server while a workspace is connected.
  app::WorkspaceSessionService::instance().set_connected("Site 3");
  advance(600s);
  lifecycle.set(true);
  test::pump_for(100ms);
  EXPECT_EQ(calls_to(kValid), 0u);

  app::WorkspaceSessionService::instance().set_disconnected();
  // The access token stays the same, so the empty refresh token alone makes the difference.
  run_task(locator().get<app::AuthTokenManager>().save(app::TokenPair{"access-1", ""}));
  // A whole period, so a check falls due wherever the timer stood after the resume.
  advance(600s);
  ASSERT_TRUE(test::run_until([&] { return !auth().is_logged_in(); }, 5s));
  // Still zero: the session was ended without asking the server.
  EXPECT_EQ(calls_to(kValid), 0u);
}

TEST_F(LocatorSession, AResumeChecksAtOnceAndRestartsTheTimer) {
  sign_in();
  reply_valid(true);
  // Half a period, so the check that follows can come only from the resume.
  advance(300s);
  lifecycle.set(true);
  ASSERT_TRUE(wait_for_calls(kValid, 1));
  // At 600 s from sign-in. The resume at 300 s restarted the timer, so the next check is due at
  // 900 s.
  advance(300s);  // the old timer's moment
  EXPECT_EQ(calls_to(kValid), 1u);
  // Reaches 900 s, a full period after the resume.
  advance(300s);
  ASSERT_TRUE(wait_for_calls(kValid, 2));

  // A resume while a check waits for the server starts no second one.
  server.hang(kValid);
  // The timer starts a third check, which the server leaves unanswered, so checking() stays true
  // for the steps below.
  advance(600s);
  ASSERT_TRUE(wait_for_calls(kValid, 3));
  ASSERT_TRUE(check().checking());
  // The state has been "resumed" since the first set(true), so it has to go to false before
  // another resume can happen.
  lifecycle.set(false);
  lifecycle.set(true);
  test::pump_for(100ms);
  // The third call is still the last one: the resume found a check in progress and did not add its
  // own.
  EXPECT_EQ(calls_to(kValid), 3u);
}

}  // namespace
