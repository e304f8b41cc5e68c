// The members of the current workspace (route "/app/ws/users"), read only:
// paged from the server 20 at a time with the table's search; a refresh
// starts the list again from page 1, which is how online marks are brought
// up to date. No GTK.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/controller/apps/admin/paged_list_controller.h"
#include "app/domain/entities/workspace.h"

namespace app {

class WorkspaceUseCases;

// The names of the set bits of a member's role set (read as 64 unsigned
// bits), lowest first, joined by ", "; the name of bit 0 when none is set.
std::string ws_role_label(std::int64_t acl, const std::function<std::string(int bit)>& bit_name);
// The same with the workspace role names of the service locator.
std::string ws_role_label(std::int64_t acl);

class WsMembersController : public PagedListController<WorkspaceMember> {
 public:
  static constexpr const char* kTableRegion = "ws_members_table";
  static constexpr const char* kToolbarRegion = "ws_members_toolbar";
  static constexpr int kPageSize = 20;

  // Without use cases they are taken from the service locator at on_init;
  // without `workspace_id` the workspace session's id is read.
  WsMembersController(AppearanceNotifier& appearance, WorkspaceUseCases* use_cases = nullptr,
                      std::function<std::string()> workspace_id = {},
                      CatalogNotices notices = catalog_notices());

  void on_init() override;

  bool refreshing() const noexcept { return refreshing_; }
  // Bumped by every refresh.
  std::int64_t generation() const noexcept { return generation_; }
  // Rows start over and the grid fetches page 1 again; ignored while one runs.
  void refresh_online_status();

  // The loaded member of that user id.
  const WorkspaceMember* find(const std::string& user_id) const;

 protected:
  // Outside a workspace: an empty last page, nothing asked.
  Task<CatalogPage<WorkspaceMember>> list_page(int page, std::optional<std::string> search) override;

 private:
  WorkspaceUseCases* use_cases_;
  std::function<std::string()> workspace_id_;
  bool refreshing_ = false;
  std::int64_t generation_ = 0;
};

}  // namespace app
