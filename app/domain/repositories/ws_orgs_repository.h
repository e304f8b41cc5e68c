// The organisations of the current workspace.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/paging.h"
#include "app/domain/entities/ws_org.h"

namespace app {

// Mirrors the catalogue interface for the workspace's own organisations, again keyed by INN with
// branches, accounts, phones and e-mails beneath. An organisation enters through copy_global_org,
// since no call here creates one from supplied fields. Edits to the sub-lists go through their own
// calls, each naming its entry by value rather than by a separate id.
class WsOrgsRepository {
 public:
  virtual ~WsOrgsRepository() = default;

  virtual Task<PaginatedWsOrgs> list_ws_orgs(int page, int limit, std::optional<std::string> search) = 0;
  virtual Task<WsOrg> get_ws_org(std::string inn) = 0;
  // The new workspace copy of the catalogue organisation with this INN.
  virtual Task<WsOrg> copy_global_org(std::string inn) = 0;
  // The changes answer the server's message text.
  virtual Task<std::string> update_ws_org(WsOrgUpdate update) = 0;
  virtual Task<std::string> delete_ws_org(std::string inn) = 0;
  virtual Task<DeleteWsOrgBatchResult> delete_ws_org_batch(std::vector<std::string> inns) = 0;

  virtual Task<PaginatedWsBranches> list_ws_branches(std::string inn, PageQuery query) = 0;
  // Creation and update share one parameter list. With a single KPP there is no way to express old
  // and new, so changing a KPP means deleting the branch and creating another.
  virtual Task<std::string> create_ws_branch(std::string inn, std::string kpp, std::string address_full) = 0;
  virtual Task<std::string> update_ws_branch(std::string inn, std::string kpp, std::string address_full) = 0;
  virtual Task<std::string> delete_ws_branch(std::string inn, std::string kpp) = 0;
  virtual Task<PaginatedWsBankAccounts> list_ws_bank_accounts(std::string inn, PageQuery query) = 0;
  // No separate INN parameter, unlike create_bank_account in the catalogue: whatever identifies
  // the organisation must travel inside the input.
  virtual Task<std::string> create_ws_bank_account(WsBankAccountInput account) = 0;
  virtual Task<std::string> update_ws_bank_account(WsBankAccountInput account) = 0;
  virtual Task<std::string> delete_ws_bank_account(std::string inn, std::string settlement_account) = 0;

  virtual Task<std::vector<std::string>> get_ws_phones(std::string inn) = 0;
  virtual Task<std::string> create_ws_phone(std::string inn, std::string phone) = 0;
  // The old number selects the entry, so pass it as get_ws_phones returned it.
  virtual Task<std::string> update_ws_phone(std::string inn, std::string old_phone,
                                            std::string new_phone) = 0;
  virtual Task<std::string> delete_ws_phone(std::string inn, std::string phone) = 0;
  virtual Task<std::vector<std::string>> get_ws_emails(std::string inn) = 0;
  virtual Task<std::string> create_ws_email(std::string inn, std::string email) = 0;
  virtual Task<std::string> update_ws_email(std::string inn, std::string old_email,
                                            std::string new_email) = 0;
  virtual Task<std::string> delete_ws_email(std::string inn, std::string email) = 0;
};

}  // namespace app
