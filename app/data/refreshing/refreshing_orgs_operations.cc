// The catalogue organisation operations of RefreshingApiClient: one line
// each, the wrapper the operation runs in around the inner client's
// operation. All run with the account token and the legal gate.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Hands each catalogue organisation request to auth_call as a pointer to a member of OrgsApiClient
// plus the arguments for it. The leading string is unnamed in every signature, so what a caller
// passes there has no effect on the request. Owned arguments are moved on, because these are plain
// functions whose parameters are gone once the task is returned. No argument is checked and no
// result is changed here, so empty values and failures pass through as the wrapper and the inner
// client treat them.
Task<OrgModel> RefreshingApiClient::get_org(std::string, std::string inn) {
  return auth_call(&OrgsApiClient::get_org, std::move(inn));
}

Task<std::vector<std::string>> RefreshingApiClient::list_inns(std::string) {
  return auth_call(&OrgsApiClient::list_inns);
}

Task<OrgsListPaginatedDto> RefreshingApiClient::list_orgs(std::string, int page, int limit,
                                                          std::optional<std::string> search) {
  // Page goes before limit here, while the unit and product lists take limit first. Both are ints,
  // so a swap compiles: page 2 with limit 50 has to arrive as 2, 50.
  return auth_call(&OrgsApiClient::list_orgs, page, limit, std::move(search));
}

Task<SearchOrgsResultDto> RefreshingApiClient::search_orgs(std::string, std::string query,
                                                           std::vector<std::string> status) {
  // The status list is passed on even when it is empty; no default filter is put in its place
  // here.
  return auth_call(&OrgsApiClient::search_orgs, std::move(query), std::move(status));
}

Task<std::string> RefreshingApiClient::create_org(std::string, OrgModel org) {
  return auth_call(&OrgsApiClient::create_org, std::move(org));
}

// Takes no separate inn, unlike the branch and account updates below: the model alone has to tell
// which organisation is meant.
Task<std::string> RefreshingApiClient::update_org(std::string, OrgModel org) {
  return auth_call(&OrgsApiClient::update_org, std::move(org));
}

Task<std::string> RefreshingApiClient::delete_org(std::string, std::string inn) {
  return auth_call(&OrgsApiClient::delete_org, std::move(inn));
}

Task<DeleteOrgBatchResultDto> RefreshingApiClient::delete_org_batch(std::string,
                                                                    std::vector<std::string> inns) {
  // The whole list goes out as one call, with no splitting, sorting or removal of duplicates, and
  // the outcome comes back in one result object.
  return auth_call(&OrgsApiClient::delete_org_batch, std::move(inns));
}

Task<BranchesListPaginatedDto> RefreshingApiClient::list_branches(std::string, std::string inn,
                                                                  std::optional<int> page,
                                                                  std::optional<int> limit,
                                                                  std::optional<std::string> search) {
  // An absent page or limit stays an empty optional, so no default is chosen at this level. Moving
  // an optional int merely copies it; the move matters for the two strings.
  return auth_call(&OrgsApiClient::list_branches, std::move(inn), std::move(page), std::move(limit),
                   std::move(search));
}

Task<std::string> RefreshingApiClient::create_branch(std::string, std::string inn, OrgBranchModel branch) {
  return auth_call(&OrgsApiClient::create_branch, std::move(inn), std::move(branch));
}

// The inn names the owning organisation and the model carries the branch itself, in the same shape
// as create_branch. The two differ in the inner operation alone, so the member pointer is what
// keeps an update from becoming a create.
Task<std::string> RefreshingApiClient::update_branch(std::string, std::string inn, OrgBranchModel branch) {
  return auth_call(&OrgsApiClient::update_branch, std::move(inn), std::move(branch));
}

Task<std::string> RefreshingApiClient::delete_branch(std::string, std::string inn, std::string kpp) {
  // Organisation first, then the branch within it. Both keys are strings, so their order is not
  // checked by the compiler.
  return auth_call(&OrgsApiClient::delete_branch, std::move(inn), std::move(kpp));
}

Task<BankAccountsListPaginatedDto> RefreshingApiClient::list_bank_accounts(
    std::string, std::string inn, std::optional<int> page, std::optional<int> limit,
    std::optional<std::string> search) {
  // Same argument order as list_branches: owner, page, limit, search. Page and limit share one
  // type, so changing their places would still compile.
  return auth_call(&OrgsApiClient::list_bank_accounts, std::move(inn), std::move(page), std::move(limit),
                   std::move(search));
}

Task<std::string> RefreshingApiClient::create_bank_account(std::string, std::string inn,
                                                           OrgBankAccountModel account) {
  return auth_call(&OrgsApiClient::create_bank_account, std::move(inn), std::move(account));
}

Task<std::string> RefreshingApiClient::update_bank_account(std::string, std::string inn,
                                                           OrgBankAccountModel account) {
  // The account to change is described by the model; there is no separate argument for an old
  // settlement account.
  return auth_call(&OrgsApiClient::update_bank_account, std::move(inn), std::move(account));
}

Task<std::string> RefreshingApiClient::delete_bank_account(std::string, std::string inn,
                                                           std::string settlement_account) {
  // The account is addressed by a pair of strings, the inn and then the settlement account, not by
  // a single id.
  return auth_call(&OrgsApiClient::delete_bank_account, std::move(inn), std::move(settlement_account));
}

Task<std::vector<std::string>> RefreshingApiClient::get_phones(std::string, std::string inn) {
  return auth_call(&OrgsApiClient::get_phones, std::move(inn));
}

Task<std::string> RefreshingApiClient::create_phone(std::string, std::string inn, std::string phone) {
  return auth_call(&OrgsApiClient::create_phone, std::move(inn), std::move(phone));
}

Task<std::string> RefreshingApiClient::update_phone(std::string, std::string inn, std::string old_phone,
                                                    std::string new_phone) {
  // A phone has no id in this interface, so the old value picks the entry and the new one replaces
  // it. With the order reversed the call would compile and look for the new number instead.
  return auth_call(&OrgsApiClient::update_phone, std::move(inn), std::move(old_phone), std::move(new_phone));
}

Task<std::string> RefreshingApiClient::delete_phone(std::string, std::string inn, std::string phone) {
  return auth_call(&OrgsApiClient::delete_phone, std::move(inn), std::move(phone));
}

Task<std::vector<std::string>> RefreshingApiClient::get_emails(std::string, std::string inn) {
  return auth_call(&OrgsApiClient::get_emails, std::move(inn));
}

Task<std::string> RefreshingApiClient::create_email(std::string, std::string inn, std::string email) {
  return auth_call(&OrgsApiClient::create_email, std::move(inn), std::move(email));
}

Task<std::string> RefreshingApiClient::update_email(std::string, std::string inn, std::string old_email,
                                                    std::string new_email) {
  // Follows update_phone: the old address is the key and has to come before the new one.
  return auth_call(&OrgsApiClient::update_email, std::move(inn), std::move(old_email), std::move(new_email));
}

Task<std::string> RefreshingApiClient::delete_email(std::string, std::string inn, std::string email) {
  return auth_call(&OrgsApiClient::delete_email, std::move(inn), std::move(email));
}

// Needs the inn alone, where create_org is given a full model by the caller.
Task<std::string> RefreshingApiClient::fetch_create(std::string, std::string inn) {
  return auth_call(&OrgsApiClient::fetch_create, std::move(inn));
}

Task<std::string> RefreshingApiClient::fetch_update(std::string, std::string inn) {
  return auth_call(&OrgsApiClient::fetch_update, std::move(inn));
}

Task<FetchUpdateBatchResultDto> RefreshingApiClient::fetch_update_batch(std::string,
                                                                        std::vector<std::string> inns) {
  // Carries a list of inns in one request and returns a batch result, while fetch_update takes one
  // inn and returns a string.
  return auth_call(&OrgsApiClient::fetch_update_batch, std::move(inns));
}

}  // namespace app
