/*
 * Lists the members of the current workspace page by page and words their role bits for display.
 * Each page request asks for the workspace id anew, so it follows the session instead of the
 * moment of construction. A refresh drops the search state, raises the generation and has the grid
 * start over.
 */
#include "app/controller/apps/workspace/reference/ws_members_controller.h"

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/workspace_use_cases.h"
#include "app/helpers/services/permissions/permission_localizer.h"
#include "app/helpers/services/session/workspace_session_service.h"

namespace app {
namespace {

CatalogSetup members_spec() {
  CatalogSetup setup;
  setup.table_region = WsMembersController::kTableRegion;
  setup.toolbar_region = WsMembersController::kToolbarRegion;
  setup.list_failed_key = "root.users_list.failed";
  return setup;
}

}  // namespace

std::string ws_role_label(std::int64_t acl, const std::function<std::string(int bit)>& bit_name) {
  // Unsigned, so that a negative value shifts in zeros and bit 63 counts as an ordinary role bit.
  const auto bits = static_cast<std::uint64_t>(acl);
  std::string out;
  for (int bit = 0; bit < 64; ++bit) {
    // The shift binds tighter than the mask. A value of 5 has bits 0 and 2 set and gives their two
    // names joined by ", ".
    if ((bits >> bit & 1u) == 0) continue;
    if (!out.empty()) out += ", ";
    out += bit_name(bit);
  }
  // Without this case a member with no bits would get an empty label; 0 therefore reads the same
  // as 1.
  return bits == 0 ? bit_name(0) : out;
}

std::string ws_role_label(std::int64_t acl) {
  auto& l = ServiceLocator::instance();
  const WsPermissionLocalizer* names =
      l.is_registered<WsPermissionLocalizer>() ? &l.get<WsPermissionLocalizer>() : nullptr;
  // Without a registered localizer the bit numbers stand in for names, so 5 reads "0, 2".
  return ws_role_label(
      acl, [names](int bit) { return names ? names->resolve_bit_name(bit) : std::to_string(bit); });
}

WsMembersController::WsMembersController(AppearanceNotifier& appearance, WorkspaceUseCases* use_cases,
                                         std::function<std::string()> workspace_id, CatalogNotices notices)
    : PagedListController(appearance, members_spec(), std::move(notices)),
      use_cases_(use_cases),
      workspace_id_(std::move(workspace_id)) {
  // An empty function would throw when list_page calls it, so the session's id takes its place.
  if (!workspace_id_) workspace_id_ = [] { return WorkspaceSessionService::instance().workspace_id(); };
}

// The lookup comes before the base initialisation, so a load started there already finds the use
// cases.
void WsMembersController::on_init() {
  if (!use_cases_) {
    auto& l = ServiceLocator::instance();
    if (l.is_registered<WorkspaceUseCases>()) use_cases_ = &l.get<WorkspaceUseCases>();
  }
  MyController::on_init();
}

// The pointer refers into the loaded rows, so do not hold it across a reload; null when that
// member is not loaded.
const WorkspaceMember* WsMembersController::find(const std::string& user_id) const {
  for (const auto& member : rows()) {
    if (member.user_id == user_id) return &member;
  }
  return nullptr;
}

void WsMembersController::refresh_online_status() {
  // Stops a second refresh started from within the updates below. The toolbar is updated once with
  // the flag set and once after it is cleared.
  if (refreshing_) return;
  refreshing_ = true;
  update({kToolbarRegion});
  reset_search_state(search_text());
  ++generation_;
  request_grid_reset();
  update_table_and_toolbar();
  refreshing_ = false;
  update({kToolbarRegion});
}

Task<CatalogPage<WorkspaceMember>> WsMembersController::list_page(int page,
                                                                  std::optional<std::string> search) {
  std::string workspace = workspace_id_();
  // Tested before the use cases, so outside a workspace a missing service raises no error.
  if (workspace.empty()) co_return CatalogPage<WorkspaceMember>{{}, 0, 0, 0};
  if (!use_cases_) throw std::logic_error("The workspace service is not available.");
  auto list = use_cases_->list_members(kPageSize, std::move(workspace), page, std::move(search));
  PaginatedMembers answer = co_await std::move(list);
  co_return CatalogPage<WorkspaceMember>{std::move(answer.items), answer.page, answer.total,
                                         answer.total_pages};
}

}  // namespace app
