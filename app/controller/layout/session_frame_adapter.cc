/*
 * Implements the frame's view of the session on top of the sign-in, workspace and landing
 * services. Reads ask the services on each call and keep no copy here, and the three tasks await
 * the matching service call. Changes of the two version counters are passed on as the adapter's
 * own signals, so the frame never connects to the services directly.
 */
#include "app/controller/layout/session_frame_adapter.h"

#include "app/helpers/navigation/post_auth_navigator.h"
#include "app/helpers/services/session/auth_service.h"
#include "app/helpers/services/session/workspace_session_service.h"

namespace app {

SessionFrameAdapter::SessionFrameAdapter(AuthService& auth, WorkspaceSessionService& workspace,
                                         PostAuthNavigator& landing)
    : auth_(auth), workspace_(workspace), landing_(landing) {
  user_forward_ = auth_.user_info_version().signal_changed().connect([this] { user_changed_.emit(); });
  workspace_forward_ =
      workspace_.session_version().signal_changed().connect([this] { workspace_changed_.emit(); });
}

SessionFrameAdapter::~SessionFrameAdapter() {
  // Both forwarding lambdas capture this adapter, so a change arriving after its end would emit on
  // a destroyed signal if they stayed connected.
  user_forward_.disconnect();
  workspace_forward_.disconnect();
}

bool SessionFrameAdapter::signed_in() const {
  return auth_.is_logged_in();
}

std::optional<Acl> SessionFrameAdapter::account_acl() const {
  const auto& acl = auth_.current_user_acl();
  // A missing value stays nullopt instead of becoming an Acl made from 0, so MenuRoles::of returns
  // without testing a bit.
  if (!acl) return std::nullopt;
  return Acl::from_int64(*acl);
}

std::string SessionFrameAdapter::display_name() const {
  return auth_.current_user_name().value_or("");
}

std::vector<std::uint8_t> SessionFrameAdapter::avatar() const {
  return auth_.current_user_avatar_bytes().value_or(std::vector<std::uint8_t>{});
}

std::uint64_t SessionFrameAdapter::user_info_version() const {
  return auth_.user_info_version().value();
}

bool SessionFrameAdapter::workspace_connected() const {
  return workspace_.connected();
}

std::string SessionFrameAdapter::workspace_name() const {
  return workspace_.workspace_name();
}

Task<void> SessionFrameAdapter::logout() {
  // Nothing is caught here: an exception from the await goes on to the caller, and
  // FrameActions::run_log_out then skips its route change.
  auto sign_out = auth_.logout();
  co_await std::move(sign_out);
}

Task<void> SessionFrameAdapter::leave_workspace() {
  auto leave = workspace_.disconnect();
  co_await std::move(leave);
}

Task<void> SessionFrameAdapter::open_landing() {
  auto land = landing_.open_landing();
  co_await std::move(land);
}

}  // namespace app
