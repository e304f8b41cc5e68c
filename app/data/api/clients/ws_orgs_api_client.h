// WsOrgsService: the organisations of the workspace named by the token,
// copied from the catalogue by INN, with their branches, bank accounts,
// phones and e-mails. Sort fields are always sent empty. A reply that is
// the server's message answers its text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/ws_org_model.h"
#include "app/domain/entities/ws_org.h"

namespace app {

class WsOrgsApiClient {
 public:
  virtual ~WsOrgsApiClient() = default;

  // The search is sent as "" when absent.
  virtual Task<ListWsOrgsResponseDto> list_ws_orgs(std::string token, int page, int limit,
                                                   std::optional<std::string> search) = 0;
  virtual Task<WsOrgModel> get_ws_org(std::string token, std::string inn) = 0;
  // The new workspace copy of the catalogue organisation with this INN.
  virtual Task<WsOrgModel> copy_global_org(std::string token, std::string inn) = 0;
  // Absent texts are sent as ""; the alias and notes always "" and the own
  // flag false.
  virtual Task<std::string> update_ws_org(std::string token, WsOrgUpdate update) = 0;
  virtual Task<std::string> delete_ws_org(std::string token, std::string inn) = 0;
  // The count and errors as the server sends them.
  virtual Task<DeleteWsOrgBatchResultDto> delete_ws_org_batch(std::string token,
                                                              std::vector<std::string> inns) = 0;

  // Page 1 and 20 rows when not given.
  virtual Task<ListWsBranchesResponseDto> list_ws_branches(std::string token, std::string inn,
                                                           std::optional<int> page, std::optional<int> limit,
                                                           std::optional<std::string> search) = 0;
  virtual Task<std::string> create_ws_branch(std::string token, std::string inn, std::string kpp,
                                             std::string address_full) = 0;
  virtual Task<std::string> update_ws_branch(std::string token, std::string inn, std::string kpp,
                                             std::string address_full) = 0;
  virtual Task<std::string> delete_ws_branch(std::string token, std::string inn, std::string kpp) = 0;
  virtual Task<ListWsBankAccountsResponseDto> list_ws_bank_accounts(std::string token, std::string inn,
                                                                    std::optional<int> page,
                                                                    std::optional<int> limit,
                                                                    std::optional<std::string> search) = 0;
  virtual Task<std::string> create_ws_bank_account(std::string token, WsBankAccountInput account) = 0;
  virtual Task<std::string> update_ws_bank_account(std::string token, WsBankAccountInput account) = 0;
  virtual Task<std::string> delete_ws_bank_account(std::string token, std::string inn,
                                                   std::string settlement_account) = 0;

  virtual Task<std::vector<std::string>> get_ws_phones(std::string token, std::string inn) = 0;
  virtual Task<std::string> create_ws_phone(std::string token, std::string inn, std::string phone) = 0;
  virtual Task<std::string> update_ws_phone(std::string token, std::string inn, std::string old_phone,
                                            std::string new_phone) = 0;
  virtual Task<std::string> delete_ws_phone(std::string token, std::string inn, std::string phone) = 0;
  virtual Task<std::vector<std::string>> get_ws_emails(std::string token, std::string inn) = 0;
  virtual Task<std::string> create_ws_email(std::string token, std::string inn, std::string email) = 0;
  virtual Task<std::string> update_ws_email(std::string token, std::string inn, std::string old_email,
                                            std::string new_email) = 0;
  virtual Task<std::string> delete_ws_email(std::string token, std::string inn, std::string email) = 0;
};

}  // namespace app
