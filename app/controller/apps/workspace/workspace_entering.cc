// Entering a workspace from the list, joining one by an invitation and
// creating one: the operations of WorkspaceListController that start or
// prepare a workspace session.

#include "app/controller/apps/workspace/workspace_list_controller.h"
#include "app/core/async/work_origin.h"
#include "app/data/errors/api_exception.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// A started operation whose answer only its own notices report.
Task<void> without_answer(Task<bool> operation) {
  const bool done = co_await std::move(operation);
  (void)done;
}

}  // namespace

bool WorkspaceListController::seat_limit(std::exception_ptr error) const {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.code == kSeatLimitCode;
  } catch (...) {
    return false;
  }
}

Task<void> WorkspaceListController::report_entry_failure(std::exception_ptr failure,
                                                         const char* fallback_key) {
  // A kept controller opens no dialog: its failure is told as a notice.
  if (seat_limit(failure) && env_.show_seat_limit && !kept()) {
    auto notice = env_.show_seat_limit();
    co_await std::move(notice);
  } else {
    show_error(failure, fallback_key);
  }
}

Task<void> WorkspaceListController::finish_entering(std::string id, std::string name) {
  // The workspace's pair is saved by now and the previous workspace session
  // revoked: the session follows it, the rights and the mark connected, and
  // the user goes to its warehouses, even from a screen left meanwhile (a
  // half-entered session would send every call with the new pair under the
  // old workspace's screens). Unless the user signed out meanwhile: then
  // nobody is taken anywhere.
  if (WorkOrigin::outlived()) co_return;
  if (!id.empty()) {
    auto rights = env_.load_rights(id);
    co_await std::move(rights);
  } else if (env_.clear_rights) {
    // Which workspace it is cannot be told: no rights until they can be
    // read, never another workspace's.
    env_.clear_rights();
  }
  if (WorkOrigin::outlived()) co_return;
  env_.set_connected(name);
  env_.replace_route(kWarehousesRoute);
}

void WorkspaceListController::start_connect(Workspace workspace) {
  scope_.spawn(connect_workspace(std::move(workspace)));
}

Work<void> WorkspaceListController::connect_workspace(Workspace workspace) {
  // A change of the session: entered to its end even when the list goes.
  co_await changes("change_workspace_enter");
  const std::string id = workspace.id;
  if (is_busy(id)) co_return;
  begin_busy(id);
  std::exception_ptr failure;
  try {
    auto connect = env_.connect(id);
    co_await std::move(connect);
    auto finish = finish_entering(id, workspace.name);
    co_await std::move(finish);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto report = report_entry_failure(failure, "root.connect_workspace.failed");
    co_await std::move(report);
  }
  end_busy(id);
}

Task<std::optional<WorkspaceDetail>> WorkspaceListController::find_listed(std::string id) {
  for (std::int64_t page = 1; page <= kMaxSelectPages; ++page) {
    auto request = env_.list_page(false, page, std::nullopt);
    PaginatedWorkspaceDetails answer = co_await std::move(request);
    for (auto& row : answer.items) {
      if (row.workspace.id == id) co_return std::move(row);
    }
    if (answer.page >= answer.total_pages || answer.items.empty()) break;
  }
  co_return std::nullopt;
}

Task<WorkspaceListController::Joined> WorkspaceListController::pick_joined(std::set<std::string> before) {
  for (const auto& row : all_) {
    if (before.count(row.workspace.id)) continue;
    Joined listed{row.workspace.id, row.workspace.name};
    co_return listed;
  }
  // Not on the first page (a search hides it, or the list is longer): the
  // user's ids tell the new one, whose row then gives its name.
  std::vector<std::string> fresh;
  try {
    auto read = env_.list_all_ids();
    std::vector<std::string> ids = co_await std::move(read);
    for (auto& id : ids) {
      if (!before.count(id)) fresh.push_back(std::move(id));
    }
  } catch (...) {
    fresh.clear();  // which one is new cannot be told
  }
  if (fresh.size() != 1) co_return Joined{};
  Joined joined{fresh.front(), {}};
  try {
    auto find = find_listed(joined.id);
    std::optional<WorkspaceDetail> row = co_await std::move(find);
    if (row) joined.name = row->workspace.name;
  } catch (...) {
    // Entered under its id alone.
  }
  co_return joined;
}

Work<bool> WorkspaceListController::join_workspace_by_invite(std::string text) {
  co_await changes("change_workspace_join");
  if (join_submitting()) co_return false;
  std::string token = extract_invite_token(text);
  if (token.empty()) co_return false;
  begin_busy(kJoinKey);
  std::set<std::string> before;
  for (const auto& row : all_) before.insert(row.workspace.id);
  // Every workspace of the user counts as known, not only the loaded rows.
  try {
    auto read = env_.list_all_ids();
    std::vector<std::string> ids = co_await std::move(read);
    before.insert(ids.begin(), ids.end());
  } catch (...) {
    // The loaded rows alone then tell the new one.
  }
  bool joined_ok = false;
  std::exception_ptr failure;
  try {
    auto join = env_.connect_by_invite(std::move(token));
    co_await std::move(join);
    auto reload = load_workspaces();
    co_await std::move(reload);
    auto pick = pick_joined(std::move(before));
    Joined joined = co_await std::move(pick);
    auto finish = finish_entering(joined.id, joined.name);
    co_await std::move(finish);
    joined_ok = true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto report = report_entry_failure(failure, "root.join_workspace.failed");
    co_await std::move(report);
  }
  end_busy(kJoinKey);
  co_return joined_ok;
}

void WorkspaceListController::start_create(std::string description, std::string name) {
  scope_.spawn(without_answer(create_workspace(std::move(description), std::move(name))));
}

bool WorkspaceListController::check_workspace_name(const std::string& name) {
  if (!text::trim(name).empty()) return true;
  if (env_.show_error_key) env_.show_error_key("workspace_name_required");
  return false;
}

Work<bool> WorkspaceListController::create_workspace(std::string description, std::string name) {
  co_await changes("change_workspace_create");
  if (create_submitting()) co_return false;
  if (!check_workspace_name(name)) co_return false;
  begin_busy(kCreateKey);
  bool created = false;
  try {
    auto create = env_.create_and_connect(text::trim(description), text::trim(name));
    co_await std::move(create);
    reload_requested_ = true;
    show_info("workspace_created");
    created = true;
  } catch (...) {
    show_error(std::current_exception(), "root.create_workspace.failed");
  }
  end_busy(kCreateKey);
  co_return created;
}

}  // namespace app
