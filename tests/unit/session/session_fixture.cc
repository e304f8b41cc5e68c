/*
 * Gives each session test a fresh application in which the services, token managers and use cases
 * are the real ones and only the repositories are scripted. The fixture's constructor registers
 * them all in the shared locator and builds a navigator on top; its destructor takes them down
 * again. Tests steer the fakes through callbacks, data and failure flags that are read when a call
 * runs, and then check the counters, the hook log and the log sink. Because services work through
 * the main loop, a check usually follows run_task or settle.
 */
#include "tests/unit/session/session_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "app/core/async/sleep.h"
#include "app/core/navigation/navigation_service.h"
#include "app/core/tokens/token_storage.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/di/shell_services.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/domain/usecases/info_use_cases.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/helpers/services/avatar/avatar_cache.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/theme/theme_customizer.h"
#include "tests/support/main_loop.h"

namespace test {
namespace {

using namespace std::chrono_literals;

// Stands in for the session-expired dialog: it counts the request and finishes at once, so the
// code awaiting it continues without a user.
app::Task<void> count_dialog(int* count) {
  ++*count;
  co_return;
}

// Fails loudly when a call was not scripted. Being noreturn, it also lets the fakes that consist
// of nothing else omit a return value; those are plain functions without co_return, so they throw
// at the call itself and not when a task is awaited.
[[noreturn]] void unused() {
  throw std::logic_error("not used by the session");
}

}  // namespace

// Matches a part of an entry, unlike HookLog::has, which needs the whole name.
bool RecordingLogSink::contains(const std::string& needle) const {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const std::string& e) { return e.find(needle) != std::string::npos; });
}

app::ApiException api_error(int code, std::string message) {
  return app::ApiException(400, code, 9, std::move(message));
}

// The failure the fakes share for a server that can't be reached. It carries no value where
// api_error puts its code, and is marked by the client's network error key instead.
app::ApiException unreachable() {
  return app::ApiException(503, std::nullopt, 14, "connection refused", std::nullopt, std::nullopt,
                           std::string(app::client_error_key::kNetworkError));
}

// --- fakes -------------------------------------------------------------------

app::Task<std::optional<app::AuthSession>> FakeAuthRepository::load_saved_session() {
  // Deliberately not an ApiException, so that a restore is also tried with a failure that does not
  // come from the server.
  if (restore_fails) throw std::runtime_error("the secret store broke");
  co_return saved;
}

app::Task<app::AuthSession> FakeAuthRepository::login(std::string email, std::string,
                                                      std::optional<app::LegalAcceptance> legal) {
  // The attempt and its legal acceptance are recorded before anything can fail, so refused logins
  // are counted too.
  ++logins;
  login_legal.push_back(std::move(legal));
  last_email = email;
  if (!sign_in) unused();
  // Holds the login in flight while a test does something else. The script is called only after
  // the wait, so it answers with what it captures at that later moment.
  if (sign_in_gate) co_await app::sleep_for(*sign_in_gate, std::chrono::seconds(1));
  co_return sign_in();
}

app::Task<app::AuthSession> FakeAuthRepository::login_with_tokens(std::string, std::string) {
  // Shares the counter with password logins; the tokens themselves are ignored and the gate does
  // not apply.
  ++logins;
  if (!sign_in) unused();
  co_return sign_in();
}

app::Task<void> FakeAuthRepository::logout() {
  // Counted before the failure, so a test can tell a logout that failed from one never requested.
  ++logouts;
  if (logout_fails) throw unreachable();
  co_return;
}

app::Task<app::OAuthStartResult> FakeAuthRepository::oauth_start(std::string provider,
                                                                 std::string redirect_uri) {
  if (!start_oauth) unused();
  co_return start_oauth(provider, redirect_uri);
}
app::Task<app::OAuthCompleteResult> FakeAuthRepository::oauth_complete(app::OAuthCompletion completion) {
  if (!complete_oauth) unused();
  co_return complete_oauth(completion);
}
app::Task<std::string> FakeAuthRepository::register_user(app::Registration registration) {
  if (!register_account) unused();
  // The script only observes the registration; it makes the call fail by throwing, and otherwise
  // the result is the same fixed id. The three calls below work the same way without a result.
  register_account(registration);
  co_return "new-user";
}
app::Task<void> FakeAuthRepository::verify_email(std::string email, std::string code) {
  if (!verify) unused();
  verify(email, code);
  co_return;
}
app::Task<void> FakeAuthRepository::resend_verification_email(std::string email, std::string language) {
  if (!resend) unused();
  resend(email, language);
  co_return;
}
app::Task<void> FakeAuthRepository::request_password_reset(std::string email, std::string language) {
  if (!reset_password) unused();
  reset_password(email, language);
  co_return;
}

app::Task<app::User> FakeUserRepository::get_current_user() {
  if (user_fails) throw unreachable();
  co_return current;
}
app::Task<app::User> FakeUserRepository::update_name(std::string) {
  unused();
}
app::Task<void> FakeUserRepository::change_password(std::string, std::string, std::string) {
  unused();
}
app::Task<app::UserAvatar> FakeUserRepository::upload_avatar(std::vector<std::uint8_t>, std::string) {
  unused();
}
app::Task<void> FakeUserRepository::delete_avatar() {
  unused();
}
app::Task<std::vector<std::uint8_t>> FakeUserRepository::download_avatar(std::string avatar_id,
                                                                         std::optional<std::string>) {
  avatar_requests.push_back(avatar_id);
  if (avatar_fails) throw unreachable();
  // Copied before the wait, so a test may change avatar for the next request while this one still
  // delivers the old bytes.
  std::vector<std::uint8_t> bytes = avatar;
  // Only the chosen id waits, which lets a later download of another avatar finish first.
  if (avatar_gate && avatar_id == gated_avatar)
    co_await app::sleep_for(*avatar_gate, std::chrono::seconds(1));
  co_return bytes;
}
app::Task<app::SelfDeletionChallenge> FakeUserRepository::request_self_deletion(std::string) {
  unused();
}
app::Task<void> FakeUserRepository::confirm_self_deletion(std::string, std::optional<std::string>) {
  unused();
}
app::Task<void> FakeUserRepository::cancel_self_deletion() {
  unused();
}

app::Task<std::vector<app::AclRole>> FakeInfoRepository::get_acl_info() {
  // Failed reads count as well. The workspace roles below share the fails flag but are not
  // counted.
  ++role_reads;
  if (fails) throw unreachable();
  co_return roles;
}

app::Task<std::vector<app::AclRole>> FakeInfoRepository::get_acl_ws_info() {
  if (fails) throw unreachable();
  co_return ws_roles;
}

void HookLog::install(app::SessionHooks& h) {
  // Each closure keeps its own copy of the name but a pointer to this log, so the log must outlive
  // the hooks. The calls share one list, which preserves their order across hooks.
  auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
  h.start_legal_gate = record("start_legal_gate");
  h.start_inbox = record("start_inbox");
  h.stop_inbox = record("stop_inbox");
  h.start_issue_badge = record("start_issue_badge");
  h.stop_issue_badge = record("stop_issue_badge");
  h.refresh_cookie_banner = record("refresh_cookie_banner");
  h.drop_push_registration = record("drop_push_registration");
}

bool HookLog::has(const std::string& call) const {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// --- fixture -----------------------------------------------------------------

SessionTest::SessionTest() {
  auto& l = locator();
  // Drops what an earlier test may have left in the shared locator; it has to precede the
  // registrations.
  l.reset();
  app::ShellEnvironment env;
  env.data_dir = source_dir();
  env.secrets = secrets;
  env.preferences_file = dir / "prefs" / "preferences.json";
  env.log_sink = sink;
  env.clock = &clock;
  app::register_shell_services(l, env);

  // The account family with scripted repositories.
  l.register_lazy<app::TokenStorage>([&l] { return app::create_token_storage(l.get<app::SecretStore>()); });
  // The factories capture the locator by reference and look up their dependencies when they run.
  // Here that gives a chain from the workspace tokens through the account tokens and the token
  // storage to the secret store.
  l.register_lazy<app::AuthTokenManager>(
      [&l] { return std::make_shared<app::AuthTokenManager>(l.get<app::TokenStorage>()); });
  l.register_lazy<app::WsTokenManager>(
      [&l] { return std::make_shared<app::WsTokenManager>(l.get<app::AuthTokenManager>()); });
  // Registered as ready instances, so the services use the very objects that tests script through
  // these members.
  l.register_instance<app::AuthRepository>(auth_repo);
  l.register_instance<app::UserRepository>(user_repo);
  l.register_instance<app::InfoRepository>(info_repo);
  l.register_lazy<app::AvatarCache>([] { return std::make_shared<app::AvatarCache>(); });
  l.register_lazy<app::AuthUseCases>(
      [&l] { return std::make_shared<app::AuthUseCases>(l.get<app::AuthRepository>()); });
  l.register_lazy<app::UserUseCases>(
      [&l] { return std::make_shared<app::UserUseCases>(l.get<app::UserRepository>()); });
  l.register_lazy<app::InfoUseCases>(
      [&l] { return std::make_shared<app::InfoUseCases>(l.get<app::InfoRepository>()); });

  // Storage is initialised to the end before the services that follow are used.
  run_task(l.get<app::LocalStorage>().init());
  // The result is dropped; the call makes sure the translator exists before the language is set.
  // English is then fixed so that texts don't depend on the machine.
  l.get<app::CurrentTranslator>();
  run_task(l.get<app::ThemeCustomizer>().change_language(app::Language::from_code("en")));
  // Tests may still replace single hooks afterwards, as SessionHooks is fetched from the locator
  // again.
  hooks.install(l.get<app::SessionHooks>());
  l.get<app::AuthService>().set_session_expired_dialog([this] { return count_dialog(&expired_dialogs); });

  // Tied to the key held by NavigationService, so services that navigate through it move this
  // navigator.
  navigator = std::make_unique<app::Navigator>(registry, &l.get<app::NavigationService>().navigator_key());
  std::vector<app::RoutePage> pages;
  // Pages without guards or content: enough to see where a landing ends. A test that needs guards
  // installs its own table.
  for (const char* name :
       {"/", "/auth/login", "/error/404", "/app/workspace/list", "/app/contact/member_list",
        "/app/issues/mine", "/app/admin/promo", "/app/ws/warehouses", "/app/account-deletion"}) {
    pages.push_back({name, [] { return std::make_unique<app::RouteContent>(); }, {}});
  }
  navigator->set_pages(std::move(pages));
  navigator->set_unknown_route("/error/404");
}

SessionTest::~SessionTest() {
  // The navigator goes first, since it was given a pointer to a key that belongs to a service in
  // the locator.
  navigator.reset();
  locator().reset();
}

app::User SessionTest::user(std::string id, std::int64_t acl, std::string name,
                            std::optional<std::string> avatar_id) {
  app::User u;
  u.id = std::move(id);
  u.email = "anna@example.org";
  u.name = std::move(name);
  u.acl = acl;
  u.avatar_id = std::move(avatar_id);
  return u;
}

void SessionTest::open(const std::string& route) {
  // Replaces the whole history. A failed assertion leaves only this helper, not the calling test.
  ASSERT_TRUE(navigator->off_all(route));
  settle();
}

void SessionTest::settle() {
  // Pumps for a fixed time, not until the loop is idle: a wait of a second, as behind the fakes'
  // gates, can still be pending afterwards.
  pump_for(30ms);
}

void SessionTest::store_tokens(const std::string& access, const std::string& refresh) {
  // Goes through the real token manager, so the tokens are saved as the application would save
  // them, and the save is complete on return.
  run_task(locator().get<app::AuthTokenManager>().save(app::TokenPair{access, refresh}));
}

}  // namespace test
