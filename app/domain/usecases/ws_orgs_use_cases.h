// What the workspace organisations screen and the product screens call for
// the workspace's organisations. Only the signed-in account is required:
// outside a workspace the calls carry the account token.
#pragma once

#include "app/domain/repositories/ws_orgs_repository.h"

namespace app {

// Forwards the workspace's organisations and their branches, bank accounts, phones and emails to
// one repository. Each method moves its arguments into a single repository call and returns the
// task unawaited, so the caller sees the outcome when awaiting. The `inn` string selects the
// organisation, and the branch, phone and email calls pass it first. Nothing is cached, so a list
// read earlier isn't updated by a later change.
class WsOrgsUseCases {
 public:
  // Rows per page of the organisation list.
  static constexpr int kPageSize = 20;

  explicit WsOrgsUseCases(WsOrgsRepository& repository) : repository_(repository) {}

  Task<PaginatedWsOrgs> list_ws_orgs(int page, std::optional<std::string> search = std::nullopt) {
    // Page first, then size, the reverse of the lists in WorkspaceUseCases: page 2 is sent as 2,
    // 20.
    return repository_.list_ws_orgs(page, kPageSize, std::move(search));
  }
  Task<WsOrg> get_ws_org(std::string inn) { return repository_.get_ws_org(std::move(inn)); }
  Task<WsOrg> copy_global_org(std::string inn) { return repository_.copy_global_org(std::move(inn)); }
  Task<std::string> update_ws_org(WsOrgUpdate update) { return repository_.update_ws_org(std::move(update)); }
  Task<std::string> delete_ws_org(std::string inn) { return repository_.delete_ws_org(std::move(inn)); }
  Task<DeleteWsOrgBatchResult> delete_ws_org_batch(std::vector<std::string> inns) {
    // Duplicates and an empty list are passed on as given.
    return repository_.delete_ws_org_batch(std::move(inns));
  }

  Task<PaginatedWsBranches> list_ws_branches(std::string inn, PageQuery query = {}) {
    // An omitted query is built from `{}`, so PageQuery's own defaults decide which page is asked
    // for.
    return repository_.list_ws_branches(std::move(inn), std::move(query));
  }
  Task<std::string> create_ws_branch(std::string inn, std::string kpp, std::string address_full) {
    return repository_.create_ws_branch(std::move(inn), std::move(kpp), std::move(address_full));
  }
  Task<std::string> update_ws_branch(std::string inn, std::string kpp, std::string address_full) {
    // Takes the same three values as creation. With a single `kpp` and no old value beside it,
    // this call can carry a new address but can't express a change of `kpp`.
    return repository_.update_ws_branch(std::move(inn), std::move(kpp), std::move(address_full));
  }
  Task<std::string> delete_ws_branch(std::string inn, std::string kpp) {
    return repository_.delete_ws_branch(std::move(inn), std::move(kpp));
  }
  Task<PaginatedWsBankAccounts> list_ws_bank_accounts(std::string inn, PageQuery query = {}) {
    return repository_.list_ws_bank_accounts(std::move(inn), std::move(query));
  }
  Task<std::string> create_ws_bank_account(WsBankAccountInput account) {
    return repository_.create_ws_bank_account(std::move(account));
  }
  Task<std::string> update_ws_bank_account(WsBankAccountInput account) {
    // Creation and update share one input type, so only the method called tells them apart.
    return repository_.update_ws_bank_account(std::move(account));
  }
  Task<std::string> delete_ws_bank_account(std::string inn, std::string settlement_account) {
    return repository_.delete_ws_bank_account(std::move(inn), std::move(settlement_account));
  }

  Task<std::vector<std::string>> get_ws_phones(std::string inn) {
    return repository_.get_ws_phones(std::move(inn));
  }
  Task<std::string> create_ws_phone(std::string inn, std::string phone) {
    return repository_.create_ws_phone(std::move(inn), std::move(phone));
  }
  Task<std::string> update_ws_phone(std::string inn, std::string old_phone, std::string new_phone) {
    // Old value first, then new; both are strings, so reversed arguments compile.
    return repository_.update_ws_phone(std::move(inn), std::move(old_phone), std::move(new_phone));
  }
  Task<std::string> delete_ws_phone(std::string inn, std::string phone) {
    return repository_.delete_ws_phone(std::move(inn), std::move(phone));
  }
  Task<std::vector<std::string>> get_ws_emails(std::string inn) {
    return repository_.get_ws_emails(std::move(inn));
  }
  Task<std::string> create_ws_email(std::string inn, std::string email) {
    return repository_.create_ws_email(std::move(inn), std::move(email));
  }
  Task<std::string> update_ws_email(std::string inn, std::string old_email, std::string new_email) {
    // Same order as for phones: organisation, old value, new value.
    return repository_.update_ws_email(std::move(inn), std::move(old_email), std::move(new_email));
  }
  Task<std::string> delete_ws_email(std::string inn, std::string email) {
    return repository_.delete_ws_email(std::move(inn), std::move(email));
  }

 private:
  // Must outlive this object.
  WsOrgsRepository& repository_;
};

}  // namespace app
