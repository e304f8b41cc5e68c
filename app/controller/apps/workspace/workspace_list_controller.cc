/*
 * Keeps a paged list of workspaces with its selection, busy keys and row changes, reaching the
 * service through the callbacks in env_. A reload or a scroll fetch asks for a page, and
 * store_page puts it into all_, derives visible_ from it and spawns the lookup of public numbers.
 * Requests overlap, so page loads take a ticket from rows_generation_ before waiting and drop
 * their answer when clear_rows has run meanwhile. Blocking, restoring and deleting mark the
 * workspace busy, wait for the service and then adjust the loaded rows instead of reloading.
 * Ownership checks depend on user_id_, which on_init starts to fetch.
 */
#include "app/controller/apps/workspace/workspace_list_controller.h"

#include <algorithm>

#include "app/core/async/work_origin.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/acl/acl.h"

namespace app {

// The states add up rather than exclude each other: an inactive workspace with a billing block
// gives "adm_block", "fin_block" in that order. "active" appears only when no other code applies,
// so the result is never empty.
std::vector<std::string> workspace_status_codes(const Workspace& workspace) {
  std::vector<std::string> codes;
  if (!workspace.is_active) codes.emplace_back("adm_block");
  if (workspace.is_delete) codes.emplace_back("deleted");
  if (workspace.billing_blocked) codes.emplace_back("fin_block");
  if (codes.empty()) codes.emplace_back("active");
  return codes;
}

WorkspaceListController::WorkspaceListController(AppearanceNotifier& appearance, WorkspaceListEnvironment env,
                                                 bool admin_mode)
    : MyController(appearance),
      env_(std::move(env)),
      admin_mode_(admin_mode),
      scope_([this](std::exception_ptr error) {
        // Every operation shows its own failures, but the billing hold's
        // changes leave theirs to the dialog that asked: once it closed
        // before the answer, nobody shows it, so it is told here, named by
        // the change.
        if (WorkOrigin::current_change()) show_error(error, "root.admin_billing.failed");
      }) {}

WorkspaceListController::~WorkspaceListController() = default;

void WorkspaceListController::on_init() {
  MyController::on_init();
  scope_.spawn(load_current_user_id());
}

void WorkspaceListController::on_close() {
  scope_.cancel_all();
  MyController::on_close();
}

void WorkspaceListController::on_theme_changed() {
  update_all();
}

Task<void> WorkspaceListController::load_current_user_id() {
  if (!env_.current_user_id) co_return;
  try {
    auto read = env_.current_user_id();
    std::string id = co_await std::move(read);
    user_id_ = std::move(id);
  } catch (...) {
    // Unknown until a later start: nobody owns or edits in the meantime.
  }
}

// --- rows and paging ---------------------------------------------------------

std::optional<std::string> WorkspaceListController::search_argument() const {
  if (search_.empty()) return std::nullopt;
  return search_;
}

// Outside admin mode a deleted workspace stays visible to its owner alone. While the user id is
// unknown is_owner is false for every row, so deleted ones are all left out.
std::vector<WorkspaceDetail> WorkspaceListController::visible_of(
    const std::vector<WorkspaceDetail>& rows) const {
  if (admin_mode_) return rows;
  std::vector<WorkspaceDetail> kept;
  for (const auto& row : rows) {
    if (!row.workspace.is_delete || is_owner(row.workspace)) kept.push_back(row);
  }
  return kept;
}

// Invalidating the generation makes page requests still under way stale, so their answers cannot
// refill the emptied list. The selection and the public numbers are kept, as both go by id and not
// by row.
void WorkspaceListController::clear_rows() {
  rows_generation_.invalidate();
  page_ = 0;
  total_ = 0;
  page_count_ = 0;
  all_.clear();
  visible_.clear();
}

// The paging numbers come from the answer, not from the page that was asked for. visible_ is
// rebuilt from the whole of all_, so it must follow the append or replacement.
void WorkspaceListController::store_page(PaginatedWorkspaceDetails answer, bool append) {
  page_ = answer.page;
  total_ = answer.total;
  page_count_ = answer.total_pages;
  if (append) {
    all_.insert(all_.end(), std::make_move_iterator(answer.items.begin()),
                std::make_move_iterator(answer.items.end()));
  } else {
    all_ = std::move(answer.items);
  }
  visible_ = visible_of(all_);
  scope_.spawn(refresh_public_numbers());
}

// A reload whose rows started over again meanwhile (a search, another
// reload) leaves them to the newer request.
Work<void> WorkspaceListController::load_workspaces() {
  loading_ = true;
  clear_rows();
  update_table();
  // Taken after clear_rows, which invalidates the generation; an earlier ticket would be stale at
  // once and this reload would discard its own answer.
  const Generation::Ticket generation = rows_generation_.current();
  try {
    auto request = env_.list_page(admin_mode_, 1, search_argument());
    PaginatedWorkspaceDetails answer = co_await std::move(request);
    if (rows_generation_.is_current(generation)) store_page(std::move(answer), false);
  } catch (...) {
    // The failure of an overtaken reload is kept quiet, since its rows are no longer wanted.
    if (rows_generation_.is_current(generation))
      show_error(std::current_exception(), "root.workspace_list.failed");
  }
  loading_ = false;
  rows_changed_ = true;
  update_all();
}

// Continues after the last stored page: with page_ at 2 it asks for page 3 and appends it, while
// after a reset page_ is 0, so page 1 is asked for and replaces the rows. A failed request is not
// caught here and reaches the awaiting caller.
Work<WorkspaceListController::ScrollPage> WorkspaceListController::fetch_page_for_scroll(bool reset) {
  if (reset) clear_rows();
  const Generation::Ticket generation = rows_generation_.current();
  const std::int64_t wanted = page_ + 1;
  auto request = env_.list_page(admin_mode_, wanted, search_argument());
  PaginatedWorkspaceDetails answer = co_await std::move(request);
  ScrollPage out;
  if (rows_generation_.is_current(generation)) {
    // Copied out before store_page moves the rows away. The scroll view gets just this page's
    // visible rows, which can be fewer than the service sent.
    out.items = visible_of(answer.items);
    store_page(std::move(answer), wanted != 1);
    update({kToolbarRegion});
  }
  out.is_last = page_ >= page_count_;
  co_return out;
}

void WorkspaceListController::reset_search_state(std::string text) {
  search_ = std::move(text);
  clear_rows();
}

// Asks for the numbers of all loaded rows, not just the newest page. The ids are copied before the
// wait because all_ may change during it, and the answer is merged by id, so a late one cannot put
// a number on the wrong row.
Task<void> WorkspaceListController::refresh_public_numbers() {
  if (all_.empty() || !env_.billing_numbers) co_return;
  std::vector<std::string> ids;
  for (const auto& row : all_) ids.push_back(row.workspace.id);
  try {
    auto request = env_.billing_numbers(std::move(ids));
    BillingNumbers numbers = co_await std::move(request);
    for (const auto& entry : numbers.workspaces) public_numbers_[entry.id] = entry.public_no;
  } catch (...) {
    co_return;  // the rows are shown without numbers
  }
  rows_changed_ = true;
  update_table();
}

// The pointer leads into all_ and is good only until the rows are next changed, so it must not be
// held across a co_await.
const WorkspaceDetail* WorkspaceListController::find_detail(const std::string& id) const {
  auto it = std::find_if(all_.begin(), all_.end(),
                         [&id](const WorkspaceDetail& row) { return row.workspace.id == id; });
  return it == all_.end() ? nullptr : &*it;
}

std::optional<std::int64_t> WorkspaceListController::public_number(const std::string& id) const {
  auto it = public_numbers_.find(id);
  if (it == public_numbers_.end()) return std::nullopt;
  return it->second;
}

// --- selection ---------------------------------------------------------------

void WorkspaceListController::set_workspace_selected(const std::string& id, bool selected) {
  if (selected) {
    selected_.insert(id);
  } else {
    selected_.erase(id);
  }
  update_all();
}

// Clears the whole selection, including ids that are not loaded or do not match the present
// search.
void WorkspaceListController::deselect_all_filtered() {
  selected_.clear();
  ++selection_version_;
  update_all();
}

Task<std::vector<std::string>> WorkspaceListController::matching_ids() {
  if (search_.empty()) {
    auto all = env_.list_all_ids();
    std::vector<std::string> ids = co_await std::move(all);
    co_return ids;
  }
  // The id listing knows no search: under one, the matching pages are read.
  std::vector<std::string> ids;
  // A copy, so that every page is read under the same search even if the user types on during the
  // waits.
  const std::string search = search_;
  // Stops at the last page, at an empty one or at kMaxSelectPages, whichever comes first; with 3
  // pages in total, the loop ends after reading page 3. Matches beyond the cap are not returned.
  for (std::int64_t page = 1; page <= kMaxSelectPages; ++page) {
    auto request = env_.list_page(false, page, search);
    PaginatedWorkspaceDetails answer = co_await std::move(request);
    for (const auto& row : answer.items) ids.push_back(row.workspace.id);
    if (answer.page >= answer.total_pages || answer.items.empty()) break;
  }
  co_return ids;
}

// Adds to the selection without dropping what was selected before. Admin mode takes the loaded
// visible rows, otherwise the ids are fetched so that unloaded pages count too. A second call
// during a running one returns at once.
Work<void> WorkspaceListController::select_all_filtered() {
  if (selecting_all_) co_return;
  selecting_all_ = true;
  update_all();
  if (admin_mode_) {
    for (const auto& row : visible_) selected_.insert(row.workspace.id);
  } else {
    try {
      auto read = matching_ids();
      std::vector<std::string> ids = co_await std::move(read);
      selected_.insert(ids.begin(), ids.end());
    } catch (...) {
      // Without the full list of ids, at least the rows on screen are selected, and the failure is
      // still shown.
      for (const auto& row : visible_) selected_.insert(row.workspace.id);
      show_error(std::current_exception(), "root.workspace_list.failed");
    }
  }
  selecting_all_ = false;
  update_all();
}

// --- rights ------------------------------------------------------------------

bool WorkspaceListController::is_owner(const Workspace& workspace) const {
  // The check for an empty id keeps an unknown user from matching a workspace whose owner_id is
  // empty as well.
  return !user_id_.empty() && user_id_ == workspace.owner_id;
}

// Editing is open to the owner and to callers whose role set holds the owner bit. Without an
// owner_bit callback that is bit 3, so a caller_acl of 8 qualifies.
bool WorkspaceListController::can_edit(const WorkspaceDetail& detail) const {
  if (user_id_.empty()) return false;
  if (detail.workspace.owner_id == user_id_) return true;
  const int owner = env_.owner_bit ? env_.owner_bit() : 3;
  return Acl::from_int64(detail.caller_acl).has(owner);
}

// --- busy keys and regions -------------------------------------------------

void WorkspaceListController::begin_busy(const std::string& key) {
  busy_.insert(key);
  update_all();
}

// Removes the key outright, with no count of how many operations began under it; that is why the
// operations test for a busy key before they begin.
void WorkspaceListController::end_busy(const std::string& key) {
  busy_.erase(key);
  update_all();
}

void WorkspaceListController::update_all() {
  update({kTableRegion, kToolbarRegion, kDialogsRegion});
}

void WorkspaceListController::update_table() {
  update({kTableRegion, kDialogsRegion});
}

void WorkspaceListController::show_error(std::exception_ptr error, const char* fallback_key) {
  if (env_.show_error) env_.show_error(error, fallback_key);
}

void WorkspaceListController::show_info(const char* key) {
  if (env_.show_info_key) env_.show_info_key(key);
}

void WorkspaceListController::start_load() {
  scope_.spawn(load_workspaces());
}

void WorkspaceListController::start_select_all() {
  scope_.spawn(select_all_filtered());
}

// --- lifecycle of a row ------------------------------------------------------

Task<bool> WorkspaceListController::patch_deleted(Workspace workspace, bool deleted, const char* info_key,
                                                  const char* fallback_key, Task<void> call) {
  // Shared by blocking and restoring. The caller has already tested is_busy and prepared the call;
  // this waits for it and reports the result, so a failure comes back as false, not as an
  // exception.
  const std::string id = workspace.id;
  begin_busy(id);
  bool done = false;
  try {
    co_await std::move(call);
    // Looked up only after the wait, because a reload or search may have replaced the rows
    // meanwhile. If the row is gone, the change still counts as done and is announced.
    auto it = std::find_if(all_.begin(), all_.end(),
                           [&id](const WorkspaceDetail& row) { return row.workspace.id == id; });
    if (it != all_.end()) {
      WorkspaceDetail patched;
      patched.workspace = it->workspace;
      patched.workspace.is_delete = deleted;
      patched.owner_email = it->owner_email;
      patched.members_total = it->members_total;
      patched.subscription = it->subscription;
      patched.plan = it->plan;
      *it = std::move(patched);
      // The flag decides visibility: outside admin mode a row just marked deleted disappears for
      // anyone but its owner.
      visible_ = visible_of(all_);
    }
    rows_changed_ = true;
    show_info(info_key);
    done = true;
  } catch (...) {
    show_error(std::current_exception(), fallback_key);
  }
  end_busy(id);
  co_return done;
}

Work<bool> WorkspaceListController::block_workspace(Workspace workspace, bool refund_statement_accepted) {
  co_await changes("change_workspace_block");
  if (is_busy(workspace.id)) co_return false;
  // Built before the next statement moves workspace away, as it still needs the id.
  auto call = env_.set_delete(refund_statement_accepted, workspace.id);
  auto run = patch_deleted(std::move(workspace), true, "workspace_blocked", "root.block_workspace.failed",
                           std::move(call));
  const bool done = co_await std::move(run);
  co_return done;
}

Work<bool> WorkspaceListController::unblock_workspace(Workspace workspace, std::string reason) {
  co_await changes("change_workspace_restore");
  if (is_busy(workspace.id)) co_return false;
  auto call = env_.un_delete(std::move(reason), workspace.id);
  auto run = patch_deleted(std::move(workspace), false, "workspace_unblocked",
                           "root.unblock_workspace.failed", std::move(call));
  const bool done = co_await std::move(run);
  co_return done;
}

Work<bool> WorkspaceListController::hard_delete_workspace(Workspace workspace) {
  co_await changes("change_workspace_delete");
  const std::string id = workspace.id;
  if (is_busy(id)) co_return false;
  begin_busy(id);
  bool done = false;
  try {
    auto call = env_.hard_delete(id);
    co_await std::move(call);
    auto same = [&id](const WorkspaceDetail& row) { return row.workspace.id == id; };
    std::erase_if(all_, same);
    std::erase_if(visible_, same);
    // The floor matters when clear_rows set the total to 0 during the wait; subtracting one would
    // then give -1.
    total_ = std::max<std::int64_t>(0, total_ - 1);
    rows_changed_ = true;
    show_info("workspace_deleted");
    done = true;
  } catch (...) {
    show_error(std::current_exception(), "root.delete_workspace.failed");
  }
  end_busy(id);
  co_return done;
}

// An empty result means the request failed and the error has already been passed to show_error, so
// the caller need not report it again.
Work<std::optional<RefundStatementPreview>> WorkspaceListController::preview_refund_statement(
    RefundStatementAction action, std::optional<std::string> email, std::string workspace_id,
    std::optional<std::string> plan_id) {
  std::optional<RefundStatementPreview> preview;
  try {
    // The callback takes the plan before the workspace, the reverse of this method's own
    // parameters.
    auto call = env_.preview_refund(action, std::move(email), std::move(plan_id), std::move(workspace_id));
    RefundStatementPreview answer = co_await std::move(call);
    preview = std::move(answer);
  } catch (...) {
    show_error(std::current_exception(), "root.refund_statement_preview.failed");
  }
  co_return preview;
}

}  // namespace app
