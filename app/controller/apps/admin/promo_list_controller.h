// The administrators' promo codes (route "/app/admin/promo"): paged from
// the server with the table's search, selected among the loaded rows, and
// created, edited, activated, deactivated and deleted one by one or as a
// selection. Only failures are reported; a batch's per-item errors show
// with the count done and answer false. No GTK.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/paged_catalog_controller.h"
#include "app/core/async/work.h"
#include "app/domain/entities/promo_code.h"

namespace app {

class BillingUseCases;

// The promo operations of the billing family the list runs.
struct PromoOperations {
  std::function<Task<PaginatedPromoCodes>(std::int64_t page, std::optional<std::string> search)> list;
  std::function<Task<PromoCode>(PromoCodeDraft)> create;
  std::function<Task<PromoCode>(PromoCodeChange)> update;
  std::function<Task<std::string>(std::string id)> activate, deactivate, remove;
  std::function<Task<BatchResult>(std::vector<std::string> ids)> activate_batch, deactivate_batch,
      remove_batch;
};
PromoOperations promo_operations(BillingUseCases& use_cases);

class PromoListController : public PagedCatalogController<PromoCode, std::string> {
 public:
  static constexpr const char* kTag = "admin_promo_list";
  static constexpr const char* kTableRegion = "promo_list_table";
  static constexpr const char* kToolbarRegion = "promo_list_toolbar";
  static constexpr const char* kDialogsRegion = "promo_list_dialogs";

  // Without `operations` they are bound to the billing use cases of the
  // service locator at on_init.
  explicit PromoListController(AppearanceNotifier& appearance,
                               std::optional<PromoOperations> operations = std::nullopt,
                               CatalogNotices notices = catalog_notices());

  void on_init() override;

  Work<bool> remove(std::string id);
  Work<bool> activate(std::string id);
  Work<bool> deactivate(std::string id);
  Work<bool> remove_batch(std::vector<std::string> ids);
  Work<bool> activate_batch(std::vector<std::string> ids);
  Work<bool> deactivate_batch(std::vector<std::string> ids);
  Work<bool> create(PromoCodeDraft draft);
  Work<bool> save(PromoCodeChange change);

 protected:
  std::string key_of(const PromoCode& promo) const override { return promo.id; }
  Task<CatalogPage<PromoCode>> list_page(int page, std::optional<std::string> search) override;
  Task<std::vector<std::string>> list_all_keys() override;
  Task<void> delete_single(std::string id) override;
  Task<BatchResult> delete_batch(std::vector<std::string> ids) override;

 private:
  // A create or an edit: the list is fetched again on success.
  Task<bool> run_change(Task<PromoCode> call, const char* failed_key);
  const PromoOperations& operations();

  std::optional<PromoOperations> operations_;
};

}  // namespace app
