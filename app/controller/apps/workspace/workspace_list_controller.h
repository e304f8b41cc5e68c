// WorkspaceListController: the state behind both workspace lists (the
// user's own and joined workspaces, and in admin mode every workspace of the
// service): the loaded rows and paging counters, the search, the selection,
// the busy keys of running operations, and the operations on a row
// (entering, blocking, restoring, deleting) as well as joining by an
// invitation and creating a workspace. It reaches the server and the session
// only through its environment, so it runs without a display. No GTK.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/controller/my_controller.h"
#include "app/core/async/generation.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/billing.h"
#include "app/domain/entities/workspace.h"
#include "app/helpers/navigation/invite_link.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {

// The status codes of a row, in order: "adm_block", "deleted", "fin_block",
// or "active" when none of those holds.
std::vector<std::string> workspace_status_codes(const Workspace& workspace);

// What the workspace card saves: the name and description as typed, and the
// plan picked when it differs from the workspace's (with the refund mode of
// an administrator's assignment, or whether the user accepted the refund
// statement of a plan change).
struct WorkspaceCardChange {
  std::string name;
  std::string description;
  std::optional<std::string> plan_id;
  std::string refund_mode = "none";
  bool refund_statement_accepted = false;
};

// A card saved: the invoice the plan change left to pay, if any.
struct WorkspaceCardSaved {
  std::optional<BillingInvoice> to_pay;
};

// What the controller reaches outside itself. Every call may fail; the
// controller shows the failure with its own fallback key.
struct WorkspaceListEnvironment {
  // One page of 20 rows: the user's list, or every workspace in admin mode.
  std::function<Task<PaginatedWorkspaceDetails>(bool admin, std::int64_t page,
                                                std::optional<std::string> search)>
      list_page;
  std::function<Task<std::vector<std::string>>()> list_all_ids;
  std::function<Task<std::string>()> current_user_id;
  std::function<Task<BillingNumbers>(std::vector<std::string> ids)> billing_numbers;
  // Each of the three saves the workspace pair the server answers.
  std::function<Task<void>(std::string id)> connect;
  std::function<Task<void>(std::string token)> connect_by_invite;
  std::function<Task<void>(std::string description, std::string name)> create_and_connect;
  std::function<Task<void>(bool refund_accepted, std::string id)> set_delete;
  std::function<Task<void>(std::string reason, std::string id)> un_delete;
  std::function<Task<void>(std::string id)> hard_delete;
  std::function<Task<RefundStatementPreview>(RefundStatementAction action, std::optional<std::string> email,
                                             std::optional<std::string> plan_id, std::string id)>
      preview_refund;
  // The workspace session: the member's rights in a workspace, no rights at
  // all, and the session marked connected.
  std::function<Task<void>(std::string id)> load_rights;
  std::function<void()> clear_rights;
  std::function<void(std::string name)> set_connected;
  // Replaces the whole navigation on a later main-loop turn (the screen
  // that asked, and this controller with it, may go).
  std::function<void(std::string route)> replace_route;
  // The workspace role bit "owner".
  std::function<int()> owner_bit;
  std::function<void(std::exception_ptr, std::string fallback_key)> show_error;
  std::function<void(std::string key)> show_error_key;
  std::function<void(std::string key)> show_info_key;
  // The seat-limit notice; completes when it is closed.
  std::function<Task<void>()> show_seat_limit;

  // The workspace card and its dialogs.
  std::function<Task<void>(std::int64_t acl, std::string email, std::string id)> add_member;
  std::function<Task<void>(std::string member_id, std::int64_t acl, std::string id)> update_member_acl;
  std::function<Task<void>(std::string member_id, std::string id)> remove_member;
  // At most kMemberLimit members of the first page.
  std::function<Task<std::vector<WorkspaceMember>>(std::string id, std::optional<std::string> search)>
      list_members;
  std::function<Task<void>(std::string description, std::string name, std::string id)> update_workspace;
  std::function<Task<void>(std::string email, bool refund_accepted, std::string id)> transfer_ownership;
  std::function<Task<std::vector<BillingInvoice>>(std::string id)> list_invoices;
  std::function<Task<void>(std::string invoice_id)> pay_invoice;
  std::function<Task<PlanChangeResult>(std::string plan_id, bool refund_accepted, std::string id)>
      change_plan;
  std::function<Task<BillingPlan>(std::string plan_id)> get_plan;
  // The plans offered for a workspace (none: every plan).
  std::function<Task<std::vector<BillingPlan>>(std::optional<std::string> id)> list_plans;
  std::function<Task<std::vector<BillingPayment>>(std::string id)> list_payments;
  std::function<Task<std::vector<BillingSubscription>>(std::string id)> list_subscriptions;
  std::function<Task<std::vector<WorkspaceAuditEvent>>(std::string id)> list_events;
  // The workspace roles, with their texts loaded.
  std::function<Task<std::vector<AclRole>>()> ws_roles;
  std::function<Task<void>(std::int64_t acl, std::optional<std::string> expires_at,
                           std::optional<int> max_uses, std::string id)>
      create_invite;
  std::function<Task<void>(std::string invite_id, std::string id)> deactivate_invite;
  std::function<Task<std::vector<WorkspaceInvite>>(std::string id, std::optional<std::string> search)>
      list_invites;

  // The administrators' billing of a workspace.
  std::function<Task<void>(bool active, std::string reason, std::string id)> set_active;
  std::function<Task<void>(std::string plan_id, std::string refund_mode, std::string id)> admin_set_plan;
  std::function<Task<std::vector<AdminBillingCard>>(std::optional<std::int64_t> user_no,
                                                    std::optional<std::int64_t> workspace_no)>
      lookup_billing;
  std::function<Task<AdminBillingCard>(std::string comment, std::string id)> hold_billing;
  std::function<Task<AdminBillingCard>(std::string id)> refund_billing;
  std::function<Task<AdminBillingCard>(std::string id)> release_billing;
};

// The application's services, found in the locator (no seat-limit notice:
// the screen adds it).
WorkspaceListEnvironment workspace_list_environment();

class WorkspaceListController : public MyController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kTableRegion = "workspace_list_table";
  static constexpr const char* kToolbarRegion = "workspace_list_toolbar";
  static constexpr const char* kDialogsRegion = "workspace_list_dialogs";
  static constexpr const char* kAdminTag = "admin_ws_list";
  static constexpr const char* kCreateKey = "__create_workspace__";
  static constexpr const char* kJoinKey = "__join_workspace__";
  static constexpr const char* kWarehousesRoute = "/app/ws/warehouses";
  static constexpr int kSeatLimitCode = 40003;
  // Selecting all under a search reads the matching pages, at most these.
  static constexpr std::int64_t kMaxSelectPages = 50;
  static constexpr std::int64_t kMemberLimit = 200;
  static constexpr std::int64_t kPlanLimit = 200;

  WorkspaceListController(AppearanceNotifier& appearance, WorkspaceListEnvironment env,
                          bool admin_mode = false);
  ~WorkspaceListController() override;

  void on_init() override;
  void on_close() override;
  void on_theme_changed() override;
  // As the header's refresh does.
  void reload_after_change() override { start_load(); }

  bool admin_mode() const noexcept { return admin_mode_; }

  // Loading and paging.
  Work<void> load_workspaces();
  struct ScrollPage {
    std::vector<WorkspaceDetail> items;
    bool is_last = true;
  };
  // The next page for the grid: its rows the list shows (never another
  // owner's deleted workspace in user mode). A page asked for before the
  // rows started over (a new search, a reload) is dropped and answers no rows.
  Work<ScrollPage> fetch_page_for_scroll(bool reset);
  void reset_search_state(std::string text);

  // Selection.
  bool is_selected(const std::string& id) const { return selected_.count(id) > 0; }
  std::size_t selected_count() const noexcept { return selected_.size(); }
  void set_workspace_selected(const std::string& id, bool selected);
  Work<void> select_all_filtered();
  void deselect_all_filtered();

  // Rights.
  bool is_owner(const Workspace& workspace) const;
  bool can_edit(const WorkspaceDetail& detail) const;

  // Busy keys.
  bool is_busy(const std::string& key) const { return busy_.count(key) > 0; }
  bool has_busy() const noexcept { return !busy_.empty(); }
  bool join_submitting() const { return is_busy(kJoinKey); }
  bool create_submitting() const { return is_busy(kCreateKey); }

  // Entering, joining, creating.
  Work<void> connect_workspace(Workspace workspace);
  Work<bool> join_workspace_by_invite(std::string text);
  // A blank name is refused with the error "workspace_name_required"; the
  // create dialog asks before it closes, so it can stay open.
  bool check_workspace_name(const std::string& name);
  Work<bool> create_workspace(std::string description, std::string name);

  // Lifecycle of a row.
  Work<bool> block_workspace(Workspace workspace, bool refund_statement_accepted);
  Work<bool> unblock_workspace(Workspace workspace, std::string reason);
  Work<bool> hard_delete_workspace(Workspace workspace);
  Work<std::optional<RefundStatementPreview>> preview_refund_statement(RefundStatementAction action,
                                                                       std::optional<std::string> email,
                                                                       std::string workspace_id,
                                                                       std::optional<std::string> plan_id);

  // The workspace card. Member and invitation operations and the loaders
  // mark nothing busy; a loader that fails shows why (the plans and roles
  // silently) and answers an empty list.
  Work<bool> add_member_to_workspace(std::string workspace_id, std::string email, std::int64_t acl);
  Work<bool> update_member_acl_for_workspace(std::string workspace_id, std::string member_id,
                                             std::int64_t acl);
  Work<bool> remove_member_from_workspace(std::string workspace_id, std::string member_id);
  Work<std::vector<WorkspaceMember>> fetch_workspace_members(std::string workspace_id,
                                                             std::optional<std::string> search);
  Work<std::vector<BillingInvoice>> fetch_workspace_invoices(std::string workspace_id);
  Work<bool> pay_workspace_invoice(std::string invoice_id);
  // The first invoice of the listing that awaits payment.
  Work<std::optional<BillingInvoice>> latest_open_invoice(std::string workspace_id);
  // Nothing when busy or failed. An answer with an invoice to pay leaves the
  // row as it was: the caller asks for the payment.
  Work<std::optional<PlanChangeResult>> change_workspace_plan(Workspace workspace, std::string plan_id,
                                                              bool refund_statement_accepted);
  Work<bool> edit_workspace(std::string description, std::string name, Workspace workspace);
  // The card's save: the name and description, then, when another plan was
  // picked, that plan (assigned in administrator mode, else changed with the
  // refund statement's answer): one operation, so a card closed meanwhile
  // still sends the plan. Nothing when a step failed (told there); else the
  // invoice the user's plan change left to pay, if any.
  Work<std::optional<WorkspaceCardSaved>> save_workspace_card(Workspace workspace,
                                                              WorkspaceCardChange change);
  Work<bool> transfer_ownership_for_workspace(std::string workspace_id, std::string email,
                                              bool refund_statement_accepted);
  Work<std::vector<BillingPlan>> fetch_all_plans(std::optional<std::string> workspace_id);
  Work<std::vector<BillingPayment>> fetch_workspace_payments(std::string workspace_id);
  Work<std::vector<BillingSubscription>> fetch_workspace_subscriptions(std::string workspace_id);
  Work<std::vector<WorkspaceAuditEvent>> fetch_workspace_events(std::string workspace_id);
  Work<std::vector<AclRole>> fetch_ws_acl_roles();
  Work<bool> create_workspace_invite(std::int64_t acl, std::optional<std::string> expires_at,
                                     std::optional<int> max_uses, std::string workspace_id);
  Work<bool> deactivate_workspace_invite(std::string invite_id, std::string workspace_id);
  Work<std::vector<WorkspaceInvite>> fetch_workspace_invites(std::string workspace_id,
                                                             std::optional<std::string> search);
  // The card's life: while a card is open its changes wait for the read
  // that follows its closing; an answer after it closed reads the list. A
  // card counts as open while its handle lives, so one whose task was cut
  // short (its screen went, this controller stayed) counts closed as well.
  class OpenCard {
   public:
    OpenCard(OpenCard&& other) noexcept = default;
    OpenCard& operator=(OpenCard&&) = delete;
    OpenCard(const OpenCard&) = delete;
    OpenCard& operator=(const OpenCard&) = delete;
    ~OpenCard() {
      if (auto count = count_.lock()) --*count;
    }

   private:
    friend class WorkspaceListController;
    explicit OpenCard(const std::shared_ptr<int>& count) : count_(count) { ++*count; }
    std::weak_ptr<int> count_;
  };
  [[nodiscard]] OpenCard card_opened() { return OpenCard(open_cards_); }

  // The administrators' billing. The switches and the plan assignment are
  // row operations (busy, patched row, notice); the hold operations hand
  // the server's answer or failure straight to their caller, and a hold,
  // refund or release whose caller left before a refusal has it told
  // wherever the user is, under its own name.
  Work<bool> activate_billing_workspace(Workspace workspace, std::string reason);
  Work<bool> deactivate_billing_workspace(Workspace workspace, std::string reason);
  Work<bool> admin_set_workspace_plan(Workspace workspace, std::string plan_id, std::string refund_mode);
  Work<AdminBillingCard> hold_admin_billing(std::string workspace_id, std::string comment);
  Work<AdminBillingCard> refund_admin_billing(std::string workspace_id);
  Work<AdminBillingCard> release_admin_billing(std::string workspace_id);
  Work<std::vector<AdminBillingCard>> lookup_admin_billing(std::optional<std::int64_t> user_no,
                                                           std::optional<std::int64_t> workspace_no);

  // The view's actions, run in the controller's own scope.
  void start_load();
  void start_connect(Workspace workspace);
  void start_select_all();
  void start_create(std::string description, std::string name);

  // The table's flags: rows to copy into the grid again, and a fetch from
  // the first page; whoever acts on one clears it.
  bool take_rows_changed() { return std::exchange(rows_changed_, false); }
  bool take_reload_requested() { return std::exchange(reload_requested_, false); }
  bool rows_changed() const noexcept { return rows_changed_; }
  bool reload_requested() const noexcept { return reload_requested_; }

  const std::vector<WorkspaceDetail>& all_workspaces() const noexcept { return all_; }
  const std::vector<WorkspaceDetail>& visible_workspaces() const noexcept { return visible_; }
  const WorkspaceDetail* find_detail(const std::string& id) const;
  std::optional<std::int64_t> public_number(const std::string& id) const;
  bool loading() const noexcept { return loading_; }
  bool selecting_all() const noexcept { return selecting_all_; }
  const std::string& search_text() const noexcept { return search_; }
  const std::string& current_user_id() const noexcept { return user_id_; }
  std::int64_t current_page() const noexcept { return page_; }
  std::int64_t total() const noexcept { return total_; }
  std::int64_t page_count() const noexcept { return page_count_; }
  bool more_pages() const noexcept { return page_ < page_count_; }
  // Changes whenever the selection is emptied by the controller.
  std::int64_t selection_version() const noexcept { return selection_version_; }

 private:
  Task<void> load_current_user_id();
  Task<void> refresh_public_numbers();
  void store_page(PaginatedWorkspaceDetails answer, bool append);
  std::vector<WorkspaceDetail> visible_of(const std::vector<WorkspaceDetail>& rows) const;
  std::optional<std::string> search_argument() const;
  void clear_rows();
  void begin_busy(const std::string& key);
  void end_busy(const std::string& key);
  void update_all();
  void update_table();
  void show_error(std::exception_ptr error, const char* fallback_key);
  void show_info(const char* key);
  Task<std::vector<std::string>> matching_ids();
  struct Joined {
    std::string id;
    std::string name;
  };
  Task<Joined> pick_joined(std::set<std::string> before);
  Task<std::optional<WorkspaceDetail>> find_listed(std::string id);
  Task<bool> patch_deleted(Workspace workspace, bool deleted, const char* info_key, const char* fallback_key,
                           Task<void> call);
  bool seat_limit(std::exception_ptr error) const;
  // Replaces the row of `id` in both lists by `change` of a copy, which
  // keeps everything else, the caller's rights and plan lock included.
  void patch_row(const std::string& id, const std::function<void(WorkspaceDetail&)>& change);
  Task<void> refresh_plan_detail(std::string workspace_id, std::string plan_id,
                                 std::optional<BillingSubscription> subscription);
  Task<bool> switch_active(Workspace workspace, bool active, std::string reason);
  Task<bool> report(Task<void> call, const char* info_key, const char* fallback_key);
  // A change whose answer tells nothing of the rows it changed (the owner,
  // the member count, a plan paid for) is read again when its card closes;
  // answered after that, the list is read again at once.
  void reload_listed();
  // The listing, or an empty one after showing the failure (silently
  // without a key).
  template <typename T>
  Task<std::vector<T>> listing(Task<std::vector<T>> call, const char* fallback_key);
  // After the workspace's pair was saved: its rights (none when `id` is
  // unknown), the session marked connected, and the warehouses.
  Task<void> finish_entering(std::string id, std::string name);
  // The seat-limit notice for code 40003, else the error with the key.
  Task<void> report_entry_failure(std::exception_ptr failure, const char* fallback_key);

  WorkspaceListEnvironment env_;
  bool admin_mode_;
  std::map<std::string, std::int64_t> public_numbers_;
  std::string user_id_;
  std::vector<WorkspaceDetail> all_;
  std::vector<WorkspaceDetail> visible_;
  bool loading_ = false;
  std::set<std::string> busy_;
  std::set<std::string> selected_;
  std::int64_t page_ = 0;
  std::int64_t total_ = 0;
  std::int64_t page_count_ = 0;
  std::string search_;
  // Moved on whenever the rows start over: a page of the list before is late.
  Generation rows_generation_;
  bool rows_changed_ = false;
  bool reload_requested_ = false;
  std::shared_ptr<int> open_cards_ = std::make_shared<int>(0);
  bool selecting_all_ = false;
  std::int64_t selection_version_ = 0;
  UiScope scope_;  // last: dies first
};

}  // namespace app
