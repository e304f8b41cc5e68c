// WsOrgsService operations of GrpcApiClient: all with the given token and
// the default deadline.
#include "app/data/api/api_stubs.h"
#include "app/data/api/grpc_call.h"
#include "app/data/api/message_reply.h"
#include "app/data/api/reply_mapping.h"

namespace app {
namespace {

using WsOrgsStub = quenlo::WsOrgsService::Stub;

// The one route from this service's methods into call_rpc. Callers leave the template arguments
// out: Request follows from the message and Reply from the stub method pointer, so passing a
// GetWsOrgRequest with &WsOrgsStub::PrepareAsyncDelete does not compile. The method text has no
// such tie to the pointer and must be kept in step with it by hand.
template <typename Request, typename Reply>
Task<Reply> ws_orgs_rpc(GrpcApiClient& client, std::string token, const char* method, Request request,
                        UnaryMethod<WsOrgsStub, Request, Reply> stub_method) {
  // The name is joined at run time, so "List" becomes "WsOrgsService.List"; the std::string around
  // the literal is needed because two char pointers cannot be added. The stub is lent with get(),
  // so the client stays its owner. There is no co_await here: call_rpc is called before this
  // function returns, and its task is handed on as it is.
  return client.call_rpc<WsOrgsStub>(std::string("WsOrgsService.") + method, std::move(request),
                                     CallOptionsSpec::auth(std::move(token)), client.stubs().ws_orgs.get(),
                                     stub_method);
}

// Request cannot be deduced from a string, so the caller names it, as in
// inn_request<quenlo::GetWsOrgRequest>(inn). It fits a message whose one field to fill is the inn;
// messages with more fields have their own builders below.
template <typename Request>
Request inn_request(std::string inn) {
  Request r;
  r.set_inn(std::move(inn));
  return r;
}

// The scoped listings: page 1 and 20 rows unless given.
template <typename Request>
Request scoped_page(std::string inn, std::optional<int> page, std::optional<int> limit,
                    std::optional<std::string> search) {
  Request r;
  r.set_inn(std::move(inn));
  // The default replaces an absent value and nothing else: nullopt becomes 1, while a given 0 or
  // -3 goes out unchanged. There is no range check on this side.
  r.set_page(page.value_or(1));
  r.set_limit(limit.value_or(20));
  // An absent search and an empty one end up as the same empty string, so the request cannot tell
  // them apart.
  r.set_search(search.value_or(""));
  return r;
}

// Shared by the create and update calls, whose messages have the same three setters. The type
// named by the caller has to be the one its stub method takes, or the call does not compile.
template <typename Request>
Request branch_request(std::string inn, std::string kpp, std::string address_full) {
  Request r;
  r.set_inn(std::move(inn));
  r.set_kpp(std::move(kpp));
  r.set_address_full(std::move(address_full));
  return r;
}

// Takes the input by value so that its strings can be moved out one by one. A field added to
// WsBankAccountInput has to be copied here as well; otherwise both create and update leave it out
// without a compile error.
template <typename Request>
Request bank_account_request(WsBankAccountInput a) {
  Request r;
  r.set_inn(std::move(a.inn));
  r.set_kpp(std::move(a.kpp));
  r.set_settlement_account(std::move(a.settlement_account));
  r.set_bank_name(std::move(a.bank_name));
  r.set_bik(std::move(a.bik));
  r.set_correspondent_account(std::move(a.correspondent_account));
  return r;
}

// Serves the create and delete calls, which send one phone. The update sends an old and a new
// phone and fills its message itself.
template <typename Request>
Request phone_request(std::string inn, std::string phone) {
  Request r;
  r.set_inn(std::move(inn));
  r.set_phone(std::move(phone));
  return r;
}

// Same split as for phones: create and delete use this builder, and the update with its two
// addresses does not.
template <typename Request>
Request email_request(std::string inn, std::string email) {
  Request r;
  r.set_inn(std::move(inn));
  r.set_email(std::move(email));
  return r;
}

}  // namespace

// Here page and limit are plain ints that the caller must supply, so the defaults of scoped_page
// do not apply. The other difference from the scoped listings is that no inn is sent.
Task<ListWsOrgsResponseDto> GrpcApiClient::list_ws_orgs(std::string token, int page, int limit,
                                                        std::optional<std::string> search) {
  quenlo::ListWsOrgsRequest request;
  request.set_page(page);
  request.set_limit(limit);
  request.set_search(search.value_or(""));
  // map_reply gets the pending call first and the converter second. The converter's parameter type
  // must be the Reply that the stub method pointer yields, which ties the DTO to the right message
  // at compile time.
  return map_reply(
      ws_orgs_rpc(*this, std::move(token), "List", std::move(request), &WsOrgsStub::PrepareAsyncList),
      [](quenlo::ListWsOrgsResponse r) { return ListWsOrgsResponseDto::from_proto(r); });
}

// The organization sits inside the reply. Protobuf's org() yields a default, empty message when
// the field is not set, so from_proto then reads empty values and never a null; this method does
// not test for that case.
Task<WsOrgModel> GrpcApiClient::get_ws_org(std::string token, std::string inn) {
  return map_reply(
      ws_orgs_rpc(*this, std::move(token), "Get", inn_request<quenlo::GetWsOrgRequest>(std::move(inn)),
                  &WsOrgsStub::PrepareAsyncGet),
      [](quenlo::WsOrgResponse r) { return WsOrgModel::from_proto(r.org()); });
}

// Sends nothing but the inn, and the reply is the same WsOrgResponse as for get_ws_org, so the
// caller gets a model and not a message text.
Task<WsOrgModel> GrpcApiClient::copy_global_org(std::string token, std::string inn) {
  return map_reply(ws_orgs_rpc(*this, std::move(token), "CopyGlobal",
                               inn_request<quenlo::CopyGlobalOrgRequest>(std::move(inn)),
                               &WsOrgsStub::PrepareAsyncCopyGlobal),
                   [](quenlo::WsOrgResponse r) { return WsOrgModel::from_proto(r.org()); });
}

// Sends the whole set of fields whatever the caller changed. An optional that is absent is written
// as an empty string: alias as nullopt and alias as "" produce the same request, so the message
// does not say which of the two was meant.
Task<std::string> GrpcApiClient::update_ws_org(std::string token, WsOrgUpdate update) {
  quenlo::UpdateWsOrgRequest request;
  request.set_inn(std::move(update.inn));
  request.set_full_name(std::move(update.full_name));
  // value_or on a named optional copies the string and leaves update untouched, unlike the two
  // moves above, which empty their source fields.
  request.set_short_name(update.short_name.value_or(""));
  request.set_management_full_name(update.management_full_name.value_or(""));
  request.set_management_short_name(update.management_short_name.value_or(""));
  request.set_management_post(update.management_post.value_or(""));
  request.set_address_full(update.address_full.value_or(""));
  request.set_actual_address(update.actual_address.value_or(""));
  request.set_alias(update.alias.value_or(""));
  // is_own is a plain bool with no absent state, so an update cannot leave it unsaid; the caller
  // has to fill in the value it wants sent.
  request.set_is_own(update.is_own);
  request.set_notes(update.notes.value_or(""));
  // message_text turns the reply into the returned string. The other writes in this service end
  // the same way, apart from the global copy and the batch delete, which return structured
  // results.
  return map_reply(
      ws_orgs_rpc(*this, std::move(token), "Update", std::move(request), &WsOrgsStub::PrepareAsyncUpdate),
      &message_text);
}

Task<std::string> GrpcApiClient::delete_ws_org(std::string token, std::string inn) {
  return map_reply(
      ws_orgs_rpc(*this, std::move(token), "Delete", inn_request<quenlo::DeleteWsOrgRequest>(std::move(inn)),
                  &WsOrgsStub::PrepareAsyncDelete),
      &message_text);
}

// The inns are sent in one request, not as one call for each organization, and the answer is a
// count with errors in place of a message text.
Task<DeleteWsOrgBatchResultDto> GrpcApiClient::delete_ws_org_batch(std::string token,
                                                                   std::vector<std::string> inns) {
  quenlo::DeleteWsOrgBatchRequest request;
  // Assign replaces the repeated field with copies of the strings, keeping their order and
  // duplicates. An empty vector gives an empty list, and the call is still made.
  request.mutable_inns()->Assign(inns.begin(), inns.end());
  return map_reply(ws_orgs_rpc(*this, std::move(token), "DeleteBatch", std::move(request),
                               &WsOrgsStub::PrepareAsyncDeleteBatch),
                   [](quenlo::DeleteWsOrgBatchResponse r) {
                     // The result type cannot be deduced from the count and the errors, so it is
                     // named here. Both values come from the same reply, so the errors reach
                     // counted_batch beside the number deleted.
                     return counted_batch<DeleteWsOrgBatchResultDto>(r.deleted(), r.errors());
                   });
}

// Paging is optional here, unlike in list_ws_orgs. With just a token and an inn the request
// carries page 1, limit 20 and an empty search.
Task<ListWsBranchesResponseDto> GrpcApiClient::list_ws_branches(std::string token, std::string inn,
                                                                std::optional<int> page,
                                                                std::optional<int> limit,
                                                                std::optional<std::string> search) {
  auto request = scoped_page<quenlo::ListWsBranchesRequest>(std::move(inn), page, limit, std::move(search));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "ListBranches", std::move(request),
                               &WsOrgsStub::PrepareAsyncListBranches),
                   [](quenlo::ListWsBranchesResponse r) { return ListWsBranchesResponseDto::from_proto(r); });
}

// The inn, kpp and address are three strings in a row, so swapped arguments still compile; the
// order has to match the signature.
Task<std::string> GrpcApiClient::create_ws_branch(std::string token, std::string inn, std::string kpp,
                                                  std::string address_full) {
  auto request =
      branch_request<quenlo::CreateWsBranchRequest>(std::move(inn), std::move(kpp), std::move(address_full));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "CreateBranch", std::move(request),
                               &WsOrgsStub::PrepareAsyncCreateBranch),
                   &message_text);
}

// The request has a single kpp, so a change from one kpp to another cannot be expressed through
// this call. The address is the one value it sends beyond what delete_ws_branch sends.
Task<std::string> GrpcApiClient::update_ws_branch(std::string token, std::string inn, std::string kpp,
                                                  std::string address_full) {
  auto request =
      branch_request<quenlo::UpdateWsBranchRequest>(std::move(inn), std::move(kpp), std::move(address_full));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "UpdateBranch", std::move(request),
                               &WsOrgsStub::PrepareAsyncUpdateBranch),
                   &message_text);
}

// Names the branch by inn and kpp together. The message is filled here because the shared branch
// builder also sets an address, which this call does not have.
Task<std::string> GrpcApiClient::delete_ws_branch(std::string token, std::string inn, std::string kpp) {
  quenlo::DeleteWsBranchRequest request;
  request.set_inn(std::move(inn));
  request.set_kpp(std::move(kpp));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "DeleteBranch", std::move(request),
                               &WsOrgsStub::PrepareAsyncDeleteBranch),
                   &message_text);
}

// Same defaults as the branch listing, since both go through scoped_page; a change to the defaults
// there affects both.
Task<ListWsBankAccountsResponseDto> GrpcApiClient::list_ws_bank_accounts(std::string token, std::string inn,
                                                                         std::optional<int> page,
                                                                         std::optional<int> limit,
                                                                         std::optional<std::string> search) {
  auto request =
      scoped_page<quenlo::ListWsBankAccountsRequest>(std::move(inn), page, limit, std::move(search));
  return map_reply(
      ws_orgs_rpc(*this, std::move(token), "ListBankAccounts", std::move(request),
                  &WsOrgsStub::PrepareAsyncListBankAccounts),
      [](quenlo::ListWsBankAccountsResponse r) { return ListWsBankAccountsResponseDto::from_proto(r); });
}

// The account input is moved through the builder, so the caller's copy is used up when it was
// passed with std::move.
Task<std::string> GrpcApiClient::create_ws_bank_account(std::string token, WsBankAccountInput account) {
  auto request = bank_account_request<quenlo::CreateWsBankAccountRequest>(std::move(account));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "CreateBankAccount", std::move(request),
                               &WsOrgsStub::PrepareAsyncCreateBankAccount),
                   &message_text);
}

// Sends the same six fields as the create call. There is no separate old settlement account, so
// the request cannot say that the account number itself is to change.
Task<std::string> GrpcApiClient::update_ws_bank_account(std::string token, WsBankAccountInput account) {
  auto request = bank_account_request<quenlo::UpdateWsBankAccountRequest>(std::move(account));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "UpdateBankAccount", std::move(request),
                               &WsOrgsStub::PrepareAsyncUpdateBankAccount),
                   &message_text);
}

// The inn and the settlement account go out, while the kpp, the bank name and the other account
// details are not part of the request.
Task<std::string> GrpcApiClient::delete_ws_bank_account(std::string token, std::string inn,
                                                        std::string settlement_account) {
  quenlo::DeleteWsBankAccountRequest request;
  request.set_inn(std::move(inn));
  request.set_settlement_account(std::move(settlement_account));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "DeleteBankAccount", std::move(request),
                               &WsOrgsStub::PrepareAsyncDeleteBankAccount),
                   &message_text);
}

// Not paged: the phones in the reply are turned into a vector of strings in one step, and a reply
// without phones gives list_of an empty field.
Task<std::vector<std::string>> GrpcApiClient::get_ws_phones(std::string token, std::string inn) {
  return map_reply(ws_orgs_rpc(*this, std::move(token), "GetPhones",
                               inn_request<quenlo::GetWsPhonesRequest>(std::move(inn)),
                               &WsOrgsStub::PrepareAsyncGetPhones),
                   [](quenlo::GetWsPhonesResponse r) { return list_of<std::string>(r.phones()); });
}

Task<std::string> GrpcApiClient::create_ws_phone(std::string token, std::string inn, std::string phone) {
  auto request = phone_request<quenlo::CreateWsPhoneRequest>(std::move(inn), std::move(phone));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "CreatePhone", std::move(request),
                               &WsOrgsStub::PrepareAsyncCreatePhone),
                   &message_text);
}

// The old phone tells which entry is meant and the new one what to send in its place. Both are
// strings next to each other, so swapping them compiles and reverses the request.
Task<std::string> GrpcApiClient::update_ws_phone(std::string token, std::string inn, std::string old_phone,
                                                 std::string new_phone) {
  quenlo::UpdateWsPhoneRequest request;
  request.set_inn(std::move(inn));
  request.set_old_phone(std::move(old_phone));
  request.set_new_phone(std::move(new_phone));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "UpdatePhone", std::move(request),
                               &WsOrgsStub::PrepareAsyncUpdatePhone),
                   &message_text);
}

// Takes the phone itself as the key, since the request has no id field filled here; the text is
// sent exactly as given.
Task<std::string> GrpcApiClient::delete_ws_phone(std::string token, std::string inn, std::string phone) {
  auto request = phone_request<quenlo::DeleteWsPhoneRequest>(std::move(inn), std::move(phone));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "DeletePhone", std::move(request),
                               &WsOrgsStub::PrepareAsyncDeletePhone),
                   &message_text);
}

// The counterpart of get_ws_phones: the whole list in one reply, without page, limit or search.
Task<std::vector<std::string>> GrpcApiClient::get_ws_emails(std::string token, std::string inn) {
  return map_reply(ws_orgs_rpc(*this, std::move(token), "GetEmails",
                               inn_request<quenlo::GetWsEmailsRequest>(std::move(inn)),
                               &WsOrgsStub::PrepareAsyncGetEmails),
                   [](quenlo::GetWsEmailsResponse r) { return list_of<std::string>(r.emails()); });
}

// The address is sent without trimming or a format check on this side.
Task<std::string> GrpcApiClient::create_ws_email(std::string token, std::string inn, std::string email) {
  auto request = email_request<quenlo::CreateWsEmailRequest>(std::move(inn), std::move(email));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "CreateEmail", std::move(request),
                               &WsOrgsStub::PrepareAsyncCreateEmail),
                   &message_text);
}

// Works as update_ws_phone does, with the old and new value in separate fields. Equal values are
// not filtered out, so such a call still goes to the server.
Task<std::string> GrpcApiClient::update_ws_email(std::string token, std::string inn, std::string old_email,
                                                 std::string new_email) {
  quenlo::UpdateWsEmailRequest request;
  request.set_inn(std::move(inn));
  request.set_old_email(std::move(old_email));
  request.set_new_email(std::move(new_email));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "UpdateEmail", std::move(request),
                               &WsOrgsStub::PrepareAsyncUpdateEmail),
                   &message_text);
}

// The address to remove is sent as the caller spelled it, with no change of case or spacing.
Task<std::string> GrpcApiClient::delete_ws_email(std::string token, std::string inn, std::string email) {
  auto request = email_request<quenlo::DeleteWsEmailRequest>(std::move(inn), std::move(email));
  return map_reply(ws_orgs_rpc(*this, std::move(token), "DeleteEmail", std::move(request),
                               &WsOrgsStub::PrepareAsyncDeleteEmail),
                   &message_text);
}

}  // namespace app
