/*
 * Carries the calls on a workspace's organisations and on their branches, bank accounts, phones
 * and emails. A method hands tokens_, api_ and a WsOrgsApiClient member pointer to checked_call.
 * Where the reply is a DTO or a model, the method is a coroutine that awaits it and maps it with
 * to_domain; where it is a string or a list of strings, the task is returned as it is. The inn
 * names the organisation in these calls, and nested records add their own value to it, such as a
 * kpp or a phone number.
 */
#include "app/data/repositories/ws_orgs_repository_impl.h"

#include "app/data/mappers/org_mappers.h"
#include "app/data/repositories/checked_call.h"

namespace app {

// The page comes before the limit, the reverse of list_units in the units repository: page 3 with
// 20 rows is (3, 20) here and (20, 3) there. Both are int, so a mix-up compiles.
Task<PaginatedWsOrgs> WsOrgsRepositoryImpl::list_ws_orgs(int page, int limit,
                                                         std::optional<std::string> search) {
  auto call = checked_call(tokens_, api_, &WsOrgsApiClient::list_ws_orgs, page, limit, std::move(search));
  const ListWsOrgsResponseDto list = co_await std::move(call);
  co_return to_domain(list);
}

Task<WsOrg> WsOrgsRepositoryImpl::get_ws_org(std::string inn) {
  auto call = checked_call(tokens_, api_, &WsOrgsApiClient::get_ws_org, std::move(inn));
  const WsOrgModel org = co_await std::move(call);
  co_return to_domain(org);
}

// Sends only the inn and maps the organisation from the answer itself, so no get_ws_org is needed
// afterwards.
Task<WsOrg> WsOrgsRepositoryImpl::copy_global_org(std::string inn) {
  auto call = checked_call(tokens_, api_, &WsOrgsApiClient::copy_global_org, std::move(inn));
  const WsOrgModel org = co_await std::move(call);
  co_return to_domain(org);
}

// The update is moved on whole, with no mapping to an API model, so WsOrgUpdate is also the type
// the API client takes.
Task<std::string> WsOrgsRepositoryImpl::update_ws_org(WsOrgUpdate update) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::update_ws_org, std::move(update));
}

Task<std::string> WsOrgsRepositoryImpl::delete_ws_org(std::string inn) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::delete_ws_org, std::move(inn));
}

// Unlike delete_ws_org, which passes on a string, the batch reply is a DTO and has to be awaited
// and mapped.
Task<DeleteWsOrgBatchResult> WsOrgsRepositoryImpl::delete_ws_org_batch(std::vector<std::string> inns) {
  auto call = checked_call(tokens_, api_, &WsOrgsApiClient::delete_ws_org_batch, std::move(inns));
  const DeleteWsOrgBatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

Task<PaginatedWsBranches> WsOrgsRepositoryImpl::list_ws_branches(std::string inn, PageQuery query) {
  // The query is taken apart here: page and limit are copied, and only the search string is moved
  // out of it.
  auto call = checked_call(tokens_, api_, &WsOrgsApiClient::list_ws_branches, std::move(inn), query.page,
                           query.limit, std::move(query.search));
  const ListWsBranchesResponseDto list = co_await std::move(call);
  co_return to_domain(list);
}

Task<std::string> WsOrgsRepositoryImpl::create_ws_branch(std::string inn, std::string kpp,
                                                         std::string address_full) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::create_ws_branch, std::move(inn), std::move(kpp),
                      std::move(address_full));
}

// Takes a single kpp, the one that picks the branch, so a new kpp cannot be passed here;
// address_full is the value to change. The arguments are the same as for create_ws_branch, and
// only the member pointer tells the two apart.
Task<std::string> WsOrgsRepositoryImpl::update_ws_branch(std::string inn, std::string kpp,
                                                         std::string address_full) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::update_ws_branch, std::move(inn), std::move(kpp),
                      std::move(address_full));
}

Task<std::string> WsOrgsRepositoryImpl::delete_ws_branch(std::string inn, std::string kpp) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::delete_ws_branch, std::move(inn), std::move(kpp));
}

// Unpacks the PageQuery in the same order as list_ws_branches: inn, page, limit, search.
Task<PaginatedWsBankAccounts> WsOrgsRepositoryImpl::list_ws_bank_accounts(std::string inn, PageQuery query) {
  auto call = checked_call(tokens_, api_, &WsOrgsApiClient::list_ws_bank_accounts, std::move(inn), query.page,
                           query.limit, std::move(query.search));
  const ListWsBankAccountsResponseDto list = co_await std::move(call);
  co_return to_domain(list);
}

Task<std::string> WsOrgsRepositoryImpl::create_ws_bank_account(WsBankAccountInput account) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::create_ws_bank_account, std::move(account));
}

// Takes the same input type as create_ws_bank_account, so a caller that picks the wrong one of the
// two gets no compile error.
Task<std::string> WsOrgsRepositoryImpl::update_ws_bank_account(WsBankAccountInput account) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::update_ws_bank_account, std::move(account));
}

// The account is picked by two strings, the inn first and the settlement account second; no other
// id is sent.
Task<std::string> WsOrgsRepositoryImpl::delete_ws_bank_account(std::string inn,
                                                               std::string settlement_account) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::delete_ws_bank_account, std::move(inn),
                      std::move(settlement_account));
}

// Returns the whole list in one task, with no paging and no mapping, since the phones are plain
// strings.
Task<std::vector<std::string>> WsOrgsRepositoryImpl::get_ws_phones(std::string inn) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::get_ws_phones, std::move(inn));
}

Task<std::string> WsOrgsRepositoryImpl::create_ws_phone(std::string inn, std::string phone) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::create_ws_phone, std::move(inn), std::move(phone));
}

// A phone has no id of its own in these calls, so the old number picks the entry and the new one
// replaces it. Keep the order old, then new: all three arguments are strings, and a swap would
// compile.
Task<std::string> WsOrgsRepositoryImpl::update_ws_phone(std::string inn, std::string old_phone,
                                                        std::string new_phone) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::update_ws_phone, std::move(inn), std::move(old_phone),
                      std::move(new_phone));
}

Task<std::string> WsOrgsRepositoryImpl::delete_ws_phone(std::string inn, std::string phone) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::delete_ws_phone, std::move(inn), std::move(phone));
}

Task<std::vector<std::string>> WsOrgsRepositoryImpl::get_ws_emails(std::string inn) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::get_ws_emails, std::move(inn));
}

Task<std::string> WsOrgsRepositoryImpl::create_ws_email(std::string inn, std::string email) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::create_ws_email, std::move(inn), std::move(email));
}

// Works like update_ws_phone: the old address picks the entry, and it must come before the new
// one.
Task<std::string> WsOrgsRepositoryImpl::update_ws_email(std::string inn, std::string old_email,
                                                        std::string new_email) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::update_ws_email, std::move(inn), std::move(old_email),
                      std::move(new_email));
}

// The email itself is the key within the inn, so it is passed on as given, without trimming or a
// change of case here.
Task<std::string> WsOrgsRepositoryImpl::delete_ws_email(std::string inn, std::string email) {
  return checked_call(tokens_, api_, &WsOrgsApiClient::delete_ws_email, std::move(inn), std::move(email));
}

}  // namespace app
