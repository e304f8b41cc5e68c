/*
 * Connects the paged promo code list to the billing use cases and runs the changes made to it. The
 * operations are a set of functions, handed to the constructor or bound in on_init, and the
 * methods reach them through operations(), which throws while there are none. Changes to existing
 * codes by id run through the base's run_on_key and run_batch_on, while create and save go through
 * run_change, which starts the grid over itself. The public changes are wrapped in as_change under
 * a change name, and a single change shares its name with the batch of the same kind.
 */
#include "app/controller/apps/admin/promo_list_controller.h"

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/billing_use_cases.h"

namespace app {
namespace {

constexpr const char* kUpdateFailed = "root.promo.update_failed";

CatalogSetup promo_setup() {
  CatalogSetup setup;
  setup.table_region = PromoListController::kTableRegion;
  setup.toolbar_region = PromoListController::kToolbarRegion;
  setup.dialogs_region = PromoListController::kDialogsRegion;
  setup.list_failed_key = "root.promo_list.failed";
  // Deletes run by the base are told with the same text as the remove methods below pass, so a
  // failed delete reads alike on either path.
  setup.delete_failed_key = kUpdateFailed;
  setup.select_all_loaded = true;
  // No success is told; of refused codes only the first text.
  setup.batch = BatchTelling{BatchDoneNotice::none, BatchRefusalNotice::first};
  return setup;
}

}  // namespace

// The lambdas keep a reference to u, so the use cases must outlive the returned operations and
// whatever controller holds them.
PromoOperations promo_operations(BillingUseCases& u) {
  PromoOperations o;
  o.list = [&u](std::int64_t page, std::optional<std::string> search) {
    return u.list_promos(page, std::move(search));
  };
  o.create = [&u](PromoCodeDraft draft) { return u.create_promo(std::move(draft)); };
  o.update = [&u](PromoCodeChange change) { return u.update_promo(std::move(change)); };
  o.activate = [&u](std::string id) { return u.activate_promo(std::move(id)); };
  o.deactivate = [&u](std::string id) { return u.deactivate_promo(std::move(id)); };
  o.remove = [&u](std::string id) { return u.delete_promo(std::move(id)); };
  o.activate_batch = [&u](std::vector<std::string> ids) { return u.activate_promo_batch(std::move(ids)); };
  o.deactivate_batch = [&u](std::vector<std::string> ids) {
    return u.deactivate_promo_batch(std::move(ids));
  };
  o.remove_batch = [&u](std::vector<std::string> ids) { return u.delete_promo_batch(std::move(ids)); };
  return o;
}

PromoListController::PromoListController(AppearanceNotifier& appearance,
                                         std::optional<PromoOperations> operations, CatalogNotices notices)
    : PagedCatalogController(appearance, promo_setup(), std::move(notices)),
      operations_(std::move(operations)) {}

// Operations handed to the constructor win over the locator. When the service is not registered,
// operations_ stays empty and initialising still succeeds; the first use throws instead. The
// binding comes before the base's on_init, so work started from there would find it.
void PromoListController::on_init() {
  if (!operations_) {
    auto& l = ServiceLocator::instance();
    if (l.is_registered<BillingUseCases>()) operations_ = promo_operations(l.get<BillingUseCases>());
  }
  MyController::on_init();
}

// In a coroutine such as list_page the throw comes out where the task is awaited; in a plain
// function such as create it leaves the call itself, before a Work is returned.
const PromoOperations& PromoListController::operations() {
  if (!operations_) throw std::logic_error("The billing service is not available.");
  return *operations_;
}

Task<CatalogPage<PromoCode>> PromoListController::list_page(int page, std::optional<std::string> search) {
  auto list = operations().list(page, std::move(search));
  PaginatedPromoCodes answer = co_await std::move(list);
  co_return CatalogPage<PromoCode>{std::move(answer.items), answer.page, answer.total, answer.total_pages};
}

// Select-all takes the loaded rows (select_all_loaded); the server is not
// asked.
Task<std::vector<std::string>> PromoListController::list_all_keys() {
  std::vector<std::string> keys;
  for (const auto& promo : rows()) keys.push_back(promo.id);
  co_return keys;
}

// The answered message is dropped: success is the absence of an exception, and a failure passes on
// to the awaiting caller.
Task<void> PromoListController::delete_single(std::string id) {
  auto remove = operations().remove(std::move(id));
  std::string message = co_await std::move(remove);
  (void)message;
}

Task<BatchResult> PromoListController::delete_batch(std::vector<std::string> ids) {
  return operations().remove_batch(std::move(ids));
}

Work<bool> PromoListController::remove(std::string id) {
  return as_change(this, changes("change_promo_delete"),
                   run_on_key(std::move(id), operations().remove, kUpdateFailed));
}
Work<bool> PromoListController::activate(std::string id) {
  return as_change(this, changes("change_promo_activate"),
                   run_on_key(std::move(id), operations().activate, kUpdateFailed));
}
Work<bool> PromoListController::deactivate(std::string id) {
  return as_change(this, changes("change_promo_deactivate"),
                   run_on_key(std::move(id), operations().deactivate, kUpdateFailed));
}
Work<bool> PromoListController::remove_batch(std::vector<std::string> ids) {
  return as_change(this, changes("change_promo_delete"),
                   run_batch_on(std::move(ids), operations().remove_batch, kUpdateFailed));
}
Work<bool> PromoListController::activate_batch(std::vector<std::string> ids) {
  return as_change(this, changes("change_promo_activate"),
                   run_batch_on(std::move(ids), operations().activate_batch, kUpdateFailed));
}
Work<bool> PromoListController::deactivate_batch(std::vector<std::string> ids) {
  return as_change(this, changes("change_promo_deactivate"),
                   run_batch_on(std::move(ids), operations().deactivate_batch, kUpdateFailed));
}

// Awaits a call that its caller has already built. A failure is shown with failed_key and answers
// false, leaving the rows as they are. The stored code in the answer is not used, since the list
// is fetched again and brings it along.
Task<bool> PromoListController::run_change(Task<PromoCode> call, const char* failed_key) {
  try {
    PromoCode stored = co_await std::move(call);
    (void)stored;
  } catch (...) {
    notices().error(std::current_exception(), failed_key);
    co_return false;
  }
  request_grid_reset();
  update_table();
  co_return true;
}

Work<bool> PromoListController::create(PromoCodeDraft draft) {
  auto call = operations().create(std::move(draft));
  return as_change(this, changes("change_promo_create"),
                   run_change(std::move(call), "root.promo.create_failed"));
}

Work<bool> PromoListController::save(PromoCodeChange change) {
  auto call = operations().update(std::move(change));
  return as_change(this, changes("change_promo_save"), run_change(std::move(call), kUpdateFailed));
}

}  // namespace app
