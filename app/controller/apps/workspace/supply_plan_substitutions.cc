/*
 * Joins a planned product's analogs with its plan position's active substitutions into one row per
 * product, and carries out the writes on them. load() fetches both lists and stores them together;
 * the free function substitution_rows() derives the rows from them, so a row is never edited in
 * place. A successful save() or cancel() therefore ends in another load(). Services and notices
 * are reached through the environment's functions, and the model tells its view of changes through
 * changed().
 */
#include "app/controller/apps/workspace/supply_plan_substitutions.h"

#include <ctime>
#include <stdexcept>

#include "app/controller/apps/workspace/ws_supply_plan_list_controller.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/domain/usecases/ws_supply_plans_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {

// An empty model leaves the optional field unset. The product is marked active without a check, as
// a row carries no such flag.
Product SubstitutionRow::to_product() const {
  Product p;
  p.id = product_id;
  p.name = name;
  if (!model.empty()) p.model = model;
  p.is_active = true;
  return p;
}

// Two passes share one set of seen product ids: the first turns links into rows, the second adds
// active substitutions whose product got no row from a link.
std::vector<SubstitutionRow> substitution_rows(const std::vector<ProductAnalog>& analogs,
                                               const std::vector<SupplyPlanSubstitutionView>& substitutions) {
  std::set<std::string> seen;
  std::vector<SubstitutionRow> rows;
  // Gives the first substitution of the product that has no cancel time, as a copy, so a row does
  // not depend on the input list's lifetime.
  const auto active_of = [&](const std::string& product_id) -> std::optional<SupplyPlanSubstitutionView> {
    for (const auto& s : substitutions) {
      if (!s.substitution.cancelled_at && s.substitution.substitute_product_id == product_id) return s;
    }
    return std::nullopt;
  };
  for (const auto& link : analogs) {
    // A link can be read from either end. For product_id A and analog_product_id B, a plain link
    // gives a row for B and an inverted one a row for A; the name and model must come from the
    // same end as the id.
    const bool other_is_product = link.inverted;
    SubstitutionRow row;
    row.product_id = other_is_product ? link.product_id : link.analog_product_id;
    // If two links lead to the same product, the first one supplies the name, model and ratio.
    if (!seen.insert(row.product_id).second) continue;
    row.name = (other_is_product ? link.product_name : link.analog_product_name).value_or("");
    row.model = (other_is_product ? link.product_model : link.analog_product_model).value_or("");
    row.ratio = link.ratio;
    row.substitution = active_of(row.product_id);
    rows.push_back(std::move(row));
  }
  for (const auto& s : substitutions) {
    // Must come before the insert below: a cancelled entry that marked its product as seen would
    // hide a later active substitution by that product.
    if (s.substitution.cancelled_at) continue;
    if (!seen.insert(s.substitution.substitute_product_id).second) continue;
    SubstitutionRow row;
    row.product_id = s.substitution.substitute_product_id;
    row.name = s.substitute_product_name;
    row.model = s.substitute_product_model;
    row.substitution = s;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string format_substitution_time(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "y-MM-dd HH:mm") : std::string("-");
}

SubstitutionsEnvironment substitutions_environment() {
  SubstitutionsEnvironment env;
  // The locator is asked on each call, so the environment keeps no service pointer of its own.
  env.supply_plans = [] { return ServiceLocator::instance().find<WsSupplyPlansUseCases>(); };
  env.products = [] { return ServiceLocator::instance().find<ProductsUseCases>(); };
  // The notices as every stock screen shows them.
  const StockTreeEnvironment notices = stock_tree_environment();
  env.show_error = notices.show_error;
  env.show_info = notices.show_info;
  env.show_error_key = notices.show_error_key;
  // Tested at the moment of use: the member's roles may change while the
  // dialog is open.
  env.can_write = [] {
    auto* session = ServiceLocator::instance().find<WorkspaceSessionService>();
    auto* info = ServiceLocator::instance().find<WsAclInfoService>();
    if (!session) return false;
    // Without the role service the default bits stand in for the workspace's own; without a
    // session the answer was already no.
    const std::vector<int> bits =
        info ? WsAclRoleBits(*info).manager_or_above()
             : std::vector<int>{WsAclRoleBits::kDefaultOwner, WsAclRoleBits::kDefaultAssistant,
                                WsAclRoleBits::kDefaultManager};
    return session->has_ws_permissions_any_sync(bits);
  };
  return env;
}

SupplyPlanSubstitutionsModel::SupplyPlanSubstitutionsModel(SupplyPlan plan, SubstitutionsEnvironment env)
    : plan_(std::move(plan)), env_(std::move(env)) {}

// Throws when the service is absent. The callers here call it inside their try blocks, so the
// absence reaches the user as an ordinary failure notice.
WsSupplyPlansUseCases& SupplyPlanSubstitutionsModel::supply_plans() {
  WsSupplyPlansUseCases* use_cases = env_.supply_plans ? env_.supply_plans() : nullptr;
  if (!use_cases) throw std::logic_error("the supply plans are not registered");
  return *use_cases;
}

Work<void> SupplyPlanSubstitutionsModel::load() {
  // Numbers this read. If a second load starts while the first waits, reads_ becomes 2 and the
  // first, holding 1, leaves without touching the lists, the notices or loading_, which the second
  // will clear.
  const std::uint64_t read = ++reads_;
  loading_ = true;
  changed();
  std::vector<ProductAnalog> analogs;
  std::optional<PaginatedSubstitutions> substitutions;
  std::exception_ptr failed;
  try {
    ProductsUseCases* products = env_.products ? env_.products() : nullptr;
    if (!products) throw std::logic_error("the products are not registered");
    auto analogs_call = products->list_analogs(plan_.product_id);
    analogs = co_await std::move(analogs_call);
    auto substitutions_call = supply_plans().list_substitutions(plan_.id);
    substitutions = co_await std::move(substitutions_call);
  } catch (...) {
    failed = std::current_exception();
  }
  // A newer read is under way: its answer is the one shown.
  if (read != reads_) co_return;
  // Set only when both calls succeeded. If the second call fails, the analogs already fetched are
  // dropped too, so the two lists always come from the same read.
  if (substitutions) {
    analogs_ = std::move(analogs);
    substitutions_ = std::move(substitutions->items);
  }
  if (failed && env_.show_error) env_.show_error(failed, "substitutions.list.failed");
  loading_ = false;
  changed();
}

// A change is two requests, cancel then create, and is not atomic; old_cancelled records how far
// it got and decides the result after a failure.
Work<SupplyPlanSubstitutionsModel::SaveResult> SupplyPlanSubstitutionsModel::save(
    std::string substitute_product_id, std::optional<std::string> existing_id, std::string qty_planned,
    std::string qty_substitute, std::string reason, std::vector<std::string> document_ids) {
  co_await changes("change_substitution_save");
  // Both quantities are checked before the first request, so a bad one cannot cost the user the
  // existing substitution.
  const auto planned = normalized_positive_quantity(qty_planned);
  const auto substitute = normalized_positive_quantity(qty_substitute);
  if (!planned || !substitute) {
    if (env_.show_error_key) env_.show_error_key("ws_substitution_qty_required");
    co_return SaveResult::invalid;
  }
  bool old_cancelled = false;
  std::exception_ptr failure;
  try {
    if (existing_id) {
      auto cancel_call = supply_plans().cancel_substitution(*existing_id);
      SupplyPlanSubstitution cancelled = co_await std::move(cancel_call);
      (void)cancelled;
      // Reached only once the cancel has returned; a cancel that throws leaves this false and the
      // result is refused.
      old_cancelled = true;
    }
    NewSubstitution request;
    request.plan_id = plan_.id;
    request.substitute_product_id = substitute_product_id;
    request.qty_planned = *planned;
    request.qty_substitute = *substitute;
    // A reason of blanks only is sent as no reason.
    const std::string trimmed = text::trim(reason);
    if (!trimmed.empty()) request.reason = trimmed;
    request.document_ids = std::move(document_ids);
    auto create_call = supply_plans().create_substitution(std::move(request));
    SupplyPlanSubstitution created = co_await std::move(create_call);
    (void)created;
  } catch (...) {
    failure = std::current_exception();
  }
  // Handled outside the catch block because C++ forbids co_await inside a handler, and the reload
  // below needs one.
  if (failure) {
    if (env_.show_error) env_.show_error(failure, "substitutions.create.failed");
    if (!old_cancelled) co_return SaveResult::refused;
    // The server already holds the cancel: the list must not go on showing
    // the old substitution as active.
    if (env_.show_error_key) env_.show_error_key("ws_substitution_old_cancelled");
    auto reload = load();
    co_await std::move(reload);
    co_return SaveResult::old_cancelled;
  }
  if (env_.show_info) env_.show_info(existing_id ? "ws_substitution.updated" : "ws_substitution.created");
  // A failed reload is reported by load() itself and does not alter the result: the substitution
  // was still saved.
  auto reload = load();
  co_await std::move(reload);
  co_return SaveResult::saved;
}

// The substitution id goes to the server; the product id only marks the row as busy. Returns
// false, with no reload, when the request fails.
Work<bool> SupplyPlanSubstitutionsModel::cancel(std::string product_id, std::string substitution_id) {
  co_await changes("change_substitution_cancel");
  busy_.insert(product_id);
  changed();
  bool done = false;
  try {
    auto call = supply_plans().cancel_substitution(substitution_id);
    SupplyPlanSubstitution cancelled = co_await std::move(call);
    (void)cancelled;
    done = true;
  } catch (...) {
    if (env_.show_error) env_.show_error(std::current_exception(), "substitutions.cancel.failed");
  }
  if (done) {
    if (env_.show_info) env_.show_info("ws_substitution.cancelled");
    auto reload = load();
    co_await std::move(reload);
  }
  // Cleared after the reload, so the row stays busy until load() has ended, and on failure as
  // well, so it does not stay locked.
  busy_.erase(product_id);
  changed();
  co_return done;
}

}  // namespace app
