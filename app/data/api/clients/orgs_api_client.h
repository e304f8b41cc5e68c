// OrgsService: the service-wide organisations, their branches, bank
// accounts, phones and e-mails, and the server's refresh of a record from
// the outside company register. Every operation takes the account token.
// A reply that is the server's message answers its text. Optional texts
// are sent as "" when absent; sort fields are always sent empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/org_model.h"

namespace app {

class OrgsApiClient {
 public:
  virtual ~OrgsApiClient() = default;

  virtual Task<OrgModel> get_org(std::string token, std::string inn) = 0;
  // Every INN of the catalogue.
  virtual Task<std::vector<std::string>> list_inns(std::string token) = 0;
  virtual Task<OrgsListPaginatedDto> list_orgs(std::string token, int page, int limit,
                                               std::optional<std::string> search) = 0;
  // The catalogue and the outside register: page 1, 20 matches, no type.
  virtual Task<SearchOrgsResultDto> search_orgs(std::string token, std::string query,
                                                std::vector<std::string> status) = 0;
  // The requisites of the record (not its branches, bank accounts, source
  // or times); a date only when the record has it.
  virtual Task<std::string> create_org(std::string token, OrgModel org) = 0;
  virtual Task<std::string> update_org(std::string token, OrgModel org) = 0;
  virtual Task<std::string> delete_org(std::string token, std::string inn) = 0;
  // The count and errors as the server sends them; a count of 0 with errors
  // is a result, not a failure.
  virtual Task<DeleteOrgBatchResultDto> delete_org_batch(std::string token,
                                                         std::vector<std::string> inns) = 0;

  // Page 1 and 20 rows when not given.
  virtual Task<BranchesListPaginatedDto> list_branches(std::string token, std::string inn,
                                                       std::optional<int> page, std::optional<int> limit,
                                                       std::optional<std::string> search) = 0;
  // The branch's KPP and address only.
  virtual Task<std::string> create_branch(std::string token, std::string inn, OrgBranchModel branch) = 0;
  virtual Task<std::string> update_branch(std::string token, std::string inn, OrgBranchModel branch) = 0;
  virtual Task<std::string> delete_branch(std::string token, std::string inn, std::string kpp) = 0;
  virtual Task<BankAccountsListPaginatedDto> list_bank_accounts(std::string token, std::string inn,
                                                                std::optional<int> page,
                                                                std::optional<int> limit,
                                                                std::optional<std::string> search) = 0;
  // The account's five texts only.
  virtual Task<std::string> create_bank_account(std::string token, std::string inn,
                                                OrgBankAccountModel account) = 0;
  virtual Task<std::string> update_bank_account(std::string token, std::string inn,
                                                OrgBankAccountModel account) = 0;
  virtual Task<std::string> delete_bank_account(std::string token, std::string inn,
                                                std::string settlement_account) = 0;

  virtual Task<std::vector<std::string>> get_phones(std::string token, std::string inn) = 0;
  virtual Task<std::string> create_phone(std::string token, std::string inn, std::string phone) = 0;
  virtual Task<std::string> update_phone(std::string token, std::string inn, std::string old_phone,
                                         std::string new_phone) = 0;
  virtual Task<std::string> delete_phone(std::string token, std::string inn, std::string phone) = 0;
  virtual Task<std::vector<std::string>> get_emails(std::string token, std::string inn) = 0;
  virtual Task<std::string> create_email(std::string token, std::string inn, std::string email) = 0;
  virtual Task<std::string> update_email(std::string token, std::string inn, std::string old_email,
                                         std::string new_email) = 0;
  virtual Task<std::string> delete_email(std::string token, std::string inn, std::string email) = 0;

  // The server looks the INN up in the outside register and stores or
  // refreshes the record.
  virtual Task<std::string> fetch_create(std::string token, std::string inn) = 0;
  virtual Task<std::string> fetch_update(std::string token, std::string inn) = 0;
  virtual Task<FetchUpdateBatchResultDto> fetch_update_batch(std::string token,
                                                             std::vector<std::string> inns) = 0;
};

}  // namespace app
