// OrgsRepositoryImpl: the service-wide organisations over
// "authorizedClient", with the account-token check before every call.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/orgs_repository.h"

namespace app {

// No method stores anything in the object, so one instance can serve calls that overlap. What
// differs between calls travels in the parameters.
class OrgsRepositoryImpl final : public OrgsRepository {
 public:
  OrgsRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  // Parameters are taken by value here and below, so a coroutine keeps its own copy across a
  // suspension and the caller's strings may go away meanwhile.
  Task<Org> get_org(std::string inn) override;
  Task<std::vector<std::string>> list_inns() override;
  Task<PaginatedOrgs> list_orgs(int page, int limit, std::optional<std::string> search) override;
  Task<SearchOrgsResult> search_orgs(std::string query, std::vector<std::string> status) override;
  // The string that the create, update and delete methods give back is the client's answer,
  // neither parsed nor checked here.
  Task<std::string> create_org(Org org) override;
  Task<std::string> update_org(Org org) override;
  Task<std::string> delete_org(std::string inn) override;
  Task<DeleteOrgBatchResult> delete_org_batch(std::vector<std::string> inns) override;
  Task<PaginatedBranches> list_branches(std::string inn, PageQuery query) override;
  // The branch comes first and the inn second, as in the bank account calls; delete_branch takes
  // the inn first.
  Task<std::string> create_branch(OrgBranch branch, std::string inn) override;
  Task<std::string> update_branch(OrgBranch branch, std::string inn) override;
  Task<std::string> delete_branch(std::string inn, std::string kpp) override;
  Task<PaginatedBankAccounts> list_bank_accounts(std::string inn, PageQuery query) override;
  Task<std::string> create_bank_account(OrgBankAccount account, std::string inn) override;
  Task<std::string> update_bank_account(OrgBankAccount account, std::string inn) override;
  Task<std::string> delete_bank_account(std::string inn, std::string settlement_account) override;
  Task<std::vector<std::string>> get_phones(std::string inn) override;
  Task<std::string> create_phone(std::string inn, std::string phone) override;
  Task<std::string> update_phone(std::string inn, std::string old_phone, std::string new_phone) override;
  Task<std::string> delete_phone(std::string inn, std::string phone) override;
  Task<std::vector<std::string>> get_emails(std::string inn) override;
  Task<std::string> create_email(std::string inn, std::string email) override;
  Task<std::string> update_email(std::string inn, std::string old_email, std::string new_email) override;
  Task<std::string> delete_email(std::string inn, std::string email) override;
  Task<std::string> fetch_create(std::string inn) override;
  Task<std::string> fetch_update(std::string inn) override;
  Task<FetchUpdateBatchResult> fetch_update_batch(std::vector<std::string> inns) override;

 private:
  // Held by reference, not owned. Both must stay alive as long as the repository and its
  // unfinished tasks, and being references they can't be rebound to another client or manager
  // later.
  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
