// The session services on the shell's real registrations (shipped texts, a
// temporary preferences file, an in-memory secret store, a fake clock, a
// recording network log) with the account family's repositories replaced by
// scripted fakes, and a small navigator whose pages are bare.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/logs/network_log.h"
#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/navigator.h"
#include "app/data/errors/api_exception.h"
#include "app/di/service_locator.h"
#include "app/domain/repositories/auth_repository.h"
#include "app/domain/repositories/info_repository.h"
#include "app/domain/repositories/user_repository.h"
#include "app/helpers/services/session/session_hooks.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/services/storage/secret_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace test {

class RecordingLogSink final : public app::NetworkLogSink {
 public:
  void append(std::string entry_text) override { entries.push_back(std::move(entry_text)); }
  bool contains(const std::string& needle) const;
  std::vector<std::string> entries;
};

// A failure the server reported with an application code.
app::ApiException api_error(int code, std::string message = "refused");
// The server could not be reached.
app::ApiException unreachable();

class FakeAuthRepository final : public app::AuthRepository {
 public:
  std::optional<app::AuthSession> saved;  // what the restore finds
  bool restore_fails = false;
  std::function<app::AuthSession()> sign_in;  // throws to refuse
  bool logout_fails = false;
  // The sign-in screens' calls, scripted per test (throw to refuse).
  std::function<app::OAuthStartResult(const std::string& provider, const std::string& redirect_uri)>
      start_oauth;
  std::function<app::OAuthCompleteResult(const app::OAuthCompletion&)> complete_oauth;
  std::function<void(const app::Registration&)> register_account;
  std::function<void(const std::string& email, const std::string& code)> verify;
  std::function<void(const std::string& email, const std::string& language)> resend;
  std::function<void(const std::string& email, const std::string& language)> reset_password;
  std::vector<std::optional<app::LegalAcceptance>> login_legal;  // per sign-in call
  // Holds the answer of a sign-in with e-mail and password until this clock
  // moves.
  FakeClock* sign_in_gate = nullptr;
  int logins = 0;
  int logouts = 0;

  app::Task<std::optional<app::AuthSession>> load_saved_session() override;
  app::Task<app::AuthSession> login(std::string email, std::string password,
                                    std::optional<app::LegalAcceptance> legal) override;
  app::Task<app::AuthSession> login_with_tokens(std::string access_token, std::string refresh_token) override;
  app::Task<void> logout() override;
  app::Task<app::OAuthStartResult> oauth_start(std::string, std::string) override;
  app::Task<app::OAuthCompleteResult> oauth_complete(app::OAuthCompletion) override;
  app::Task<std::string> register_user(app::Registration) override;
  app::Task<void> verify_email(std::string, std::string) override;
  app::Task<void> resend_verification_email(std::string, std::string) override;
  app::Task<void> request_password_reset(std::string, std::string) override;

  std::string last_email;
};

class FakeUserRepository final : public app::UserRepository {
 public:
  app::User current;
  bool user_fails = false;
  std::vector<std::uint8_t> avatar;
  bool avatar_fails = false;
  std::vector<std::string> avatar_requests;
  // Holds the download of `gated_avatar` (with the bytes of its start)
  // until the clock moves.
  FakeClock* avatar_gate = nullptr;
  std::string gated_avatar;

  app::Task<app::User> get_current_user() override;
  app::Task<app::User> update_name(std::string) override;
  app::Task<void> change_password(std::string, std::string, std::string) override;
  app::Task<app::UserAvatar> upload_avatar(std::vector<std::uint8_t>, std::string) override;
  app::Task<void> delete_avatar() override;
  app::Task<std::vector<std::uint8_t>> download_avatar(std::string avatar_id,
                                                       std::optional<std::string> user_id) override;
  app::Task<app::SelfDeletionChallenge> request_self_deletion(std::string) override;
  app::Task<void> confirm_self_deletion(std::string, std::optional<std::string>) override;
  app::Task<void> cancel_self_deletion() override;
};

class FakeInfoRepository final : public app::InfoRepository {
 public:
  app::AclRoleTable roles{{"root", 1}, {"admin", 2}, {"user", 3}};
  app::AclRoleTable ws_roles{{"owner", 3}, {"assistant", 2}, {"manager", 1}};
  bool fails = false;
  int role_reads = 0;

  app::Task<std::vector<app::AclRole>> get_acl_info() override;
  app::Task<std::vector<app::AclRole>> get_acl_ws_info() override;
};

// What the session's hooks were asked to do, in order.
struct HookLog {
  std::vector<std::string> calls;
  void install(app::SessionHooks& hooks);
  bool has(const std::string& call) const;
};

class SessionTest : public ::testing::Test {
 protected:
  SessionTest();
  ~SessionTest() override;

  app::ServiceLocator& locator() const { return app::ServiceLocator::instance(); }
  // A user as the server sends it.
  static app::User user(std::string id, std::int64_t acl, std::string name = "Anna",
                        std::optional<std::string> avatar_id = std::nullopt);
  // Opens a route replacing the history and lets pending work settle.
  void open(const std::string& route);
  std::string route() const { return navigator->current_route().value_or(""); }
  // Lets idle callbacks (deferred navigations, shared results) run.
  void settle();
  // Stores the account pair the way a sign-in does.
  void store_tokens(const std::string& access, const std::string& refresh);

  TempDir dir;
  FakeClock clock;
  std::shared_ptr<app::InMemorySecretStore> secrets = std::make_shared<app::InMemorySecretStore>();
  std::shared_ptr<RecordingLogSink> sink = std::make_shared<RecordingLogSink>();
  std::shared_ptr<FakeAuthRepository> auth_repo = std::make_shared<FakeAuthRepository>();
  std::shared_ptr<FakeUserRepository> user_repo = std::make_shared<FakeUserRepository>();
  std::shared_ptr<FakeInfoRepository> info_repo = std::make_shared<FakeInfoRepository>();
  HookLog hooks;
  int expired_dialogs = 0;
  app::ControllerRegistry registry;
  std::unique_ptr<app::Navigator> navigator;
};

}  // namespace test
