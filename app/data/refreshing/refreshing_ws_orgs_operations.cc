// The workspace organisation operations of RefreshingApiClient: one line
// each, the wrapper the operation runs in around the inner client's
// operation. All run with the active token: the workspace token while a
// workspace is entered, else the account token.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Routes the organisation data of a workspace to WsOrgsApiClient through active_call. No signature
// names a workspace, so the token picked by the wrapper is the one thing here that ties a request
// to it. The leading unnamed string is ignored, which means a caller has to enter the right
// workspace first rather than pass its token. Arguments are moved on in the order the inner
// operation expects, and the returned task is the wrapper's own. The catalogue versions of these
// operations run with the account token instead.
Task<ListWsOrgsResponseDto> RefreshingApiClient::list_ws_orgs(std::string, int page, int limit,
                                                              std::optional<std::string> search) {
  return active_call(&WsOrgsApiClient::list_ws_orgs, page, limit, std::move(search));
}

Task<WsOrgModel> RefreshingApiClient::get_ws_org(std::string, std::string inn) {
  return active_call(&WsOrgsApiClient::get_ws_org, std::move(inn));
}

// Needs just the inn, and yields the workspace organisation as a model, so the caller does not
// have to follow it with get_ws_org.
Task<WsOrgModel> RefreshingApiClient::copy_global_org(std::string, std::string inn) {
  return active_call(&WsOrgsApiClient::copy_global_org, std::move(inn));
}

// Takes a WsOrgUpdate rather than the WsOrgModel that get_ws_org returns, so a model that was read
// cannot be passed straight back.
Task<std::string> RefreshingApiClient::update_ws_org(std::string, WsOrgUpdate update) {
  return active_call(&WsOrgsApiClient::update_ws_org, std::move(update));
}

Task<std::string> RefreshingApiClient::delete_ws_org(std::string, std::string inn) {
  return active_call(&WsOrgsApiClient::delete_ws_org, std::move(inn));
}

Task<DeleteWsOrgBatchResultDto> RefreshingApiClient::delete_ws_org_batch(std::string,
                                                                         std::vector<std::string> inns) {
  // The list is sent as one call, unsplit and unsorted, and one result object answers for the
  // whole batch.
  return active_call(&WsOrgsApiClient::delete_ws_org_batch, std::move(inns));
}

Task<ListWsBranchesResponseDto> RefreshingApiClient::list_ws_branches(std::string, std::string inn,
                                                                      std::optional<int> page,
                                                                      std::optional<int> limit,
                                                                      std::optional<std::string> search) {
  // An empty page or limit is passed as empty, with no default set here. The two have the same
  // type, so their order, page and then limit, is not guarded by the compiler.
  return active_call(&WsOrgsApiClient::list_ws_branches, std::move(inn), std::move(page), std::move(limit),
                     std::move(search));
}

// The branch is given as two strings, where the catalogue create_branch takes a whole
// OrgBranchModel.
Task<std::string> RefreshingApiClient::create_ws_branch(std::string, std::string inn, std::string kpp,
                                                        std::string address_full) {
  return active_call(&WsOrgsApiClient::create_ws_branch, std::move(inn), std::move(kpp),
                     std::move(address_full));
}

Task<std::string> RefreshingApiClient::update_ws_branch(std::string, std::string inn, std::string kpp,
                                                        std::string address_full) {
  // Three strings in a row: organisation, branch, new address. The inn and kpp find the branch and
  // the address is the value to set, so this operation has no argument for changing the kpp
  // itself.
  return active_call(&WsOrgsApiClient::update_ws_branch, std::move(inn), std::move(kpp),
                     std::move(address_full));
}

Task<std::string> RefreshingApiClient::delete_ws_branch(std::string, std::string inn, std::string kpp) {
  // Uses the same pair of keys as update_ws_branch, without the address.
  return active_call(&WsOrgsApiClient::delete_ws_branch, std::move(inn), std::move(kpp));
}

Task<ListWsBankAccountsResponseDto> RefreshingApiClient::list_ws_bank_accounts(
    std::string, std::string inn, std::optional<int> page, std::optional<int> limit,
    std::optional<std::string> search) {
  // Same order as list_ws_branches: owner, page, limit, search.
  return active_call(&WsOrgsApiClient::list_ws_bank_accounts, std::move(inn), std::move(page),
                     std::move(limit), std::move(search));
}

// No separate inn is passed, unlike in the catalogue create_bank_account, so the owner has to be
// given inside the input object.
Task<std::string> RefreshingApiClient::create_ws_bank_account(std::string, WsBankAccountInput account) {
  return active_call(&WsOrgsApiClient::create_ws_bank_account, std::move(account));
}

// Takes the same input type as the create operation; the member pointer alone decides which of the
// two runs.
Task<std::string> RefreshingApiClient::update_ws_bank_account(std::string, WsBankAccountInput account) {
  return active_call(&WsOrgsApiClient::update_ws_bank_account, std::move(account));
}

Task<std::string> RefreshingApiClient::delete_ws_bank_account(std::string, std::string inn,
                                                              std::string settlement_account) {
  // Here the inn is a separate argument again and goes before the settlement account; the pair
  // addresses the account.
  return active_call(&WsOrgsApiClient::delete_ws_bank_account, std::move(inn), std::move(settlement_account));
}

// Returns the whole list of phones in one call, with no paging.
Task<std::vector<std::string>> RefreshingApiClient::get_ws_phones(std::string, std::string inn) {
  return active_call(&WsOrgsApiClient::get_ws_phones, std::move(inn));
}

Task<std::string> RefreshingApiClient::create_ws_phone(std::string, std::string inn, std::string phone) {
  return active_call(&WsOrgsApiClient::create_ws_phone, std::move(inn), std::move(phone));
}

Task<std::string> RefreshingApiClient::update_ws_phone(std::string, std::string inn, std::string old_phone,
                                                       std::string new_phone) {
  // The old phone serves as the key, since entries have no id here. For a change from A to B the
  // call has to pass A, then B.
  return active_call(&WsOrgsApiClient::update_ws_phone, std::move(inn), std::move(old_phone),
                     std::move(new_phone));
}

Task<std::string> RefreshingApiClient::delete_ws_phone(std::string, std::string inn, std::string phone) {
  return active_call(&WsOrgsApiClient::delete_ws_phone, std::move(inn), std::move(phone));
}

Task<std::vector<std::string>> RefreshingApiClient::get_ws_emails(std::string, std::string inn) {
  return active_call(&WsOrgsApiClient::get_ws_emails, std::move(inn));
}

// Takes the address as given; its format is not checked at this step.
Task<std::string> RefreshingApiClient::create_ws_email(std::string, std::string inn, std::string email) {
  return active_call(&WsOrgsApiClient::create_ws_email, std::move(inn), std::move(email));
}

Task<std::string> RefreshingApiClient::update_ws_email(std::string, std::string inn, std::string old_email,
                                                       std::string new_email) {
  // The old address comes before the new one, as with phones. All three arguments are strings, so
  // a wrong order would compile.
  return active_call(&WsOrgsApiClient::update_ws_email, std::move(inn), std::move(old_email),
                     std::move(new_email));
}

Task<std::string> RefreshingApiClient::delete_ws_email(std::string, std::string inn, std::string email) {
  // Removes by value: the address itself, together with the inn, names the entry.
  return active_call(&WsOrgsApiClient::delete_ws_email, std::move(inn), std::move(email));
}

}  // namespace app
