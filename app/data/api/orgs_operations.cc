// OrgsService operations of GrpcApiClient: all with the account token and
// the default deadline.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/message_reply.h"
#include "app/data/api/proto_time.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using OrgsStub = quenlo::OrgsService::Stub;

// The path of every call below: it adds the service prefix and the token and picks the orgs stub.
// Request is deduced from both the request and the stub method, so a request of the wrong type
// doesn't compile; Reply comes from the stub method alone. The method text has no such check and
// must be kept in step with the stub method by hand.
template <typename Request, typename Reply>
Task<Reply> orgs_rpc(GrpcApiClient& client, std::string token, const char* method, Request request,
                     UnaryMethod<OrgsStub, Request, Reply> stub_method) {
  // "Get" becomes "OrgsService.Get". The client comes in as a parameter because this is a free
  // function, so it can use only what GrpcApiClient lets outsiders call.
  return client.call_rpc<OrgsStub>(std::string("OrgsService.") + method, std::move(request),
                                   CallOptionsSpec::auth(std::move(token)), client.stubs().orgs.get(),
                                   stub_method);
}

// CreateOrgRequest and UpdateOrgRequest have the same fields, numbered on
// their own. Absent texts go as "", an absent count as 0, absent lists as
// none; a date only when the record has it.
template <typename Request>
Request org_request(const OrgModel& org) {
  // inn, ogrn and full_name are plain fields of the record and go as they are. The others are
  // optional and get flattened: a record without kpp and one whose kpp is "" give the same
  // request, so the difference is lost from here on.
  Request r;
  r.set_inn(org.inn);
  r.set_ogrn(org.ogrn);
  r.set_kpp(org.kpp.value_or(""));
  r.set_full_name(org.full_name);
  r.set_short_name(org.short_name.value_or(""));
  r.set_management_full_name(org.management_full_name.value_or(""));
  r.set_management_short_name(org.management_short_name.value_or(""));
  r.set_management_post(org.management_post.value_or(""));
  r.set_address_full(org.address_full.value_or(""));
  r.set_actual_address(org.actual_address.value_or(""));
  r.set_okved(org.okved.value_or(""));
  r.set_okved_type(org.okved_type.value_or(""));
  r.set_okpo(org.okpo.value_or(""));
  r.set_okato(org.okato.value_or(""));
  r.set_oktmo(org.oktmo.value_or(""));
  r.set_okogu(org.okogu.value_or(""));
  r.set_okfs(org.okfs.value_or(""));
  // No count and a count of 0 look alike in the request.
  r.set_branch_count(org.branch_count.value_or(0));
  // Assign copies the elements, as org is const and stays whole. An empty list adds nothing, so it
  // gives the same request as an absent one.
  if (org.phones) r.mutable_phones()->Assign(org.phones->begin(), org.phones->end());
  if (org.emails) r.mutable_emails()->Assign(org.emails->begin(), org.emails->end());
  // The check has to come before mutable_registration_date(): that call alone marks the field as
  // present, and an untouched Timestamp reads as 1970-01-01. Skipping it leaves the field unset,
  // which the receiver can tell from a real date. ogrn_date follows the same rule.
  if (org.registration_date)
    *r.mutable_registration_date() = date_to_timestamp(org.registration_date->time_point());
  if (org.ogrn_date) *r.mutable_ogrn_date() = date_to_timestamp(org.ogrn_date->time_point());
  return r;
}

// Writes into a message the caller already holds inside its request, so create_branch and
// update_branch share it though their request types differ. Only kpp and address_full travel; a
// new branch field has to be added here to be sent by either.
void fill_branch(quenlo::OrgBranch& out, const OrgBranchModel& branch) {
  out.set_kpp(branch.kpp.value_or(""));
  out.set_address_full(branch.address_full.value_or(""));
}

// The bank account counterpart of fill_branch, used by create and update. All five fields are
// optional in the model and go as "" when absent, settlement_account included, so a caller that
// needs the number present must check it beforehand.
void fill_bank_account(quenlo::OrgBankAccount& out, const OrgBankAccountModel& account) {
  out.set_kpp(account.kpp.value_or(""));
  out.set_settlement_account(account.settlement_account.value_or(""));
  out.set_bank_name(account.bank_name.value_or(""));
  out.set_bik(account.bik.value_or(""));
  out.set_correspondent_account(account.correspondent_account.value_or(""));
}

// The scoped listings: page 1 and 20 rows unless given.
template <typename Request>
Request scoped_page(std::string inn, std::optional<int> page, std::optional<int> limit,
                    std::optional<std::string> search) {
  // Request can't be deduced from the arguments, so callers name it; any type with these four
  // setters fits.
  Request r;
  r.set_inn(std::move(inn));
  // value_or replaces only a missing value and checks no range. With no page and a limit of 50 the
  // request asks for page 1 with 50 rows; a given page of 0 goes out as 0.
  r.set_page(page.value_or(1));
  r.set_limit(limit.value_or(20));
  r.set_search(search.value_or(""));
  return r;
}

// For the calls whose only input is an INN: the lookups, the delete and the two single fetches.
// The caller names the request type, and orgs_rpc then holds it against the stub method.
template <typename Request>
Request inn_request(std::string inn) {
  Request r;
  r.set_inn(std::move(inn));
  return r;
}

}  // namespace

Task<OrgModel> GrpcApiClient::get_org(std::string token, std::string inn) {
  // token and inn are moved within one argument list. They are separate objects, so the
  // unspecified order in which arguments are evaluated doesn't matter; moving and reading the same
  // one here would be a bug. A reply without org reads as an empty message, not as null.
  return map_reply(orgs_rpc(*this, std::move(token), "Get",
                            inn_request<quenlo::GetOrgRequest>(std::move(inn)), &OrgsStub::PrepareAsyncGet),
                   [](quenlo::OrgResponse r) { return OrgModel::from_proto(r.org()); });
}

Task<std::vector<std::string>> GrpcApiClient::list_inns(std::string token) {
  // The request has nothing to fill in but must still be passed, since orgs_rpc deduces its type
  // from it. list_of turns the repeated field into a vector that owns its strings, so the result
  // outlives the reply.
  return map_reply(orgs_rpc(*this, std::move(token), "ListINNs", quenlo::ListINNsRequest{},
                            &OrgsStub::PrepareAsyncListINNs),
                   [](quenlo::ListINNsResponse r) { return list_of<std::string>(r.inns()); });
}

Task<OrgsListPaginatedDto> GrpcApiClient::list_orgs(std::string token, int page, int limit,
                                                    std::optional<std::string> search) {
  quenlo::ListOrgsRequest request;
  // Here page and limit are plain ints the caller must give; the defaults of scoped_page don't
  // apply.
  request.set_page(page);
  request.set_limit(limit);
  request.set_search(search.value_or(""));
  return map_reply(orgs_rpc(*this, std::move(token), "List", std::move(request), &OrgsStub::PrepareAsyncList),
                   [](quenlo::OrgsListResponse r) { return OrgsListPaginatedDto::from_proto(r); });
}

Task<SearchOrgsResultDto> GrpcApiClient::search_orgs(std::string token, std::string query,
                                                     std::vector<std::string> status) {
  quenlo::SearchOrgsRequest request;
  request.set_query(std::move(query));
  // Fixed to the first page of 20: a search with 57 hits asks for rows 1 to 20, and the caller has
  // no parameter for the rest. list_orgs with a search text is the call that takes a page.
  request.set_page(1);
  request.set_limit(20);
  request.mutable_status()->Assign(status.begin(), status.end());
  return map_reply(
      orgs_rpc(*this, std::move(token), "Search", std::move(request), &OrgsStub::PrepareAsyncSearch),
      [](quenlo::SearchOrgsResponse r) { return SearchOrgsResultDto::from_proto(r); });
}

// org_request reads the record by reference and copies its fields. The result is the text of the
// service's reply, not the stored org, so a caller that needs the record must call get_org.
Task<std::string> GrpcApiClient::create_org(std::string token, OrgModel org) {
  return map_reply(orgs_rpc(*this, std::move(token), "Create", org_request<quenlo::CreateOrgRequest>(org),
                            &OrgsStub::PrepareAsyncCreate),
                   &message_text);
}

// Sends the record as a whole. An optional text left out goes as "", with nothing to mark it as
// unchanged, so the caller should pass the full record and not just the edited fields. Absent
// dates and lists are left out of the request instead.
Task<std::string> GrpcApiClient::update_org(std::string token, OrgModel org) {
  return map_reply(orgs_rpc(*this, std::move(token), "Update", org_request<quenlo::UpdateOrgRequest>(org),
                            &OrgsStub::PrepareAsyncUpdate),
                   &message_text);
}

Task<std::string> GrpcApiClient::delete_org(std::string token, std::string inn) {
  return map_reply(
      orgs_rpc(*this, std::move(token), "Delete", inn_request<quenlo::DeleteOrgRequest>(std::move(inn)),
               &OrgsStub::PrepareAsyncDelete),
      &message_text);
}

Task<DeleteOrgBatchResultDto> GrpcApiClient::delete_org_batch(std::string token,
                                                              std::vector<std::string> inns) {
  quenlo::DeleteOrgBatchRequest request;
  // Goes out as given: duplicates are kept and an empty list still makes a call.
  request.mutable_inns()->Assign(inns.begin(), inns.end());
  return map_reply(orgs_rpc(*this, std::move(token), "DeleteBatch", std::move(request),
                            &OrgsStub::PrepareAsyncDeleteBatch),
                   [](quenlo::DeleteOrgBatchResponse r) {
                     // The count and the errors are both handed on, so a batch that was done in
                     // part, say 3 deleted and 2 errors out of 5, keeps both sides.
                     return counted_batch<DeleteOrgBatchResultDto>(r.deleted(), r.errors());
                   });
}

Task<BranchesListPaginatedDto> GrpcApiClient::list_branches(std::string token, std::string inn,
                                                            std::optional<int> page, std::optional<int> limit,
                                                            std::optional<std::string> search) {
  // The wire request type is named here because page, limit and search say nothing about which
  // listing is meant. Missing values are settled in scoped_page before the call is made.
  auto request = scoped_page<quenlo::ListBranchesRequest>(std::move(inn), page, limit, std::move(search));
  return map_reply(orgs_rpc(*this, std::move(token), "ListBranches", std::move(request),
                            &OrgsStub::PrepareAsyncListBranches),
                   [](quenlo::ListBranchesResponse r) { return BranchesListPaginatedDto::from_proto(r); });
}

Task<std::string> GrpcApiClient::create_branch(std::string token, std::string inn, OrgBranchModel branch) {
  quenlo::CreateBranchRequest request;
  request.set_inn(std::move(inn));
  // mutable_branch() creates the nested message inside the request and fill_branch writes straight
  // into it, so no separate message is built and copied. The inn names the org and stands outside
  // the branch.
  fill_branch(*request.mutable_branch(), branch);
  return map_reply(orgs_rpc(*this, std::move(token), "CreateBranch", std::move(request),
                            &OrgsStub::PrepareAsyncCreateBranch),
                   &message_text);
}

Task<std::string> GrpcApiClient::update_branch(std::string token, std::string inn, OrgBranchModel branch) {
  quenlo::UpdateBranchRequest request;
  request.set_inn(std::move(inn));
  // The request holds the inn and the new branch values, but no former kpp. A caller that changes
  // the kpp therefore has no way to say here which branch it had been; update_phone, by contrast,
  // sends both old and new.
  fill_branch(*request.mutable_branch(), branch);
  return map_reply(orgs_rpc(*this, std::move(token), "UpdateBranch", std::move(request),
                            &OrgsStub::PrepareAsyncUpdateBranch),
                   &message_text);
}

// Takes kpp as a plain string, while OrgBranchModel holds it as optional, so the caller has to
// settle what an absent kpp means before calling.
Task<std::string> GrpcApiClient::delete_branch(std::string token, std::string inn, std::string kpp) {
  quenlo::DeleteBranchRequest request;
  request.set_inn(std::move(inn));
  request.set_kpp(std::move(kpp));
  return map_reply(orgs_rpc(*this, std::move(token), "DeleteBranch", std::move(request),
                            &OrgsStub::PrepareAsyncDeleteBranch),
                   &message_text);
}

Task<BankAccountsListPaginatedDto> GrpcApiClient::list_bank_accounts(std::string token, std::string inn,
                                                                     std::optional<int> page,
                                                                     std::optional<int> limit,
                                                                     std::optional<std::string> search) {
  // Same defaults as list_branches, since both go through scoped_page: page 1, 20 rows and an
  // empty search text.
  auto request = scoped_page<quenlo::ListBankAccountsRequest>(std::move(inn), page, limit, std::move(search));
  return map_reply(
      orgs_rpc(*this, std::move(token), "ListBankAccounts", std::move(request),
               &OrgsStub::PrepareAsyncListBankAccounts),
      [](quenlo::ListBankAccountsResponse r) { return BankAccountsListPaginatedDto::from_proto(r); });
}

Task<std::string> GrpcApiClient::create_bank_account(std::string token, std::string inn,
                                                     OrgBankAccountModel account) {
  quenlo::CreateBankAccountRequest request;
  request.set_inn(std::move(inn));
  // Fills the nested message in place, as create_branch does. Absent account fields arrive as ""
  // and are not refused here.
  fill_bank_account(*request.mutable_bank_account(), account);
  return map_reply(orgs_rpc(*this, std::move(token), "CreateBankAccount", std::move(request),
                            &OrgsStub::PrepareAsyncCreateBankAccount),
                   &message_text);
}

Task<std::string> GrpcApiClient::update_bank_account(std::string token, std::string inn,
                                                     OrgBankAccountModel account) {
  quenlo::UpdateBankAccountRequest request;
  request.set_inn(std::move(inn));
  // As with update_branch, the former settlement_account isn't part of the request; only the new
  // values go, next to the inn.
  fill_bank_account(*request.mutable_bank_account(), account);
  return map_reply(orgs_rpc(*this, std::move(token), "UpdateBankAccount", std::move(request),
                            &OrgsStub::PrepareAsyncUpdateBankAccount),
                   &message_text);
}

// The account is named by the inn and settlement_account together. Neither kpp nor bik is sent,
// unlike in the create and update requests.
Task<std::string> GrpcApiClient::delete_bank_account(std::string token, std::string inn,
                                                     std::string settlement_account) {
  quenlo::DeleteBankAccountRequest request;
  request.set_inn(std::move(inn));
  request.set_settlement_account(std::move(settlement_account));
  return map_reply(orgs_rpc(*this, std::move(token), "DeleteBankAccount", std::move(request),
                            &OrgsStub::PrepareAsyncDeleteBankAccount),
                   &message_text);
}

Task<std::vector<std::string>> GrpcApiClient::get_phones(std::string token, std::string inn) {
  // Reads the numbers alone, without the rest of the org. An org with none gives an empty vector.
  return map_reply(
      orgs_rpc(*this, std::move(token), "GetPhones", inn_request<quenlo::GetPhonesRequest>(std::move(inn)),
               &OrgsStub::PrepareAsyncGetPhones),
      [](quenlo::GetPhonesResponse r) { return list_of<std::string>(r.phones()); });
}

Task<std::string> GrpcApiClient::create_phone(std::string token, std::string inn, std::string phone) {
  quenlo::CreatePhoneRequest request;
  request.set_inn(std::move(inn));
  request.set_phone(std::move(phone));
  return map_reply(orgs_rpc(*this, std::move(token), "CreatePhone", std::move(request),
                            &OrgsStub::PrepareAsyncCreatePhone),
                   &message_text);
}

// Phones have no id here: the old text itself names the entry to replace, so it must be passed as
// it is stored, for example as get_phones returned it. Both phones are strings, so swapping them
// compiles; the old one comes first.
Task<std::string> GrpcApiClient::update_phone(std::string token, std::string inn, std::string old_phone,
                                              std::string new_phone) {
  quenlo::UpdatePhoneRequest request;
  request.set_inn(std::move(inn));
  request.set_old_phone(std::move(old_phone));
  request.set_new_phone(std::move(new_phone));
  return map_reply(orgs_rpc(*this, std::move(token), "UpdatePhone", std::move(request),
                            &OrgsStub::PrepareAsyncUpdatePhone),
                   &message_text);
}

Task<std::string> GrpcApiClient::delete_phone(std::string token, std::string inn, std::string phone) {
  quenlo::DeletePhoneRequest request;
  request.set_inn(std::move(inn));
  // The number goes out as given, with no trimming or reformatting.
  request.set_phone(std::move(phone));
  return map_reply(orgs_rpc(*this, std::move(token), "DeletePhone", std::move(request),
                            &OrgsStub::PrepareAsyncDeletePhone),
                   &message_text);
}

Task<std::vector<std::string>> GrpcApiClient::get_emails(std::string token, std::string inn) {
  // Same path as get_phones: inn_request for the input and list_of for the reply, so the strings
  // belong to the caller.
  return map_reply(
      orgs_rpc(*this, std::move(token), "GetEmails", inn_request<quenlo::GetEmailsRequest>(std::move(inn)),
               &OrgsStub::PrepareAsyncGetEmails),
      [](quenlo::GetEmailsResponse r) { return list_of<std::string>(r.emails()); });
}

Task<std::string> GrpcApiClient::create_email(std::string token, std::string inn, std::string email) {
  quenlo::CreateEmailRequest request;
  request.set_inn(std::move(inn));
  // No check of the address's form takes place before the call; it is passed through as typed.
  request.set_email(std::move(email));
  return map_reply(orgs_rpc(*this, std::move(token), "CreateEmail", std::move(request),
                            &OrgsStub::PrepareAsyncCreateEmail),
                   &message_text);
}

// Works like update_phone: the old address names the entry, so the order is old, then new.
Task<std::string> GrpcApiClient::update_email(std::string token, std::string inn, std::string old_email,
                                              std::string new_email) {
  quenlo::UpdateEmailRequest request;
  request.set_inn(std::move(inn));
  request.set_old_email(std::move(old_email));
  request.set_new_email(std::move(new_email));
  return map_reply(orgs_rpc(*this, std::move(token), "UpdateEmail", std::move(request),
                            &OrgsStub::PrepareAsyncUpdateEmail),
                   &message_text);
}

Task<std::string> GrpcApiClient::delete_email(std::string token, std::string inn, std::string email) {
  quenlo::DeleteEmailRequest request;
  request.set_inn(std::move(inn));
  request.set_email(std::move(email));
  return map_reply(orgs_rpc(*this, std::move(token), "DeleteEmail", std::move(request),
                            &OrgsStub::PrepareAsyncDeleteEmail),
                   &message_text);
}

// Sends nothing but the inn, where create_org sends a full record. Only the reply's text comes
// back, so the created data has to be read with get_org.
Task<std::string> GrpcApiClient::fetch_create(std::string token, std::string inn) {
  return map_reply(
      orgs_rpc(*this, std::move(token), "FetchCreate",
               inn_request<quenlo::FetchCreateRequest>(std::move(inn)), &OrgsStub::PrepareAsyncFetchCreate),
      &message_text);
}

// The single form of fetch_update_batch. A caller that already holds an OrgModel must read it
// again, since the reply brings a text and no fields.
Task<std::string> GrpcApiClient::fetch_update(std::string token, std::string inn) {
  return map_reply(
      orgs_rpc(*this, std::move(token), "FetchUpdate",
               inn_request<quenlo::FetchUpdateRequest>(std::move(inn)), &OrgsStub::PrepareAsyncFetchUpdate),
      &message_text);
}

Task<FetchUpdateBatchResultDto> GrpcApiClient::fetch_update_batch(std::string token,
                                                                  std::vector<std::string> inns) {
  quenlo::FetchUpdateBatchRequest request;
  request.mutable_inns()->Assign(inns.begin(), inns.end());
  return map_reply(orgs_rpc(*this, std::move(token), "FetchUpdateBatch", std::move(request),
                            &OrgsStub::PrepareAsyncFetchUpdateBatch),
                   [](quenlo::FetchUpdateBatchResponse r) {
                     // The count comes from updated() here and from deleted() in delete_org_batch;
                     // counted_batch gives both results the same build.
                     return counted_batch<FetchUpdateBatchResultDto>(r.updated(), r.errors());
                   });
}

}  // namespace app
