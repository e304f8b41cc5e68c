/*
 * Runs the tariff plan list, the revisions unfolded under its rows and the billing policy that
 * names the default and the beta plan. Switching and deleting plans goes through the base's
 * run_on_key and run_batch_on, while edits of one plan go through run_in_place, which reads just
 * that plan again. Policy changes meet in save_policy: set_default_plan and save_plan_card derive
 * a new policy from the held one and answer false until there is one. The unfolded rows live in
 * expanded_, loading_ and revisions_, which toggle_revisions and reload_expanded keep in step.
 */
#include "app/controller/apps/admin/tariff_list_controller.h"

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/billing_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"

namespace app {
namespace {

constexpr const char* kUpdateFailed = "root.tariff.update_failed";
constexpr const char* kDeleteFailed = "root.tariff.delete_failed";
constexpr const char* kListFailed = "root.tariff_list.failed";

CatalogSetup tariff_setup() {
  CatalogSetup setup;
  setup.table_region = TariffListController::kTableRegion;
  setup.toolbar_region = TariffListController::kToolbarRegion;
  setup.list_failed_key = kListFailed;
  setup.delete_failed_key = kDeleteFailed;
  // A batch tells nothing of its own but the plans the server refused.
  setup.batch.done = BatchDoneNotice::none;
  // Select-all takes the loaded plans.
  setup.select_all_loaded = true;
  return setup;
}

}  // namespace

// A superseded plan reads as inactive only while it is expanded; collapsed, the same plan reads as
// active or revision_scheduled. Being inactive outranks an awaited revision.
const char* tariff_plan_status(const BillingPlan& plan, bool expanded) {
  if (!plan.is_active || (expanded && plan.superseded)) return "inactive";
  return plan.awaiting_effective ? "revision_scheduled" : "active";
}

// Expects the revisions in ascending order of effective_at, because the last one that has begun is
// taken as in effect. With revisions from days 1, 10 and 20 and now on day 15, index 1 is active,
// index 0 inactive and index 2 revision_scheduled. Before the first has begun in_effect is empty
// and equals no index.
const char* tariff_revision_status(const BillingPlan& plan, const std::vector<PlanRevision>& revisions,
                                   std::size_t index, const DateTime& now) {
  if (!plan.is_active || index >= revisions.size()) return "inactive";
  std::optional<std::size_t> in_effect;
  for (std::size_t i = 0; i < revisions.size(); ++i) {
    if (revisions[i].effective_at.micros <= now.micros) in_effect = i;
  }
  if (in_effect == index) return "active";
  return revisions[index].effective_at.micros > now.micros ? "revision_scheduled" : "inactive";
}

// Revisions that were read outrank the plan's own effective_at, which is used only when the list
// is null or empty. Both paths fall back to the creation date.
std::optional<DateTime> tariff_plan_effective_at(const BillingPlan& plan,
                                                 const std::vector<PlanRevision>* revisions) {
  if (revisions && !revisions->empty()) {
    std::optional<DateTime> from = revision_flags_for(plan, *revisions).effective_at;
    return from ? from : plan.created_at;
  }
  return plan.effective_at ? plan.effective_at : plan.created_at;
}

// Each lambda holds u by reference, so the operations must not be used after the use cases are
// gone.
TariffOperations tariff_operations(BillingUseCases& u) {
  TariffOperations o;
  o.list = [&u](std::int64_t size, std::int64_t page, std::optional<std::string> search) {
    return u.list_plans(size, page, std::move(search));
  };
  o.get = [&u](std::string id) { return u.get_plan(std::move(id)); };
  o.create = [&u](PlanDraft draft) { return u.create_plan(std::move(draft)); };
  o.update = [&u](std::string id, PlanTerms terms) { return u.update_plan(std::move(id), std::move(terms)); };
  o.revisions = [&u](std::string id) { return u.list_plan_revisions(std::move(id)); };
  o.update_revision = [&u](PlanRevisionChange change) { return u.update_plan_revision(std::move(change)); };
  o.delete_revision = [&u](std::string plan, std::string revision) {
    return u.delete_plan_revision(std::move(plan), std::move(revision));
  };
  o.activate = [&u](std::string id) { return u.activate_plan(std::move(id)); };
  o.deactivate = [&u](std::string id) { return u.de_activate_plan(std::move(id)); };
  o.remove = [&u](std::string id) { return u.delete_plan(std::move(id)); };
  o.activate_batch = [&u](std::vector<std::string> ids) { return u.activate_plan_batch(std::move(ids)); };
  o.deactivate_batch = [&u](std::vector<std::string> ids) {
    return u.de_activate_plan_batch(std::move(ids));
  };
  o.remove_batch = [&u](std::vector<std::string> ids) { return u.delete_plan_batch(std::move(ids)); };
  o.get_policy = [&u] { return u.get_billing_policy(); };
  o.save_policy = [&u](BillingPolicy policy) { return u.save_billing_policy(std::move(policy)); };
  o.set_purchasable = [&u](std::string id, bool on) { return u.set_plan_purchasable(std::move(id), on); };
  return o;
}

TariffListController::TariffListController(AppearanceNotifier& appearance,
                                           std::optional<TariffOperations> operations, CatalogNotices notices)
    : PagedCatalogController(appearance, tariff_setup(), std::move(notices)),
      operations_(std::move(operations)) {}

// An unregistered billing service leaves the operations empty without failing here; operations()
// reports it at the first use.
void TariffListController::on_init() {
  if (!operations_) {
    auto& l = ServiceLocator::instance();
    if (l.is_registered<BillingUseCases>()) operations_ = tariff_operations(l.get<BillingUseCases>());
  }
  MyController::on_init();
}

const TariffOperations& TariffListController::operations() {
  if (!operations_) throw std::logic_error("The billing service is not available.");
  return *operations_;
}

std::string TariffListController::plan_display_name(const BillingPlan& plan) const {
  if (plan.purchasable) return plan.name;
  return plan.name + " (" + tr("admin_tariff_role_grant_only") + ")";
}

bool TariffListController::is_default_plan(const std::string& id) const {
  return policy_ && policy_->default_plan_id == id;
}

// A plan id still held by a policy whose beta is switched off does not count.
bool TariffListController::is_beta_plan(const std::string& id) const {
  return policy_ && policy_->beta_enabled && policy_->beta_plan_id == id;
}

// The pointer leads into active_plans_, so it must not be kept across load_policy or
// set_purchasable_locally, which replace the list's contents.
const BillingPlan* TariffListController::active_plan(const std::string& id) const {
  for (const auto& plan : active_plans_) {
    if (plan.id == id) return &plan;
  }
  return nullptr;
}

// Unlike read_revisions, this lets a failure reach the caller and leaves the cache under the rows
// alone.
Work<std::vector<PlanRevision>> TariffListController::load_revisions(std::string id) {
  return as_work(this, operations().revisions(std::move(id)));
}

bool TariffListController::can_expand(const std::string& id) const {
  const BillingPlan* plan = find(id);
  return plan && plan->expandable;
}

// Null means not read yet, while an empty list means the read is over and gave nothing to show. Do
// not keep the pointer past drop_expanded_revisions, which erases entries.
const std::vector<PlanRevision>* TariffListController::cached_revisions(const std::string& id) const {
  auto found = revisions_.find(id);
  return found == revisions_.end() ? nullptr : &found->second;
}

// A failure answers an empty list, which the callers store like any other answer, so the plan
// counts as read until its entry is dropped.
Task<std::vector<PlanRevision>> TariffListController::read_revisions(std::string id) {
  try {
    auto read = operations().revisions(std::move(id));
    co_return co_await std::move(read);
  } catch (...) {
    // Nothing to show under the plan; the plan card reports its own reads.
  }
  co_return std::vector<PlanRevision>{};
}

Work<void> TariffListController::toggle_revisions(std::string id) {
  // While a plan's revisions are being read further toggles are ignored, so one plan never has two
  // of these reads running and cannot fold in the middle of one.
  if (!can_expand(id) || loading_.contains(id)) co_return;
  // erase answers 1 when the plan was open, which makes this call the folding one. The revisions
  // stay cached, so opening it again needs no request.
  if (expanded_.erase(id) > 0) {
    update_table();
    co_return;
  }
  expanded_.insert(id);
  if (!revisions_.contains(id)) {
    // The mark is set before the redraw and the await, so the table can tell the row is loading. A
    // failed read comes back as an empty list and still reaches the erase below; a mark left
    // behind would block later toggles.
    loading_.insert(id);
    update_table();
    auto read = read_revisions(id);
    std::vector<PlanRevision> revisions = co_await std::move(read);
    revisions_[id] = std::move(revisions);
    loading_.erase(id);
  }
  update_table();
}

// The ids stay in expanded_: the rows remain open, and reload_expanded finds them without an entry
// and reads them again.
void TariffListController::drop_expanded_revisions() {
  for (const auto& id : expanded_) revisions_.erase(id);
}

Work<void> TariffListController::reload_expanded() {
  // The ids are copied because a toggle during an await may change expanded_ and invalidate an
  // iterator over it.
  const std::vector<std::string> ids(expanded_.begin(), expanded_.end());
  for (const auto& id : ids) {
    // Checked anew on each turn: the plan may have been folded, or read by toggle_revisions, while
    // an earlier one was awaited.
    if (!expanded_.contains(id) || revisions_.contains(id)) continue;
    auto read = read_revisions(id);
    std::vector<PlanRevision> revisions = co_await std::move(read);
    revisions_[id] = std::move(revisions);
    update_table();
  }
}

Task<CatalogPage<BillingPlan>> TariffListController::list_page(int page, std::optional<std::string> search) {
  // The page size comes before the page number; both are plain integers, so swapping them would
  // still compile.
  auto list = operations().list(20, page, std::move(search));
  PaginatedBillingPlans answer = co_await std::move(list);
  co_return CatalogPage<BillingPlan>{std::move(answer.items), answer.page, answer.total, answer.total_pages};
}

// Select-all takes the loaded rows; the server is not asked.
Task<std::vector<std::string>> TariffListController::list_all_keys() {
  std::vector<std::string> keys;
  for (const auto& plan : rows()) keys.push_back(plan.id);
  co_return keys;
}

Task<void> TariffListController::delete_single(std::string id) {
  auto remove = operations().remove(std::move(id));
  std::string message = co_await std::move(remove);
  (void)message;
}

Task<BatchResult> TariffListController::delete_batch(std::vector<std::string> ids) {
  return operations().remove_batch(std::move(ids));
}

Work<bool> TariffListController::activate(std::string id) {
  return as_change(this, changes("change_tariff_activate"),
                   run_on_key(std::move(id), operations().activate, "root.tariff.activate_failed"));
}
Work<bool> TariffListController::deactivate(std::string id) {
  return as_change(this, changes("change_tariff_deactivate"),
                   run_on_key(std::move(id), operations().deactivate, "root.tariff.deactivate_failed"));
}
Work<bool> TariffListController::remove(std::string id) {
  return as_change(this, changes("change_tariff_delete"),
                   run_on_key(std::move(id), operations().remove, kDeleteFailed));
}
Work<bool> TariffListController::activate_batch(std::vector<std::string> ids) {
  return as_change(
      this, changes("change_tariff_activate"),
      run_batch_on(std::move(ids), operations().activate_batch, "root.tariff.activate_batch_failed"));
}
Work<bool> TariffListController::deactivate_batch(std::vector<std::string> ids) {
  return as_change(
      this, changes("change_tariff_deactivate"),
      run_batch_on(std::move(ids), operations().deactivate_batch, "root.tariff.deactivate_batch_failed"));
}
Work<bool> TariffListController::remove_batch(std::vector<std::string> ids) {
  return as_change(
      this, changes("change_tariff_delete"),
      run_batch_on(std::move(ids), operations().remove_batch, "root.tariff.delete_batch_failed"));
}

// A new plan has no id yet, so kCreateKey stands in as the busy key and the lambda ignores the
// argument it is given. The draft is copied into the request, leaving the captured one whole.
Work<bool> TariffListController::create(PlanDraft draft) {
  co_await changes("change_tariff_create");
  std::function<Task<std::string>(std::string)> send = [this, draft = std::move(draft)](std::string) {
    return operations().create(draft);
  };
  auto run = run_on_key(kCreateKey, std::move(send), "root.tariff.create_failed");
  co_return co_await std::move(run);
}

// Keeps the plan busy while an already built call runs, then reads that plan alone again and
// redraws, without starting the grid over. Only a failure up to the redraw is told and answers
// false.
Task<bool> TariffListController::run_in_place(std::string id, Task<std::string> call,
                                              const char* failed_key) {
  begin_busy(id);
  bool ok = false;
  try {
    std::string message = co_await std::move(call);
    (void)message;
    // replace_plan swallows its own failures, so a change that went through still answers true
    // when the fresh read does not.
    auto refresh = replace_plan(id);
    co_await std::move(refresh);
    request_row_sync();
    update_table();
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), failed_key);
  }
  // Placed after the catch so that the plan is released on success and on failure alike.
  end_busy(id);
  co_return ok;
}

Work<bool> TariffListController::update_plan(std::string id, PlanTerms terms) {
  co_await changes("change_tariff_save");
  // The id is copied into the request here, because the next line moves it away.
  auto call = operations().update(id, std::move(terms));
  auto run = run_in_place(std::move(id), std::move(call), kUpdateFailed);
  co_return co_await std::move(run);
}

Work<bool> TariffListController::update_revision(PlanRevisionChange change) {
  co_await changes("change_tariff_revision_save");
  // Taken before change is moved into the request; run_in_place needs it for the busy mark and the
  // fresh read.
  std::string id = change.plan_id;
  auto call = operations().update_revision(std::move(change));
  auto run = run_in_place(std::move(id), std::move(call), kUpdateFailed);
  co_return co_await std::move(run);
}

Work<bool> TariffListController::delete_revision(std::string plan_id, std::string revision_id) {
  co_await changes("change_tariff_revision_delete");
  auto call = operations().delete_revision(plan_id, std::move(revision_id));
  auto run = run_in_place(std::move(plan_id), std::move(call), kDeleteFailed);
  co_return co_await std::move(run);
}

Task<void> TariffListController::replace_plan(std::string id) {
  try {
    auto get = operations().get(id);
    BillingPlan plan = co_await std::move(get);
    // Looked up after the await, since the row may have left the list while the plan was being
    // read.
    if (find(id)) replace_row(id, plan);
  } catch (...) {
  }
}

// A plan can be held twice, in the rows and in active_plans_. Both copies get the flag, because
// the policy methods read a beta plan's sale state from active_plans_ while the table works from
// the rows.
void TariffListController::set_purchasable_locally(const std::string& id, bool purchasable) {
  auto with_flag = [&](std::vector<BillingPlan> plans) {
    for (auto& plan : plans) {
      if (plan.id == id) plan.purchasable = purchasable;
    }
    return plans;
  };
  set_rows(with_flag(rows()));
  active_plans_ = with_flag(active_plans_);
}

void TariffListController::update_policy_and_table() {
  update({kPolicyRegion, kTableRegion});
}

Work<void> TariffListController::load_policy() {
  update({kPolicyRegion});
  try {
    auto read = operations().get_policy();
    BillingPolicy policy = co_await std::move(read);
    // The active plans come from a request of their own, up to 100 plans without a search, so they
    // do not depend on the table's page or filter.
    auto list = operations().list(100, 1, std::nullopt);
    PaginatedBillingPlans plans = co_await std::move(list);
    // Stored only after both reads have succeeded: a failure of either keeps the earlier policy
    // together with its matching plans.
    policy_ = std::move(policy);
    active_plans_.clear();
    for (auto& plan : plans.items) {
      if (plan.is_active) active_plans_.push_back(std::move(plan));
    }
    request_row_sync();
  } catch (...) {
    notices().error(std::current_exception(), kListFailed);
  }
  update_policy_and_table();
}

// A failure of the save or of the sale flags that follow is told and
// answers false; what went through before it stays as answered.
Work<bool> TariffListController::save_policy(BillingPolicy policy, bool hide_beta) {
  co_await changes("change_billing_policy");
  update({kPolicyRegion});
  // Remembered before the answer overwrites policy_; the plan that loses the beta role is
  // recognised by it further down.
  const std::optional<std::string> old_beta = policy_ ? policy_->beta_plan_id : std::nullopt;
  // A switched-off beta carries neither plan nor period, whatever the caller left in them.
  if (!policy.beta_enabled) {
    policy.beta_plan_id.reset();
    policy.beta_period_days.reset();
  }
  // Copied before the policy is moved into the request.
  const std::optional<std::string> beta = policy.beta_plan_id;
  bool done = false;
  try {
    auto save = operations().save_policy(std::move(policy));
    policy_ = co_await std::move(save);
    // The sale flag is sent on each save with a beta plan, not only when the plan changes, so
    // callers must pass the hide_beta they want to keep.
    if (policy_->beta_enabled && beta && !beta->empty()) {
      auto sale = operations().set_purchasable(*beta, !hide_beta);
      std::string message = co_await std::move(sale);
      (void)message;
      set_purchasable_locally(*beta, !hide_beta);
    }
    // A plan that stops being the beta goes back on sale. Moving the beta from A to B with
    // hide_beta takes B off sale and puts A back; an unchanged beta skips this step.
    if (old_beta && !old_beta->empty() && old_beta != beta) {
      auto sale = operations().set_purchasable(*old_beta, true);
      std::string message = co_await std::move(sale);
      (void)message;
      set_purchasable_locally(*old_beta, true);
    }
    done = true;
  } catch (...) {
    notices().error(std::current_exception(), kUpdateFailed);
  }
  // No reload after a failure: policy_ may already hold the saved answer if only a sale flag
  // failed.
  if (!done) {
    update_policy_and_table();
    co_return false;
  }
  auto reload = load_policy();
  co_await std::move(reload);
  request_row_sync();
  update_policy_and_table();
  co_return true;
}

Work<bool> TariffListController::set_default_plan(std::string id) {
  co_await changes("change_billing_policy");
  if (!policy_ || id.empty()) co_return false;
  std::optional<std::string> beta = policy_->beta_plan_id;
  // The default plan cannot also be the beta: choosing the beta plan as default ends its beta
  // role, and save_policy then clears the period and puts the plan back on sale.
  if (beta == id) beta.reset();
  const BillingPlan* beta_record = beta ? active_plan(*beta) : nullptr;
  BillingPolicy next{id, policy_->beta_enabled && beta.has_value(), beta, policy_->beta_period_days};
  // The beta plan's present sale state is handed on, since save_policy sends the flag again;
  // passing false would put a hidden beta back on sale.
  auto save = save_policy(std::move(next), beta_record && !beta_record->purchasable);
  co_return co_await std::move(save);
}

Work<bool> TariffListController::save_plan_card(std::string id, PlanCard card) {
  co_await changes("change_billing_policy");
  if (!policy_ || id.empty()) co_return false;
  const BillingPolicy held = *policy_;
  // An unticked default does not take the role away: if this plan is the held default it stays so
  // here. The id is taken over when the card asks for it or when no default is held.
  std::string default_id = card.is_default || held.default_plan_id.empty() ? id : held.default_plan_id;
  // The beta plan cannot stay the default: the first other active plan takes over.
  if (card.is_beta && default_id == id) {
    for (const auto& plan : active_plans_) {
      if (plan.id != id && plan.is_active) {
        default_id = plan.id;
        break;
      }
    }
  }
  BillingPolicy next{default_id, held.beta_enabled, held.beta_plan_id, held.beta_period_days};
  bool hide = false;
  if (card.is_beta) {
    next.beta_enabled = true;
    next.beta_plan_id = id;
    next.beta_period_days = card.beta_period_days;
    hide = card.hide_from_sale;
  } else if (held.beta_plan_id == id) {
    // The card of the present beta plan was saved without the beta mark, which switches the beta
    // off altogether.
    next.beta_enabled = false;
    next.beta_plan_id.reset();
    next.beta_period_days.reset();
  } else if (held.beta_plan_id) {
    // Another plan is the beta and this card does not touch it, so its hidden state is carried
    // over for save_policy to send again.
    const BillingPlan* beta = active_plan(*held.beta_plan_id);
    hide = beta && !beta->purchasable;
  }
  auto save = save_policy(std::move(next), hide);
  const bool saved = co_await std::move(save);
  // The policy goes first; if it is not saved, the plan's active state is left untouched.
  if (!saved) co_return false;

  // Only a plan among the loaded rows is switched, as its row says.
  const BillingPlan* row = find(id);
  // Nothing is left to do when the row already has the wanted state, and the saved policy alone
  // counts as success.
  if (!row || row->is_active == card.is_active) co_return true;
  // A default or beta plan stays active.
  if (!card.is_active && (card.is_default || card.is_beta)) co_return true;
  // The conditional builds only the request that is needed. Should it fail, the answer is false
  // although the policy above stays saved.
  auto call = card.is_active ? operations().activate(id) : operations().deactivate(id);
  auto run = run_in_place(id, std::move(call), kUpdateFailed);
  co_return co_await std::move(run);
}

}  // namespace app
