/*
 * Runs a repeating validity check of the sign-in, driven by a timer and by the return to the
 * foreground. Each start() makes a Run that owns the timer, the life-cycle connection and the flag
 * of a check under way; callbacks hold it weakly, so those of a replaced run find nothing. Both
 * triggers and check() end in run_check, which asks the server, lets judge() weigh a failure and
 * expires the session on a clear refusal.
 */
#include "app/helpers/services/session/session_check_service.h"

#include "app/data/api/api_client.h"
#include "app/data/errors/api_exception.h"
#include "app/data/errors/app_error_codes.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/lifecycle/app_lifecycle.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/workspace_session_service.h"

namespace app {
namespace {

constexpr const char* kLog = "SessionCheck";
constexpr int kGrpcUnauthenticated = 16;

enum class Verdict { keep, expire, already_ended };

// What a failed validity call means for the session: only the server's
// word that the sign-in is no longer valid ends it.
Verdict judge(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const SessionExpiredException&) {
    return Verdict::already_ended;
  } catch (const ApiException& e) {
    // A code decides alone, whatever the gRPC status: status 16 with a code that is not
    // refreshable keeps the session. Without a code, status 16 expires it only when no client_key
    // is set.
    if (e.code) return AppErrorCodes::is_refreshable_auth_code(*e.code) ? Verdict::expire : Verdict::keep;
    return e.grpc_status == kGrpcUnauthenticated && !e.client_key ? Verdict::expire : Verdict::keep;
  } catch (...) {
    return Verdict::keep;
  }
}

}  // namespace

SessionCheckService::SessionCheckService(Clock& clock, AppLifecycle* lifecycle)
    : clock_(clock), lifecycle_(lifecycle) {}

SessionCheckService::~SessionCheckService() {
  stop();
}

SessionCheckService& SessionCheckService::instance() {
  return ServiceLocator::instance().get<SessionCheckService>();
}

void SessionCheckService::start() {
  // Drops the earlier run's timer and connection, so repeated starts leave one timer and one
  // observer.
  stop();
  auto run = std::make_shared<Run>();
  run_ = run;
  arm(run);
  if (lifecycle_) {
    std::weak_ptr<Run> weak = run;
    run->resumed = lifecycle_->signal_resumed_changed().connect([this, weak](bool resumed) {
      if (auto r = weak.lock()) on_resumed_changed(r, resumed);
    });
  }
}

void SessionCheckService::stop() {
  if (!run_) return;
  run_->timer.reset();
  run_->resumed.disconnect();
  run_.reset();
}

void SessionCheckService::arm(const std::shared_ptr<Run>& run) {
  std::weak_ptr<Run> weak = run;
  run->timer = clock_.start_timer(std::chrono::duration_cast<Clock::Duration>(kInterval), [this, weak] {
    if (auto r = weak.lock()) tick(r);
  });
}

void SessionCheckService::tick(const std::shared_ptr<Run>& run) {
  // The next timer is armed before the check starts, so a stop() caused by the check also cancels
  // that timer.
  arm(run);
  scope_.spawn(run_check(run));
}

void SessionCheckService::on_resumed_changed(const std::shared_ptr<Run>& run, bool resumed) {
  if (!resumed || !AuthService::instance().is_logged_in()) return;
  // The interval counts anew from the return: back at 590 seconds, the next tick comes 600 seconds
  // later, not 10.
  run->timer.reset();
  scope_.spawn(run_check(run));
  // The check just spawned may already have stopped or replaced this run; a stale run must not get
  // a new timer.
  if (run_ == run) arm(run);
}

Work<void> SessionCheckService::check() {
  if (!run_) co_return;
  auto once = run_check(run_);
  co_await std::move(once);
}

Task<void> SessionCheckService::run_check(std::shared_ptr<Run> run) {
  auto& locator = ServiceLocator::instance();
  if (!AuthService::instance().is_logged_in() || run->checking) co_return;
  run->checking = true;
  // Lowers the flag on every way out, exceptions included. The run parameter keeps the Run alive
  // for this even after stop() has let go of it.
  struct Clear {
    Run& run;
    ~Clear() { run.checking = false; }
  } clear{*run};

  if (WorkspaceSessionService::instance().connected()) co_return;

  const auto& pair = locator.get<AuthTokenManager>().pair();
  // With half a token pair there is nothing to ask the server about, so the session ends without a
  // call.
  if (!pair || pair->access_token.empty() || pair->refresh_token.empty()) {
    auto expire = expire_silently();
    co_await std::move(expire);
    co_return;
  }

  bool valid = true;
  std::exception_ptr failure;
  try {
    auto ask = locator.get<ApiClient>("authorizedClient").valid_access_token(std::string());
    valid = co_await std::move(ask);
  } catch (...) {
    // The failure is carried out of the handler because co_await is not allowed inside a catch
    // block. valid is still true at this point, so judge() must override the verdict below.
    failure = std::current_exception();
  }
  Verdict verdict = valid ? Verdict::keep : Verdict::expire;
  if (failure) verdict = judge(failure);
  // already_ended stops here too, so a session that has already expired is not expired a second
  // time.
  if (verdict != Verdict::expire) co_return;
  log_diagnostic(kLog, "the server no longer accepts the sign-in");
  auto expire = expire_silently();
  co_await std::move(expire);
}

Task<void> SessionCheckService::expire_silently() {
  // The stored tokens stay as they are, like the workspace session.
  auto expire = AuthService::instance().handle_session_expired(true);
  co_await std::move(expire);
}

}  // namespace app
