// The service-wide catalogue of organisations.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/org.h"
#include "app/domain/entities/paging.h"

namespace app {

// Abstract access to organisations keyed by INN, with their branches, bank accounts, phones and
// e-mails kept as separate sub-lists. The INN selects the organisation; a KPP, settlement account,
// phone or e-mail then selects the entry within it. Changes mostly answer text rather than the
// changed record, so a caller that needs fresh data reads it again through the matching get or
// list call.
class OrgsRepository {
 public:
  virtual ~OrgsRepository() = default;

  virtual Task<Org> get_org(std::string inn) = 0;
  virtual Task<std::vector<std::string>> list_inns() = 0;
  // Page precedes limit, and both are plain int, so a swap compiles unnoticed.
  virtual Task<PaginatedOrgs> list_orgs(int page, int limit, std::optional<std::string> search) = 0;
  // At most the first 20 matches.
  virtual Task<SearchOrgsResult> search_orgs(std::string query, std::vector<std::string> status) = 0;
  // The requisites, phones and e-mails; never the branches or bank
  // accounts. The results of these and the other changes are the server's
  // message texts.
  virtual Task<std::string> create_org(Org org) = 0;
  virtual Task<std::string> update_org(Org org) = 0;
  virtual Task<std::string> delete_org(std::string inn) = 0;
  virtual Task<DeleteOrgBatchResult> delete_org_batch(std::vector<std::string> inns) = 0;

  virtual Task<PaginatedBranches> list_branches(std::string inn, PageQuery query) = 0;
  // The branch comes before the INN here and in update_branch, while delete_branch takes the INN
  // first.
  virtual Task<std::string> create_branch(OrgBranch branch, std::string inn) = 0;
  virtual Task<std::string> update_branch(OrgBranch branch, std::string inn) = 0;
  virtual Task<std::string> delete_branch(std::string inn, std::string kpp) = 0;
  virtual Task<PaginatedBankAccounts> list_bank_accounts(std::string inn, PageQuery query) = 0;
  virtual Task<std::string> create_bank_account(OrgBankAccount account, std::string inn) = 0;
  virtual Task<std::string> update_bank_account(OrgBankAccount account, std::string inn) = 0;
  virtual Task<std::string> delete_bank_account(std::string inn, std::string settlement_account) = 0;

  virtual Task<std::vector<std::string>> get_phones(std::string inn) = 0;
  virtual Task<std::string> create_phone(std::string inn, std::string phone) = 0;
  // There is no phone id: the old text identifies the entry to replace. The three strings share a
  // type, so their order matters.
  virtual Task<std::string> update_phone(std::string inn, std::string old_phone, std::string new_phone) = 0;
  virtual Task<std::string> delete_phone(std::string inn, std::string phone) = 0;
  virtual Task<std::vector<std::string>> get_emails(std::string inn) = 0;
  virtual Task<std::string> create_email(std::string inn, std::string email) = 0;
  virtual Task<std::string> update_email(std::string inn, std::string old_email, std::string new_email) = 0;
  virtual Task<std::string> delete_email(std::string inn, std::string email) = 0;

  // Needs just the INN, where create_org takes a whole Org. The answer is text, so read the record
  // with get_org.
  virtual Task<std::string> fetch_create(std::string inn) = 0;
  virtual Task<std::string> fetch_update(std::string inn) = 0;
  virtual Task<FetchUpdateBatchResult> fetch_update_batch(std::vector<std::string> inns) = 0;
};

}  // namespace app
