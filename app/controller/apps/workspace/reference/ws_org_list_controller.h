// The organisations of the current workspace (route "/app/ws/orgs"): the
// administrators' organisation list with every read and change sent to the
// workspace's own copies, which are made by copying a catalogue
// organisation by its INN (found with the catalogue's search). Rows and
// dialogs work on the catalogue's shape of a copy; the workspace's own
// alias, own flag and notes are kept beside them and sent back unchanged
// when the requisites are saved. No GTK.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/org_list_controller.h"
#include "app/core/async/work.h"
#include "app/domain/entities/ws_org.h"

namespace app {

class WsOrgsUseCases;

class WsOrgListController : public OrgListController {
 public:
  // Without use cases they are taken from the service locator at on_init;
  // `catalogue` serves the search of the organisation to copy.
  WsOrgListController(AppearanceNotifier& appearance, WsOrgsUseCases* use_cases = nullptr,
                      OrgsUseCases* catalogue = nullptr, CatalogNotices notices = catalog_notices());

  void on_init() override;

  // The copy as the server holds it now, also put into the loaded rows;
  // after a failure (not shown) the loaded row, or none.
  Work<std::optional<Org>> fetch_org_by_inn(std::string inn);

  Work<std::optional<Org>> fetch_org_data(std::string inn) override;
  // A copy has no register to be refreshed from.
  Work<bool> refresh_org(Org org) override;
  Work<void> refresh_selected_orgs() override;
  Work<bool> update_org(Org org) override;

  Work<std::vector<std::string>> get_phones(std::string inn) override;
  Work<std::vector<std::string>> get_emails(std::string inn) override;

  Work<PaginatedBankAccounts> list_bank_accounts(std::string inn, PageQuery query) override;
  Work<void> create_bank_account(std::string inn, OrgBankAccount account) override;
  Work<void> update_bank_account(std::string inn, OrgBankAccount account) override;
  Work<void> delete_bank_account(std::string inn, std::string settlement_account) override;
  Work<PaginatedBranches> list_branches(std::string inn, PageQuery query) override;
  Work<void> create_branch(std::string inn, OrgBranch branch) override;
  Work<void> update_branch(std::string inn, OrgBranch branch) override;
  Work<void> delete_branch(std::string inn, std::string kpp) override;

 protected:
  Task<CatalogPage<Org>> list_page(int page, std::optional<std::string> search) override;
  Task<std::vector<std::string>> list_all_keys() override;
  Task<void> delete_single(std::string inn) override;
  // One INN goes as a single delete, more as a batch.
  Task<BatchResult> delete_batch(std::vector<std::string> inns) override;
  // The selected INNs of the loaded rows, in their order: a selected INN
  // not loaded is not deleted.
  std::vector<std::string> delete_selection() const override;
  Task<void> send_create(std::string inn) override;
  Task<std::string> contact_call(Contact kind, Change change, const std::string& inn,
                                 const std::string& value, const std::string& replacement) override;
  // The copy is read back, so the row shows what the server stored.
  Task<void> after_contact_change(Contact kind, Change change, std::string inn, std::string value,
                                  std::string replacement) override;

 private:
  static Task<void> save_and_read_back(WsOrgListController* self, WsOrgUpdate update);
  WsOrgsUseCases& ws();
  void remember(const WsOrg& org);

  WsOrgsUseCases* ws_;
  // The copies read so far, by INN: their own fields for the next save.
  std::map<std::string, WsOrg> copies_;
};

}  // namespace app
