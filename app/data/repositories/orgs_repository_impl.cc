/*
 * Forwards organisation, branch, bank account, phone and email requests to OrgsApiClient methods
 * through checked_call, which is given the token manager, the client, a member pointer and then
 * the arguments. Where the client's answer already has the type the caller wants, a plain function
 * returns checked_call's task as it is. Where the answer is a model or Dto, the method is a
 * coroutine that awaits it and maps it with to_domain. Domain objects going out pass through
 * to_model first.
 */
#include "app/data/repositories/orgs_repository_impl.h"

#include "app/data/mappers/org_mappers.h"
#include "app/data/repositories/checked_call.h"

namespace app {

Task<Org> OrgsRepositoryImpl::get_org(std::string inn) {
  auto call = checked_call(tokens_, api_, &OrgsApiClient::get_org, std::move(inn));
  // to_domain needs the finished model, so the reply is awaited here; that makes this method a
  // coroutine, unlike list_inns below.
  const OrgModel org = co_await std::move(call);
  co_return to_domain(org);
}

Task<std::vector<std::string>> OrgsRepositoryImpl::list_inns() {
  // Not a coroutine: checked_call is entered during this call and its task goes straight to the
  // caller. Putting a co_await or co_return into the body would rule out this plain return.
  return checked_call(tokens_, api_, &OrgsApiClient::list_inns);
}

Task<PaginatedOrgs> OrgsRepositoryImpl::list_orgs(int page, int limit, std::optional<std::string> search) {
  // page goes before limit here, while ProductsRepositoryImpl::list_products passes limit first.
  // Both are int, so a swap would still compile: list_orgs(2, 50, search) has to hand over 2 and
  // then 50.
  auto call = checked_call(tokens_, api_, &OrgsApiClient::list_orgs, page, limit, std::move(search));
  const OrgsListPaginatedDto list = co_await std::move(call);
  co_return to_domain(list);
}

Task<SearchOrgsResult> OrgsRepositoryImpl::search_orgs(std::string query, std::vector<std::string> status) {
  auto call = checked_call(tokens_, api_, &OrgsApiClient::search_orgs, std::move(query), std::move(status));
  const SearchOrgsResultDto found = co_await std::move(call);
  co_return to_domain(found);
}

Task<std::string> OrgsRepositoryImpl::create_org(Org org) {
  // to_model runs before checked_call is entered, so an exception from it leaves create_org
  // directly and not through an awaited task. org ends with this call, so the returned task must
  // not refer back into it.
  return checked_call(tokens_, api_, &OrgsApiClient::create_org, to_model(org));
}

Task<std::string> OrgsRepositoryImpl::update_org(Org org) {
  // No separate key goes along: the mapped model is all the client gets to tell which organisation
  // to change.
  return checked_call(tokens_, api_, &OrgsApiClient::update_org, to_model(org));
}

Task<std::string> OrgsRepositoryImpl::delete_org(std::string inn) {
  return checked_call(tokens_, api_, &OrgsApiClient::delete_org, std::move(inn));
}

Task<DeleteOrgBatchResult> OrgsRepositoryImpl::delete_org_batch(std::vector<std::string> inns) {
  auto call = checked_call(tokens_, api_, &OrgsApiClient::delete_org_batch, std::move(inns));
  const DeleteOrgBatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

Task<PaginatedBranches> OrgsRepositoryImpl::list_branches(std::string inn, PageQuery query) {
  // The client takes page, limit and search one by one, so query is taken apart here. inn and
  // search are moved out and must not be read after this statement.
  auto call = checked_call(tokens_, api_, &OrgsApiClient::list_branches, std::move(inn), query.page,
                           query.limit, std::move(query.search));
  const BranchesListPaginatedDto list = co_await std::move(call);
  co_return to_domain(list);
}

Task<std::string> OrgsRepositoryImpl::create_branch(OrgBranch branch, std::string inn) {
  // The client wants the inn first, the reverse of this method's own parameter order.
  return checked_call(tokens_, api_, &OrgsApiClient::create_branch, std::move(inn), to_model(branch));
}

Task<std::string> OrgsRepositoryImpl::update_branch(OrgBranch branch, std::string inn) {
  // No earlier kpp is passed, so the branch to change has to be told from the inn and what the
  // model itself carries.
  return checked_call(tokens_, api_, &OrgsApiClient::update_branch, std::move(inn), to_model(branch));
}

Task<std::string> OrgsRepositoryImpl::delete_branch(std::string inn, std::string kpp) {
  // Both are strings, so only their order tells the inn from the kpp.
  return checked_call(tokens_, api_, &OrgsApiClient::delete_branch, std::move(inn), std::move(kpp));
}

Task<PaginatedBankAccounts> OrgsRepositoryImpl::list_bank_accounts(std::string inn, PageQuery query) {
  auto call = checked_call(tokens_, api_, &OrgsApiClient::list_bank_accounts, std::move(inn), query.page,
                           query.limit, std::move(query.search));
  const BankAccountsListPaginatedDto list = co_await std::move(call);
  co_return to_domain(list);
}

Task<std::string> OrgsRepositoryImpl::create_bank_account(OrgBankAccount account, std::string inn) {
  return checked_call(tokens_, api_, &OrgsApiClient::create_bank_account, std::move(inn), to_model(account));
}

Task<std::string> OrgsRepositoryImpl::update_bank_account(OrgBankAccount account, std::string inn) {
  return checked_call(tokens_, api_, &OrgsApiClient::update_bank_account, std::move(inn), to_model(account));
}

Task<std::string> OrgsRepositoryImpl::delete_bank_account(std::string inn, std::string settlement_account) {
  return checked_call(tokens_, api_, &OrgsApiClient::delete_bank_account, std::move(inn),
                      std::move(settlement_account));
}

Task<std::vector<std::string>> OrgsRepositoryImpl::get_phones(std::string inn) {
  return checked_call(tokens_, api_, &OrgsApiClient::get_phones, std::move(inn));
}

Task<std::string> OrgsRepositoryImpl::create_phone(std::string inn, std::string phone) {
  return checked_call(tokens_, api_, &OrgsApiClient::create_phone, std::move(inn), std::move(phone));
}

Task<std::string> OrgsRepositoryImpl::update_phone(std::string inn, std::string old_phone,
                                                   std::string new_phone) {
  // Three strings in a row: the inn, the number being replaced, then its replacement. Swapping the
  // last two would compile and ask for the opposite change, from new to old.
  return checked_call(tokens_, api_, &OrgsApiClient::update_phone, std::move(inn), std::move(old_phone),
                      std::move(new_phone));
}

Task<std::string> OrgsRepositoryImpl::delete_phone(std::string inn, std::string phone) {
  return checked_call(tokens_, api_, &OrgsApiClient::delete_phone, std::move(inn), std::move(phone));
}

Task<std::vector<std::string>> OrgsRepositoryImpl::get_emails(std::string inn) {
  return checked_call(tokens_, api_, &OrgsApiClient::get_emails, std::move(inn));
}

Task<std::string> OrgsRepositoryImpl::create_email(std::string inn, std::string email) {
  return checked_call(tokens_, api_, &OrgsApiClient::create_email, std::move(inn), std::move(email));
}

Task<std::string> OrgsRepositoryImpl::update_email(std::string inn, std::string old_email,
                                                   std::string new_email) {
  // The order matters as in update_phone: the old address comes before the new one.
  return checked_call(tokens_, api_, &OrgsApiClient::update_email, std::move(inn), std::move(old_email),
                      std::move(new_email));
}

Task<std::string> OrgsRepositoryImpl::delete_email(std::string inn, std::string email) {
  return checked_call(tokens_, api_, &OrgsApiClient::delete_email, std::move(inn), std::move(email));
}

Task<std::string> OrgsRepositoryImpl::fetch_create(std::string inn) {
  return checked_call(tokens_, api_, &OrgsApiClient::fetch_create, std::move(inn));
}

Task<std::string> OrgsRepositoryImpl::fetch_update(std::string inn) {
  // Only the inn is sent; unlike update_org, the caller supplies no organisation data.
  return checked_call(tokens_, api_, &OrgsApiClient::fetch_update, std::move(inn));
}

Task<FetchUpdateBatchResult> OrgsRepositoryImpl::fetch_update_batch(std::vector<std::string> inns) {
  // The whole list goes out in one client call. An empty list or repeated inns are not filtered
  // here but passed on as given.
  auto call = checked_call(tokens_, api_, &OrgsApiClient::fetch_update_batch, std::move(inns));
  const FetchUpdateBatchResultDto result = co_await std::move(call);
  co_return to_domain(result);
}

}  // namespace app
