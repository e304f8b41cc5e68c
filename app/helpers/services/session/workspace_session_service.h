// WorkspaceSessionService: which workspace the user has entered, its name
// and id, and the user's role bits inside it. The route guard of every
// "/app/ws/" route, the left menu and the top bar read it; entering a
// workspace writes it (load_acl_ws_info, then set_connected).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/helpers/services/session/version_notifier.h"

namespace app {

// One member of a workspace as far as the session needs it.
struct WorkspaceMemberRoles {
  std::string user_id;
  std::int64_t acl = 0;
};

// One page of a workspace's members: page numbers count from 1.
struct WorkspaceMemberPage {
  std::vector<WorkspaceMemberRoles> members;
  int page = 1;
  int total_pages = 1;
};

// What the session asks of the workspace family: leaving the workspace on
// the server (and dropping the workspace pair when that succeeds) and
// listing its members. The workspace family registers its implementation in
// the service locator; until then leaving is local only and the member's
// role bits stay unknown.
class WorkspaceSessionGateway {
 public:
  virtual ~WorkspaceSessionGateway() = default;
  virtual Task<void> disconnect() = 0;
  virtual Task<WorkspaceMemberPage> list_members(std::string workspace_id, int page, int page_size) = 0;
};

class WorkspaceSessionService {
 public:
  static constexpr int kMemberPageSize = 100;

  static WorkspaceSessionService& instance();

  bool connected() const noexcept { return connected_; }
  const std::string& workspace_name() const noexcept { return workspace_name_; }
  const std::string& workspace_id() const noexcept { return workspace_id_; }
  const std::optional<std::int64_t>& member_acl() const noexcept { return member_acl_; }
  VersionNotifier& session_version() noexcept { return session_version_; }

  // Keeps the id, loads the workspace role table and its labels, then looks
  // for the signed-in user among the members for their role bits. Never
  // fails: a failed step leaves the table empty or the bits unknown.
  Work<void> load_acl_ws_info(std::string workspace_id);
  void set_connected(std::string workspace_name);
  void set_disconnected();
  // Leaves the workspace on the server (any failure ignored), ends the
  // session here, tells the user and opens the workspace list. Never fails.
  Work<void> disconnect();

  // True for an empty list; false without role bits; else whether any bit
  // is held (bits outside 0..63 never are).
  bool has_ws_permissions_any_sync(const std::vector<int>& bits) const;

  // Its operations run here (app/core/async/work.h).
  UiScope& work_scope() noexcept { return scope_; }

 private:
  Task<void> load_role_table();
  Task<void> load_member_acl(std::string workspace_id);

  bool connected_ = false;
  std::string workspace_name_;
  std::string workspace_id_;
  std::optional<std::int64_t> member_acl_;
  VersionNotifier session_version_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
