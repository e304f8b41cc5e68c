// What the catalogue, product, warehouse and workspace-organisation screens
// call for the service-wide organisations.
#pragma once

#include "app/domain/repositories/orgs_repository.h"

namespace app {

// An organisation is addressed by its `inn`; deleting a branch or bank account takes a second key,
// while phones and emails are plain strings identified by their own value. Writes answer a string
// or, for batches, a result object, not the changed record, so a screen that needs the new state
// reads it with get_org or the matching list.
class OrgsUseCases {
 public:
  // Rows per page of the catalogue.
  static constexpr int kPageSize = 20;

  explicit OrgsUseCases(OrgsRepository& repository) : repository_(repository) {}

  Task<Org> get_org(std::string inn) { return repository_.get_org(std::move(inn)); }
  // The whole list comes in one answer; there is no page argument.
  Task<std::vector<std::string>> list_inns() { return repository_.list_inns(); }
  Task<PaginatedOrgs> list_orgs(int page, std::optional<std::string> search = std::nullopt) {
    // Inserts the fixed size between the two arguments: list_orgs(2) becomes page 2, size 20, no
    // search. Changing kPageSize shifts which rows a page number covers.
    return repository_.list_orgs(page, kPageSize, std::move(search));
  }
  // `status`: the record states the caller accepts, such as "ACTIVE".
  Task<SearchOrgsResult> search_orgs(std::string query, std::vector<std::string> status) {
    return repository_.search_orgs(std::move(query), std::move(status));
  }
  Task<std::string> create_org(Org org) { return repository_.create_org(std::move(org)); }
  Task<std::string> update_org(Org org) { return repository_.update_org(std::move(org)); }
  Task<std::string> delete_org(std::string inn) { return repository_.delete_org(std::move(inn)); }
  Task<DeleteOrgBatchResult> delete_org_batch(std::vector<std::string> inns) {
    return repository_.delete_org_batch(std::move(inns));
  }

  // Omitting `query` passes a default PageQuery; kPageSize is not applied here.
  Task<PaginatedBranches> list_branches(std::string inn, PageQuery query = {}) {
    return repository_.list_branches(std::move(inn), std::move(query));
  }
  // The branch comes before the `inn` when creating or updating, but delete_branch takes the `inn`
  // first.
  Task<std::string> create_branch(OrgBranch branch, std::string inn) {
    return repository_.create_branch(std::move(branch), std::move(inn));
  }
  Task<std::string> update_branch(OrgBranch branch, std::string inn) {
    return repository_.update_branch(std::move(branch), std::move(inn));
  }
  // Both keys are strings, so a swap compiles: `inn`, then `kpp`.
  Task<std::string> delete_branch(std::string inn, std::string kpp) {
    return repository_.delete_branch(std::move(inn), std::move(kpp));
  }
  Task<PaginatedBankAccounts> list_bank_accounts(std::string inn, PageQuery query = {}) {
    return repository_.list_bank_accounts(std::move(inn), std::move(query));
  }
  Task<std::string> create_bank_account(OrgBankAccount account, std::string inn) {
    return repository_.create_bank_account(std::move(account), std::move(inn));
  }
  // No earlier key is passed beside the account, unlike update_phone, which names the old value
  // separately.
  Task<std::string> update_bank_account(OrgBankAccount account, std::string inn) {
    return repository_.update_bank_account(std::move(account), std::move(inn));
  }
  Task<std::string> delete_bank_account(std::string inn, std::string settlement_account) {
    return repository_.delete_bank_account(std::move(inn), std::move(settlement_account));
  }

  Task<std::vector<std::string>> get_phones(std::string inn) {
    return repository_.get_phones(std::move(inn));
  }
  Task<std::string> create_phone(std::string inn, std::string phone) {
    return repository_.create_phone(std::move(inn), std::move(phone));
  }
  // A phone has no id, so the old text stands for the entry and must come before the new one.
  // Neither is trimmed or reformatted here, so the caller should pass the old text just as
  // get_phones returned it.
  Task<std::string> update_phone(std::string inn, std::string old_phone, std::string new_phone) {
    return repository_.update_phone(std::move(inn), std::move(old_phone), std::move(new_phone));
  }
  Task<std::string> delete_phone(std::string inn, std::string phone) {
    return repository_.delete_phone(std::move(inn), std::move(phone));
  }
  Task<std::vector<std::string>> get_emails(std::string inn) {
    return repository_.get_emails(std::move(inn));
  }
  Task<std::string> create_email(std::string inn, std::string email) {
    return repository_.create_email(std::move(inn), std::move(email));
  }
  Task<std::string> update_email(std::string inn, std::string old_email, std::string new_email) {
    return repository_.update_email(std::move(inn), std::move(old_email), std::move(new_email));
  }
  Task<std::string> delete_email(std::string inn, std::string email) {
    return repository_.delete_email(std::move(inn), std::move(email));
  }

  Task<std::string> fetch_create(std::string inn) { return repository_.fetch_create(std::move(inn)); }
  Task<std::string> fetch_update(std::string inn) { return repository_.fetch_update(std::move(inn)); }
  // Hands over the whole list in one call; fetch_create and fetch_update take a single `inn`.
  Task<FetchUpdateBatchResult> fetch_update_batch(std::vector<std::string> inns) {
    return repository_.fetch_update_batch(std::move(inns));
  }

 private:
  OrgsRepository& repository_;
};

}  // namespace app
