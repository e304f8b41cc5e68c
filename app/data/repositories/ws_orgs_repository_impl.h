// WsOrgsRepositoryImpl: the workspace's organisations over
// "authorizedClient", with the account-token check before every call (the
// refreshing client sends the workspace token while one is held).
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/ws_orgs_repository.h"

namespace app {

// Offers asynchronous reads and edits of organisations and of the branches, bank accounts, phones
// and emails kept under them, with a Task as the result of each operation. Where the arguments are
// plain strings, records are addressed by their own values instead of a separate id: an inn picks
// the organisation, and a kpp, settlement account, phone or email picks the entry below it. The
// object holds only two references, so concurrent calls share nothing of its own beyond the API
// client and the token manager.
class WsOrgsRepositoryImpl final : public WsOrgsRepository {
 public:
  WsOrgsRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  Task<PaginatedWsOrgs> list_ws_orgs(int page, int limit, std::optional<std::string> search) override;
  Task<WsOrg> get_ws_org(std::string inn) override;
  Task<WsOrg> copy_global_org(std::string inn) override;
  Task<std::string> update_ws_org(WsOrgUpdate update) override;
  Task<std::string> delete_ws_org(std::string inn) override;
  Task<DeleteWsOrgBatchResult> delete_ws_org_batch(std::vector<std::string> inns) override;
  Task<PaginatedWsBranches> list_ws_branches(std::string inn, PageQuery query) override;
  Task<std::string> create_ws_branch(std::string inn, std::string kpp, std::string address_full) override;
  Task<std::string> update_ws_branch(std::string inn, std::string kpp, std::string address_full) override;
  Task<std::string> delete_ws_branch(std::string inn, std::string kpp) override;
  Task<PaginatedWsBankAccounts> list_ws_bank_accounts(std::string inn, PageQuery query) override;
  Task<std::string> create_ws_bank_account(WsBankAccountInput account) override;
  Task<std::string> update_ws_bank_account(WsBankAccountInput account) override;
  Task<std::string> delete_ws_bank_account(std::string inn, std::string settlement_account) override;
  Task<std::vector<std::string>> get_ws_phones(std::string inn) override;
  Task<std::string> create_ws_phone(std::string inn, std::string phone) override;
  // No phone id exists in this interface, so the old number has to travel with the new one. All
  // three arguments are strings, and a swapped pair still compiles.
  Task<std::string> update_ws_phone(std::string inn, std::string old_phone, std::string new_phone) override;
  Task<std::string> delete_ws_phone(std::string inn, std::string phone) override;
  Task<std::vector<std::string>> get_ws_emails(std::string inn) override;
  Task<std::string> create_ws_email(std::string inn, std::string email) override;
  Task<std::string> update_ws_email(std::string inn, std::string old_email, std::string new_email) override;
  Task<std::string> delete_ws_email(std::string inn, std::string email) override;

 private:
  // Neither object is owned; both must outlive the repository.
  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
