// The frame's view of the real session: the signed-in account from
// AuthService, the entered workspace from WorkspaceSessionService, signing
// out, leaving the workspace and the landing navigation of
// PostAuthNavigator.
#pragma once

#include "app/controller/layout/frame_session.h"

namespace app {

class AuthService;
class WorkspaceSessionService;
class PostAuthNavigator;

class SessionFrameAdapter final : public FrameSession {
 public:
  SessionFrameAdapter(AuthService& auth, WorkspaceSessionService& workspace, PostAuthNavigator& landing);
  ~SessionFrameAdapter() override;
  SessionFrameAdapter(const SessionFrameAdapter&) = delete;
  SessionFrameAdapter& operator=(const SessionFrameAdapter&) = delete;

  bool signed_in() const override;
  std::optional<Acl> account_acl() const override;
  std::string display_name() const override;
  std::vector<std::uint8_t> avatar() const override;
  std::uint64_t user_info_version() const override;
  sigc::signal<void()>& signal_user_info_changed() override { return user_changed_; }

  bool workspace_connected() const override;
  std::string workspace_name() const override;
  sigc::signal<void()>& signal_workspace_changed() override { return workspace_changed_; }

  Task<void> logout() override;
  Task<void> leave_workspace() override;
  Task<void> open_landing() override;

 private:
  AuthService& auth_;
  WorkspaceSessionService& workspace_;
  PostAuthNavigator& landing_;
  sigc::signal<void()> user_changed_;
  sigc::signal<void()> workspace_changed_;
  sigc::connection user_forward_;
  sigc::connection workspace_forward_;
};

}  // namespace app
