// The administrators' catalogue of the service's organisations (route
// "/app/contact/org_list"): organisations keyed by their taxpayer number
// (INN), paged from the server with the table's search, selected, created
// from the outside company register, refreshed from it singly or in a
// batch, edited, deleted, and their phones, e-mails, bank accounts and
// branches kept. Every operation is virtual so that a workspace-scoped
// list can replace the server calls. No GTK.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/paged_catalog_controller.h"
#include "app/core/async/work.h"
#include "app/domain/entities/org.h"
#include "app/domain/entities/paging.h"

namespace app {

class OrgsUseCases;

class OrgListController : public PagedCatalogController<Org, std::string> {
 public:
  static constexpr const char* kTableRegion = "org_list_table";
  static constexpr const char* kToolbarRegion = "org_list_toolbar";
  static constexpr const char* kDialogsRegion = "org_list_dialogs";
  // The busy key of a running create.
  static constexpr const char* kCreateKey = "__create_org__";

  // Without `use_cases` they are taken from the service locator at on_init.
  OrgListController(AppearanceNotifier& appearance, OrgsUseCases* use_cases = nullptr,
                    CatalogNotices notices = catalog_notices());

  void on_init() override;

  bool is_create_submitting() const { return is_busy(kCreateKey); }

  // Results of the outside register and the catalogue for the create
  // dialog; a failure is shown and thrown on (the dialog offers a retry).
  virtual Work<std::vector<Org>> search_orgs_for_add(std::string query);
  // Creates the organisation of the picked INN from the register.
  virtual Work<bool> create_org(Org org);
  // The register's refresh of that INN, read back; none after a failure.
  virtual Work<std::optional<Org>> fetch_org_data(std::string inn);
  virtual Work<bool> refresh_org(Org org);
  virtual Work<void> refresh_selected_orgs();
  // Saves the edited requisites with the contact lists as the server holds
  // them now (the dialogs may have changed them while the form was open).
  virtual Work<bool> update_org(Org org);
  // The organisation sent as it stands: no check, no trimming, no busy row
  // and no message; a failure is shown and answers false.
  Work<bool> update_org_as_given(Org org);
  Work<bool> delete_org(Org org) { return delete_one(org.inn); }

  // The contact dialogs' callbacks. Reads let failures through; changes
  // show their failure and answer false.
  virtual Work<std::vector<std::string>> get_phones(std::string inn);
  virtual Work<bool> create_phone(std::string inn, std::string phone);
  virtual Work<bool> update_phone(std::string inn, std::string old_phone, std::string new_phone);
  virtual Work<bool> delete_phone(std::string inn, std::string phone);
  virtual Work<std::vector<std::string>> get_emails(std::string inn);
  virtual Work<bool> create_email(std::string inn, std::string email);
  virtual Work<bool> update_email(std::string inn, std::string old_email, std::string new_email);
  virtual Work<bool> delete_email(std::string inn, std::string email);

  // The requisite dialogs' callbacks. Reads let failures through to the
  // dialog; changes show their failure and answer false.
  virtual Work<PaginatedBankAccounts> list_bank_accounts(std::string inn, PageQuery query);
  virtual Work<void> create_bank_account(std::string inn, OrgBankAccount account);
  virtual Work<void> update_bank_account(std::string inn, OrgBankAccount account);
  virtual Work<void> delete_bank_account(std::string inn, std::string settlement_account);
  virtual Work<PaginatedBranches> list_branches(std::string inn, PageQuery query);
  virtual Work<void> create_branch(std::string inn, OrgBranch branch);
  virtual Work<void> update_branch(std::string inn, OrgBranch branch);
  virtual Work<void> delete_branch(std::string inn, std::string kpp);

 protected:
  OrgListController(AppearanceNotifier& appearance, CatalogSetup setup, OrgsUseCases* use_cases,
                    CatalogNotices notices);
  // The catalogue's regions and texts.
  static CatalogSetup org_setup();

  enum class Contact { phone, email };
  enum class Change { add, replace, remove };
  // The server call of a phone or e-mail change.
  virtual Task<std::string> contact_call(Contact kind, Change change, const std::string& inn,
                                         const std::string& value, const std::string& replacement);
  // The loaded row after a change went through: here patched locally.
  virtual Task<void> after_contact_change(Contact kind, Change change, std::string inn, std::string value,
                                          std::string replacement);
  // The server call that creates the organisation of `inn`.
  virtual Task<void> send_create(std::string inn);
  // Runs `save` for the row `key` under its busy mark: true and the
  // "updated" notice when it went through, else the failure shown.
  Task<bool> busy_update(std::string key, Task<void> save);
  // A branch's or bank account's call, its answer text dropped; a failure
  // goes to the dialog that asked, which tells it.
  static Task<void> record_call(Task<std::string> call);

  std::string key_of(const Org& org) const override { return org.inn; }
  Task<CatalogPage<Org>> list_page(int page, std::optional<std::string> search) override;
  Task<std::vector<std::string>> list_all_keys() override;
  Task<void> delete_single(std::string inn) override;
  Task<BatchResult> delete_batch(std::vector<std::string> inns) override;

  OrgsUseCases& use_cases();

 private:
  static Task<void> save_with_contacts(OrgListController* self, Org org, std::string inn, std::string ogrn,
                                       std::string full_name);
  Task<bool> change_contact(Contact kind, Change change, std::string inn, std::string value,
                            std::string replacement);
  void patch_contacts(const std::string& inn, Contact kind, std::vector<std::string> list);

  OrgsUseCases* use_cases_;
};

}  // namespace app
