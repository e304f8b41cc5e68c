// The account use cases over the repositories and both clients, against the
// stand-in server: each returns entities mapped from the server's replies,
// and the requests carry what the operations promise.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>

#include "app/core/async/ui_scope.h"
#include "app/data/api/legal_acceptance_proto.h"
#include "app/data/errors/api_exception.h"
#include "app/data/repositories/auth_repository_impl.h"
#include "app/data/repositories/check_repository_impl.h"
#include "app/data/repositories/info_repository_impl.h"
#include "app/data/repositories/user_repository_impl.h"
#include "app/domain/usecases/auth_use_cases.h"
#include "app/domain/usecases/check_use_cases.h"
#include "app/domain/usecases/info_use_cases.h"
#include "app/domain/usecases/user_use_cases.h"
#include "tests/integration/account/account_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using app::TokenPair;

// A free function rather than a coroutine lambda: the pointer is copied into the coroutine's
// frame, so the task does not depend on the callback object that made it. The counter itself must
// outlive the task.
app::Task<void> count_expiry(int* count) {
  ++*count;
  co_return;
}

// Builds the repositories and use cases on top of the shared fixture. User operations go through
// the refreshing client, while sign-in, check and info calls use the plain one. Members are
// initialised in the order they are declared and hold on to earlier ones, so moving a line here
// can hand a constructor an object that does not exist yet.
class AccountUseCases : public test::AccountFixture {
 protected:
  // Takes the standard token callbacks and replaces only the one for an ended session, so that
  // tests can count how often it fires. It runs while the members are being initialised and relies
  // on the token managers of the base class, which are complete by then.
  app::RefreshingApiClient::Callbacks authorized_callbacks() {
    auto c = app::token_callbacks(tokens, &ws_tokens);
    c.on_session_expired = [this] { return count_expiry(&expired); };
    return c;
  }

  void reply_login(const TokenPair& pair) {
    quenlo::TokenPairResponse reply;
    reply.set_access_token(pair.access_token);
    reply.set_refresh_token(pair.refresh_token);
    server.reply("/quenlo.AuthService/Login", reply);
  }
  // For operations whose reply carries only a message.
  void reply_message(const std::string& path) {
    quenlo::MessageResponse reply;
    reply.set_message("ok");
    server.reply(path, reply);
  }
  // Reads the secret store directly, past the token manager, so a test sees what was really
  // written and not what is held in memory.
  std::optional<std::string> stored(const char* key) { return test::run_task(secrets.get(key)); }

  // Both the refreshing client and the auth repository count into this, so it is the total for the
  // test.
  int expired = 0;
  test::TempDir avatar_dir{"quenlo-avatars"};  // each test starts with no avatar on disk
  app::AvatarCache avatars{std::make_unique<app::FileAvatarDiskStore>(avatar_dir.path())};
  app::RefreshingApiClient authorized{api.client(), log, authorized_callbacks(), clock};
  // Gets the plain client together with the token manager, and reports an ended session through
  // its own callback.
  app::AuthRepositoryImpl auth_repo{api.client(), tokens, log, [this] { return count_expiry(&expired); },
                                    clock};
  app::UserRepositoryImpl user_repo{authorized, tokens, avatars};
  app::CheckRepositoryImpl check_repo{api.client()};
  app::InfoRepositoryImpl info_repo{api.client()};
  app::AuthUseCases auth{auth_repo};
  app::UserUseCases user{user_repo};
  app::CheckUseCases check{check_repo};
  app::InfoUseCases info{info_repo};
};

// Follows a sign-in through its two calls, Login and then GetCurrentUser with the token just
// received, and checks the mapping of the user, the request that was sent and the stored pair.
TEST_F(AccountUseCases, SignInSavesThePairAndReturnsTheMappedUser) {
  const TokenPair pair{token_expiring_in(3600), "refresh-1"};
  reply_login(pair);
  quenlo::UserResponse reply;
  auto* u = reply.mutable_user();
  u->set_id("u1");
  u->set_email("ann@example.org");
  u->set_name("Ann");
  // The lowest 64-bit value has only the top bit set. It is written as a subtraction because its
  // magnitude does not fit a long long literal.
  u->set_acl(-9223372036854775807LL - 1);  // bit 63
  u->set_vemail(true);
  u->mutable_created_at()->set_seconds(1797191389);
  u->mutable_created_at()->set_nanos(123456789);
  // Set but empty on the wire; the entity must report it as absent.
  u->set_deletion_kind("");
  server.reply(test::kGetCurrentUser, reply);

  // The agent given here must not reach the server; the request is expected to carry the client's
  // own identifier instead.
  app::LegalAcceptance legal{{{"d1", "offer", "3"}}, "https://quenlo.app/app/auth/login", "ignored agent"};
  const app::AuthSession session = test::run_task(auth.login("ann@example.org", "pw", legal));

  EXPECT_EQ(session.user.id, "u1");
  EXPECT_EQ(session.user.name, "Ann");
  EXPECT_TRUE(session.user.has_permission(63));
  // One past the last bit of a 64-bit mask: the answer is false, not a shift that wraps round to
  // another bit.
  EXPECT_FALSE(session.user.has_permission(64));
  EXPECT_TRUE(session.user.vemail);
  ASSERT_TRUE(session.user.created_at);
  // Seconds and nanoseconds join into microseconds, cut rather than rounded: 1797191389 s and
  // 123456789 ns give 1797191389123456.
  EXPECT_EQ(session.user.created_at->micros, 1797191389123456LL);
  EXPECT_FALSE(session.user.created_at->utc);
  // Never set in the reply, so it has no value, unlike a timestamp of zero.
  EXPECT_FALSE(session.user.updated_at);
  EXPECT_FALSE(session.user.avatar_id);
  EXPECT_FALSE(session.user.deletion_kind);

  const auto login = last_call_to("/quenlo.AuthService/Login").request<quenlo::LoginRequest>();
  EXPECT_EQ(login.password(), "pw");
  ASSERT_EQ(login.legal().items_size(), 1);
  EXPECT_EQ(login.legal().items(0).kind(), "offer");
  EXPECT_EQ(login.legal().page_url(), "https://quenlo.app/app/auth/login");
  EXPECT_EQ(login.legal().user_agent(), app::legal_client_identifier());
  // The user is read with the new access token, which means the pair is in use before login
  // returns.
  EXPECT_EQ(last_call_to(test::kGetCurrentUser).authorization(), "Bearer " + pair.access_token);
  EXPECT_EQ(stored(app::kAccessTokenSecret), pair.access_token);
  EXPECT_EQ(stored(app::kRefreshTokenSecret), "refresh-1");

  // Without an acceptance the field is absent; with an empty one it is sent.
  test::run_task(auth.login("ann@example.org", "pw"));
  EXPECT_FALSE(last_call_to("/quenlo.AuthService/Login").request<quenlo::LoginRequest>().has_legal());
  test::run_task(auth.login("ann@example.org", "pw", app::LegalAcceptance{{}, "page", ""}));
  const auto empty = last_call_to("/quenlo.AuthService/Login").request<quenlo::LoginRequest>();
  EXPECT_TRUE(empty.has_legal());
  EXPECT_EQ(empty.legal().user_agent(), app::legal_client_identifier());
}

// The pair is saved before the user is read. A failure in the second step reaches the caller as an
// ApiException but does not undo the first.
TEST_F(AccountUseCases, SignInWhoseUserReadFailsKeepsTheNewPair) {
  reply_login({"access-2", "refresh-2"});
  server.fail(test::kGetCurrentUser, grpc::StatusCode::PERMISSION_DENIED, "no");
  EXPECT_THROW(test::run_task(auth.login("a@b.c", "pw")), app::ApiException);
  EXPECT_EQ(stored(app::kRefreshTokenSecret), "refresh-2");
}

// Signing in with tokens already at hand skips Login: the given pair is adopted and the user is
// read with it.
TEST_F(AccountUseCases, TokenSignIn) {
  reply_user("u7");
  const auto session = test::run_task(auth.login_with_tokens("access-7", "refresh-7"));
  EXPECT_EQ(session.user.email, "u7@example.org");
  EXPECT_EQ(last_call_to(test::kGetCurrentUser).authorization(), "Bearer access-7");
  EXPECT_EQ(tokens.pair(), (TokenPair{"access-7", "refresh-7"}));
}

TEST_F(AccountUseCases, RegistrationVerificationAndReset) {
  quenlo::UserIdResponse id;
  id.set_id("new-1");
  server.reply("/quenlo.AuthService/Register", id);
  // Pairs a language tag with the value that must be sent. "EN-GB" is reduced to "en", while an
  // unsupported "de" and an empty tag both fall back to "ru".
  for (const auto& [tag, sent] :
       std::vector<std::pair<std::string, std::string>>{{"EN-GB", "en"}, {"de", "ru"}, {"", "ru"}}) {
    EXPECT_EQ(test::run_task(auth.register_user({"a@b.c", "Ann", "pw", tag, std::nullopt})), "new-1");
    const auto call = last_call_to("/quenlo.AuthService/Register");
    EXPECT_EQ(call.request<quenlo::RegisterRequest>().language(), sent) << tag;
    EXPECT_FALSE(call.request<quenlo::RegisterRequest>().has_legal());
    // Registration happens before there is a session, so the call carries no authorization.
    EXPECT_FALSE(call.authorization());
  }

  reply_message("/quenlo.AuthService/VerifyEmail");
  reply_message("/quenlo.AuthService/ResendVerificationEmail");
  reply_message("/quenlo.AuthService/RequestPasswordReset");
  test::run_task(auth.verify_email("a@b.c", "123456"));
  EXPECT_EQ(last_call_to("/quenlo.AuthService/VerifyEmail").request<quenlo::VerifyEmailRequest>().code(),
            "123456");
  test::run_task(auth.resend_verification_email("a@b.c", "en-US"));
  const auto resend = last_call_to("/quenlo.AuthService/ResendVerificationEmail");
  // The region is dropped here too: "en-US" is sent as "en".
  EXPECT_EQ(resend.request<quenlo::ResendVerificationEmailRequest>().language(), "en");
  EXPECT_GT(*resend.deadline_left, 40s);  // the mail calls have 45 s
  test::run_task(auth.request_password_reset("a@b.c", "ru"));
  EXPECT_EQ(last_call_to("/quenlo.AuthService/RequestPasswordReset")
                .request<quenlo::RequestPasswordResetRequest>()
                .email(),
            "a@b.c");
}

TEST_F(AccountUseCases, OAuthSteps) {
  quenlo::OAuthStartResponse start;
  start.set_authorize_url("https://id.example/authorize");
  start.set_state("st-1");
  server.reply("/quenlo.AuthService/OAuthStart", start);
  EXPECT_EQ(test::run_task(auth.oauth_start("yandex", "https://quenlo.app/app/auth/oauth/yandex")),
            (app::OAuthStartResult{"https://id.example/authorize", "st-1"}));

  quenlo::OAuthCompleteResponse complete;
  // Only the access token is set. Half a pair must not count as tokens, which has_tokens() checks
  // below.
  complete.set_access_token("a");
  server.reply("/quenlo.AuthService/OAuthComplete", complete);
  app::OAuthCompletion completion;
  completion.provider = "vk";
  completion.code = "c-1";
  const auto result = test::run_task(auth.oauth_complete(completion));
  EXPECT_FALSE(result.has_tokens());
  const auto sent = last_call_to("/quenlo.AuthService/OAuthComplete").request<quenlo::OAuthCompleteRequest>();
  EXPECT_EQ(sent.code(), "c-1");
  // Fields the completion leaves out must be absent from the request, not sent as empty strings.
  EXPECT_FALSE(sent.has_state());
  EXPECT_FALSE(sent.has_device_id());
  EXPECT_FALSE(sent.has_pending_id());
}

// The rename reply holds only a message, so update_name has to read the user again to return one.
TEST_F(AccountUseCases, CurrentUserAndNameChange) {
  sign_in({token_expiring_in(3600), "refresh-1"});
  reply_user("u1");
  reply_message("/quenlo.UserService/UpdateName");
  EXPECT_EQ(test::run_task(user.get_current_user()).id, "u1");
  const auto renamed = test::run_task(user.update_name("Bea"));
  EXPECT_EQ(renamed.id, "u1");
  EXPECT_EQ(last_call_to("/quenlo.UserService/UpdateName").request<quenlo::UpdateNameRequest>().name(),
            "Bea");
  // One read for get_current_user and one after the rename.
  EXPECT_EQ(calls_to(test::kGetCurrentUser), 2u);
}

TEST_F(AccountUseCases, PasswordChangeAndAvatarRemoval) {
  const std::string access = token_expiring_in(3600);
  sign_in({access, "refresh-1"});
  reply_message("/quenlo.UserService/ChangePassword");
  reply_message("/quenlo.UserService/DeleteAvatar");
  // The confirmation differs from the new password on purpose: both must arrive unchanged, which
  // shows that the client does not compare them itself.
  test::run_task(user.change_password("old", "new", "new2"));
  const auto change = last_call_to("/quenlo.UserService/ChangePassword");
  const auto sent = change.request<quenlo::ChangePasswordRequest>();
  EXPECT_EQ(sent.old_password(), "old");
  EXPECT_EQ(sent.new_password(), "new");
  EXPECT_EQ(sent.confirm_password(), "new2");
  EXPECT_EQ(change.authorization(), "Bearer " + access);
  // This call stays within 20 s, unlike the mail calls and the avatar upload.
  EXPECT_LE(*change.deadline_left, 20s);
  test::run_task(user.delete_avatar());
  EXPECT_EQ(last_call_to("/quenlo.UserService/DeleteAvatar").authorization(), "Bearer " + access);
}

// An uploaded picture is served from the cache, and a downloaded one is fetched from the server
// only the first time.
TEST_F(AccountUseCases, AvatarsGoThroughTheCache) {
  sign_in({token_expiring_in(3600), "refresh-1"});
  const std::string id(64, 'a');
  quenlo::AvatarResponse uploaded;
  uploaded.set_id(id);
  server.reply("/quenlo.UserService/UploadAvatar", uploaded);
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G'};
  EXPECT_EQ(test::run_task(user.upload_avatar(png, "me.png")), app::UserAvatar{id});
  const auto upload = last_call_to("/quenlo.UserService/UploadAvatar");
  EXPECT_EQ(upload.request<quenlo::UploadAvatarRequest>().filename(), "me.png");
  // The value is the time left when the call arrived, so the check sits below the full deadline.
  EXPECT_GT(*upload.deadline_left, 170s);
  EXPECT_EQ(test::run_task(user.download_avatar(id)), png);
  // The bytes just uploaded were kept under the id the server returned, so this download needed no
  // call.
  EXPECT_EQ(calls_to("/quenlo.UserService/DownloadAvatar"), 0u);

  quenlo::AvatarContentResponse content;
  content.set_data("JPEG");
  server.reply("/quenlo.UserService/DownloadAvatar", content);
  // An id the cache has not seen, so the first download must go to the server.
  const std::string other(64, 'b');
  const std::vector<std::uint8_t> jpeg = {'J', 'P', 'E', 'G'};
  EXPECT_EQ(test::run_task(user.download_avatar(other, std::string("u2"))), jpeg);
  EXPECT_EQ(test::run_task(user.download_avatar(other, std::string("u2"))), jpeg);
  // Two downloads, one call: the second was answered from the cache.
  EXPECT_EQ(calls_to("/quenlo.UserService/DownloadAvatar"), 1u);
  EXPECT_EQ(
      last_call_to("/quenlo.UserService/DownloadAvatar").request<quenlo::DownloadAvatarRequest>().user_id(),
      "u2");
}

// The bytes are taken by value so they live in the coroutine's frame. The user object and the flag
// are only referred to and must outlive the task. The flag is set only when the upload ends
// without throwing.
app::Task<void> upload_then_mark(app::UserUseCases& user, std::vector<std::uint8_t> bytes, bool* done) {
  auto upload = user.upload_avatar(std::move(bytes), "me.png");
  co_await std::move(upload);
  *done = true;
}

// The session ends (and the cache is cleared) while an upload runs: its
// answer puts the previous user's picture back neither in memory nor on disk.
TEST_F(AccountUseCases, AnUploadAnsweredAfterTheCacheWasClearedKeepsNothing) {
  sign_in({token_expiring_in(3600), "refresh-1"});
  const std::string id(64, 'c');
  quenlo::AvatarResponse uploaded;
  uploaded.set_id(id);
  // Atomic because the server's handler sets it while the test's own thread polls it.
  std::atomic<bool> arrived{false};
  std::promise<void> answer;
  // A shared future can be copied into the handler, which a plain std::future would not allow.
  std::shared_future<void> answered = answer.get_future().share();
  // Lets the blocked handler go at the end of the inner block. Without it a failed assertion would
  // leave the server waiting for an answer that never comes.
  struct Release {
    std::promise<void>& answer;
    ~Release() { answer.set_value(); }  // also when an assertion ends the test early
  };
  server.respond("/quenlo.UserService/UploadAvatar",
                 [&arrived, answered, reply = test::ok(uploaded)](const test::CapturedCall&) {
                   arrived = true;
                   answered.wait();
                   return reply;
                 });
  // Declared before the scope, so it is destroyed after it: the spawned task writes through this
  // pointer.
  bool done = false;
  app::UiScope scope;
  {
    Release release{answer};
    scope.spawn(upload_then_mark(user, {0x89, 'P', 'N', 'G'}, &done));
    // Waiting until the request has reached the server makes sure that the clear below falls in
    // the middle of the upload and not before it.
    ASSERT_TRUE(test::run_until([&] { return arrived.load(); }));
    test::run_task(avatars.clear());
  }
  // The block above has released the answer; the upload must run to its end before the cache is
  // looked at, or the checks would pass too early.
  ASSERT_TRUE(test::run_until([&] { return done; }));
  // The memory copy and the file on disk are checked separately, since a late answer could restore
  // either one.
  EXPECT_EQ(avatars.peek(id), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(avatar_dir.path() / id));
}

// Goes through request, confirmation and cancellation, and checks how the challenge is mapped.
TEST_F(AccountUseCases, SelfDeletion) {
  sign_in({token_expiring_in(3600), "refresh-1"});
  quenlo::SelfDeletionRequestResponse challenge;
  challenge.set_password_required(true);
  auto* owned = challenge.add_owned_workspaces();
  owned->set_id("ws-1");
  owned->set_name("Site 4");
  owned->set_balance("120.50");
  server.reply("/quenlo.UserService/RequestSelfDeletion", challenge);
  reply_message("/quenlo.UserService/ConfirmSelfDeletion");
  reply_message("/quenlo.UserService/CancelSelfDeletion");

  const auto got = test::run_task(user.request_self_deletion("EN"));
  EXPECT_TRUE(got.password_required);
  // Left unset in the reply, so it reads as false.
  EXPECT_FALSE(got.reauth_required);
  // The expected notice holds the workspace's name and balance, with the balance kept as text. The
  // third field was not in the reply and stays without a value.
  EXPECT_EQ(got.owned_workspaces,
            (std::vector<app::OwnedWorkspaceNotice>{{"Site 4", "120.50", std::nullopt}}));
  EXPECT_EQ(last_call_to("/quenlo.UserService/RequestSelfDeletion")
                .request<quenlo::RequestSelfDeletionRequest>()
                .language(),
            "EN");  // sent as given
  test::run_task(user.confirm_self_deletion("777", std::string()));
  const auto confirm =
      last_call_to("/quenlo.UserService/ConfirmSelfDeletion").request<quenlo::ConfirmSelfDeletionRequest>();
  EXPECT_EQ(confirm.code(), "777");
  EXPECT_EQ(confirm.password(), "");
  test::run_task(user.cancel_self_deletion());
  EXPECT_EQ(calls_to("/quenlo.UserService/CancelSelfDeletion"), 1u);
}

// Signs in first, so that the missing authorization checked at the end comes from the client used
// for these calls and not from the lack of a session.
TEST_F(AccountUseCases, RoleTablesAndHealthNeedNoSession) {
  sign_in({token_expiring_in(3600), "refresh-1"});
  quenlo::AclInfoResponse roles;
  for (const auto& [name, bit] :
       std::vector<std::pair<std::string, int>>{{"root", 1}, {"admin", 2}, {"user", 3}}) {
    auto* r = roles.add_roles();
    r->set_name(name);
    r->set_bit(bit);
  }
  server.reply("/quenlo.InfoService/GetAclInfo", roles);
  // A reply without roles must give an empty list, not an error.
  server.reply("/quenlo.InfoService/GetAclWsInfo", quenlo::AclInfoResponse{});
  EXPECT_EQ(test::run_task(info.get_acl_info()),
            (std::vector<app::AclRole>{{"root", 1}, {"admin", 2}, {"user", 3}}));
  EXPECT_TRUE(test::run_task(info.get_acl_ws_info()).empty());

  quenlo::HealthResponse health;
  health.set_status("ok");
  health.set_version("2.4.0");
  server.reply("/quenlo.CheckService/Health", health);
  EXPECT_EQ(test::run_task(check.health()), app::HealthStatus{"2.4.0"});
  // Goes over the whole record, so the role and health calls are covered by one check.
  for (const auto& call : server.calls()) EXPECT_FALSE(call.authorization()) << call.path;
}

// Takes one secret store through successive starts: half a pair, an accepted pair, an unreachable
// server and a rejected session. Each step builds on what the one before left in the store, so
// their order matters.
TEST_F(AccountUseCases, BootstrapRestoresOrForgetsTheSavedSession) {
  // Half a pair: no session, and the store is left as it is.
  test::run_task(secrets.set(app::kAccessTokenSecret, "access-1"));
  // With only the access token saved there is nothing to restore, and the server is not asked.
  EXPECT_FALSE(test::run_task(auth.bootstrap()));
  EXPECT_EQ(secrets.size(), 1u);
  EXPECT_EQ(server.call_count(), 0u);

  // A pair the server accepts.
  test::run_task(secrets.set(app::kRefreshTokenSecret, "refresh-1"));
  reply_user("u1");
  // Completing the pair is enough for the same use case to restore the session on a second try.
  EXPECT_EQ(test::run_task(auth.bootstrap())->user.id, "u1");

  // The server cannot be reached: the pair is kept for the next start.
  app::AuthTokenManager restarted(storage);
  // Works with a new token manager over the same storage, as after a restart: its memory starts
  // empty, so the pair has to come from the store.
  app::AuthRepositoryImpl repo(
      api.client(), restarted, log, [this] { return count_expiry(&expired); }, clock);
  server.fail(test::kGetCurrentUser, grpc::StatusCode::UNAVAILABLE, "down");
  // An unreachable server says nothing about the tokens, so the load gives no session but must not
  // throw them away.
  EXPECT_FALSE(test::run_task(repo.load_saved_session()));
  EXPECT_EQ(stored(app::kRefreshTokenSecret), "refresh-1");

  // Rejected and the refresh refused: the store is emptied, the session
  // ended once.
  server.fail_with_error_info(test::kGetCurrentUser, grpc::StatusCode::UNAUTHENTICATED, "expired",
                              test::StandInGrpcServer::error_info("20002", {}));
  // With the refresh refused as well, the session cannot be saved, and only then may the pair be
  // dropped.
  server.fail_with_error_info(test::kRefreshToken, grpc::StatusCode::UNAUTHENTICATED, "refused",
                              test::StandInGrpcServer::error_info("20004", {}));
  EXPECT_FALSE(test::run_task(repo.load_saved_session()));
  EXPECT_EQ(secrets.size(), 0u);
  EXPECT_FALSE(restarted.pair());
  // The count covers the whole test, so it also shows that the earlier steps ended no session.
  EXPECT_EQ(expired, 1);
}

// Covers sign-out without a session and sign-out that the server answers with an error; the local
// tokens go in both cases.
TEST_F(AccountUseCases, SignOutClearsTheTokensInEveryCase) {
  test::run_task(secrets.set(app::kAccessTokenSecret, "stale"));
  test::run_task(auth.logout());  // nothing held: no call
  EXPECT_EQ(server.call_count(), 0u);
  // The stray half pair is removed even though no request was made.
  EXPECT_EQ(secrets.size(), 0u);

  const std::string access = token_expiring_in(3600);
  sign_in({access, "refresh-1"});
  ws_tokens.save({"ws", "ws-refresh"});
  server.fail(std::string("/quenlo.AuthService/Logout"), grpc::StatusCode::INTERNAL, "boom");
  // The error still reaches the caller, but only after the account pair and the workspace tokens
  // have been cleared.
  EXPECT_THROW(test::run_task(auth.logout()), app::ApiException);
  EXPECT_EQ(last_call_to("/quenlo.AuthService/Logout").authorization(), "Bearer " + access);
  EXPECT_EQ(secrets.size(), 0u);
  EXPECT_FALSE(tokens.pair());
  EXPECT_FALSE(ws_tokens.cached());
}

// Without a usable access token the operation fails on the client. The call count at the end shows
// that nothing was sent.
TEST_F(AccountUseCases, UserOperationsNeedASession) {
  EXPECT_THROW(test::run_task(user.get_current_user()), app::SessionStateError);
  EXPECT_THROW(test::run_task(user.delete_avatar()), app::SessionStateError);
  sign_in({"", "refresh-1"});  // an empty access token counts as none
  EXPECT_THROW(test::run_task(user.cancel_self_deletion()), app::SessionStateError);
  EXPECT_EQ(server.call_count(), 0u);
}

// A keyring that refuses every write.
class RefusingSecretStore final : public app::SecretStore {
 public:
  app::Task<std::optional<std::string>> get(std::string) override { co_return std::nullopt; }
  // False reports the write as refused; nothing is thrown, so the caller has to look at the
  // result.
  app::Task<bool> set(std::string, std::string) override { co_return false; }
  app::Task<bool> clear(std::string) override { co_return true; }
};

// The server has opened a session, but its tokens cannot be kept. The sign-in must then fail, log
// that session out with the token just received and hold nothing in memory.
TEST_F(AccountUseCases, ASessionThatCannotBeStoredIsEndedOnTheServer) {
  // Each object below refers to the one before it, so they are declared in this order and
  // destroyed in reverse.
  RefusingSecretStore refusing;
  app::IoTokenStorage refused_storage{refusing};
  app::AuthTokenManager refused_tokens{refused_storage};
  app::AuthRepositoryImpl repo{api.client(), refused_tokens, log, [this] { return count_expiry(&expired); },
                               clock};
  app::AuthUseCases use_cases{repo};
  const TokenPair pair{token_expiring_in(3600), "refresh-1"};
  reply_login(pair);
  reply_message("/quenlo.AuthService/Logout");

  try {
    test::run_task(use_cases.login("ann@example.org", "pw"));
    // FAIL returns from the test, so a sign-in that wrongly succeeds is reported here and the
    // checks below are skipped.
    FAIL() << "the sign-in must fail";
  } catch (const app::ApiException& e) {
    // The key tells this failure apart from an ApiException that comes from a server reply.
    EXPECT_EQ(e.client_key, std::optional<std::string>(app::kSessionNotStoredKey));
  }
  EXPECT_EQ(calls_to("/quenlo.AuthService/Logout"), 1u);
  EXPECT_EQ(last_call_to("/quenlo.AuthService/Logout").authorization(), "Bearer " + pair.access_token);
  EXPECT_FALSE(refused_tokens.pair()) << "nothing of the session stays in memory";
  // The storing failed before the user was read, so that second call of a sign-in must not appear.
  EXPECT_EQ(calls_to(test::kGetCurrentUser), 0u);
}

}  // namespace
