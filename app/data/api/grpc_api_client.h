// GrpcApiClient ("baseClient"): the facade that turns each ApiClient
// operation into one unary gRPC call on the one channel (or one request of
// the HTTPS side channel). Every call goes through call_rpc, which logs the
// request, awaits the reply on the UI thread, logs the reply or the failure
// and turns every gRPC failure into an ApiException. Operations live in one
// file per service (auth_operations.cc, user_operations.cc, ...).
//
// Operations that need a session take the bearer token first and send it as
// given; an empty one fails with ApiException (401, "auth.unauthorized")
// without any traffic.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/core/async/clock.h"
#include "app/core/async/task.h"
#include "app/core/config/server_config.h"
#include "app/core/logs/network_log.h"
#include "app/data/api/api_client.h"
#include "app/data/api/call_options.h"
#include "app/data/api/channel_age.h"
#include "app/data/errors/error_locale.h"
#include "app/data/https/https_side_channel.h"

namespace google::protobuf {
// The library types are only named below through references, pointers and smart pointers, so a
// declaration is enough and this header needs no include of the gRPC or protobuf headers. A member
// or parameter held by value would need the full type.
class Message;
}
namespace grpc {
class Channel;
class ClientContext;
class CompletionQueue;
class Status;
// The parameter list has to match the library's own definition. UnaryMethod uses the template only
// inside a returned unique_ptr, which does not need it complete.
template <class R>
class ClientAsyncResponseReader;
}  // namespace grpc

namespace app {

// rpc_failed() returns this by value. Declaring such a function works with an incomplete type, but
// a file that defines or calls it must include the exception's header.
class ApiException;
// Held through a unique_ptr, which is why the destructor of GrpcApiClient cannot be defaulted
// inside the class.
class GrpcCompletionQueue;
// The state of one call: it holds the request going in and, once await_call() has finished, the
// outcome. await_call() itself answers nothing, so its caller has to keep the shared_ptr and read
// the result from there.
template <typename Request, typename Reply>
struct UnaryCallState;

// A stub's method that prepares a unary call on a completion queue.
template <typename Stub, typename Request, typename Reply>
using UnaryMethod = std::unique_ptr<grpc::ClientAsyncResponseReader<Reply>> (Stub::*)(grpc::ClientContext*,
                                                                                      const Request&,
                                                                                      grpc::CompletionQueue*);

// An operation builds its request message, takes its stub from stubs(), passes both to call_rpc()
// and maps the reply to a model. The log store and the clock are held by reference and must
// outlive the client. The channel, the stubs and the age are changed without a lock, so operations
// have to be started on the UI thread. Adding an operation means declaring the override here and
// defining it in the file of its service.
class GrpcApiClient final : public ApiClient {
 public:
  // Builds the channel, the stubs and the HTTPS side channel; opens no
  // connection.
  GrpcApiClient(const ServerConfig& config, NetworkDebugLogStore& log, AppErrorLocaleReader locale = {},
                const Clock& clock = Clock::system());
  // The same over channels that `channel` makes: the first when it is first
  // needed, and a fresh one for the calls made once a channel has taken
  // calls for kApiConnectionAgeLimit.
  using ChannelSource = std::function<std::shared_ptr<grpc::Channel>()>;
  // Unlike the constructor above, this one makes no channel: `channel` runs on the first use of
  // channel() or stubs(). It can run again at any later renewal, so whatever it captures must live
  // as long as the client. `clock` decides when a channel counts as aged.
  GrpcApiClient(const ServerConfig& config, ChannelSource channel, NetworkDebugLogStore& log,
                AppErrorLocaleReader locale = {}, const Clock& clock = Clock::system());
  // Members go in reverse order of declaration, so the stubs and the channel are released before
  // the completion queue.
  ~GrpcApiClient() override;
  // A copy would have to share or duplicate the queue, the stubs and the age of the channel, so
  // copying is ruled out; the declared copy operations also leave the class without moves.
  GrpcApiClient(const GrpcApiClient&) = delete;
  GrpcApiClient& operator=(const GrpcApiClient&) = delete;

  // The channel the gRPC calls go over.
  const std::shared_ptr<grpc::Channel>& channel() const;

  // For the plain HTTPS calls: "https://host/api/".
  const std::string& rest_base_url() const noexcept { return rest_base_url_; }
  // The side channel the HTTPS operations run on.
  HttpsSideChannel& https() noexcept { return https_; }

  // The one stub per service, built on the channel (api_stubs.h). Taken for
  // every call: after kApiConnectionAgeLimit of calls the set is built anew
  // on a fresh channel.
  struct Stubs;
  // Do not store the reference or a stub pointer from it. A renewal moves the current set to
  // retired_stubs_ and destroys the set retired before, so a pointer survives one renewal but not
  // two. Call this for each RPC instead, which is also what lets the age check run.
  const Stubs& stubs() const;

  // AuthApiClient (auth_operations.cc).
  Task<TokenPairModel> login(std::string email, std::string password,
                             std::optional<LegalAcceptance> legal) override;
  // Takes one Registration instead of a row of strings, and answers a text where login() answers a
  // token pair.
  Task<std::string> register_user(Registration registration) override;
  // First of two steps: the provider and redirect address go out here, and oauth_complete()
  // finishes the sign-in and answers its own model. OAuth expects the redirect address to be the
  // same in both steps.
  Task<OAuthStartModel> oauth_start(std::string provider, std::string redirect_uri) override;
  Task<OAuthCompleteModel> oauth_complete(OAuthCompletion completion) override;
  // Both tokens are strings with the access token first, so a swapped pair compiles. The answer is
  // a whole pair, and the caller should store both halves together.
  Task<TokenPairModel> refresh_token(std::string access_token, std::string refresh_token) override;
  // This call, the resend and the password reset name the account by its email and take no token,
  // so they can be made without a session.
  Task<void> verify_email(std::string email, std::string code) override;
  // 45 s; the language sent as "en" or "ru".
  Task<void> resend_verification_email(std::string email, std::string language) override;
  // Like the other Task<void> operations it has no result to inspect: it either completes or fails
  // with an exception.
  Task<void> request_password_reset(std::string email, std::string language) override;
  Task<void> logout_ws(std::string token) override;
  Task<bool> valid_access_token(std::string token) override;
  Task<void> logout(std::string token) override;

  // UserApiClient (user_operations.cc).
  Task<UserModel> get_current_user(std::string token) override;
  // The user is never named here: the token alone says whose name changes. Changing another user's
  // data goes through the RootApiClient calls, which take an id.
  Task<void> update_name(std::string token, std::string name) override;
  // Self-deletion takes two calls. This one answers a challenge, and confirm_self_deletion() then
  // takes the code, with the password only when there is one. cancel_self_deletion() needs nothing
  // but the token.
  Task<SelfDeletionChallenge> request_self_deletion(std::string token, std::string language) override;
  Task<void> confirm_self_deletion(std::string token, std::string code,
                                   std::optional<std::string> password) override;
  Task<void> cancel_self_deletion(std::string token) override;
  // Three strings in the order old, new, repeated new; the compiler cannot tell them apart. The
  // repeated password is an argument of its own, so the caller must pass it even when it has
  // compared the two already.
  Task<void> change_password(std::string token, std::string old_password, std::string new_password,
                             std::string confirm_password) override;
  // File transfers (180 s).
  Task<AvatarModel> upload_avatar(std::string token, std::vector<std::uint8_t> data,
                                  std::string filename) override;
  Task<void> delete_avatar(std::string token) override;
  // Without a user_id only the token is left to name a user.
  Task<AvatarContentDto> download_avatar(std::string token, std::optional<std::string> user_id) override;

  // InfoApiClient, CheckApiClient (info_operations.cc, check_operations.cc):
  // no session.
  Task<std::vector<AclRoleModel>> get_acl_info() override;
  // Has the same signature and result type as get_acl_info(), so calling the wrong one of the two
  // compiles and gives a list of the wrong roles.
  Task<std::vector<AclRoleModel>> get_acl_ws_info() override;
  Task<HealthResponseModel> health() override;

  // OrgsApiClient (orgs_operations.cc).
  Task<OrgModel> get_org(std::string token, std::string inn) override;
  // Answers bare inns without paging, whereas list_orgs() answers one page at a time.
  Task<std::vector<std::string>> list_inns(std::string token) override;
  // Here the page comes before the limit, while list_units() and list_products() take the limit
  // first. Both are int, so check the order at each call: page 2 of 50 rows is (token, 2, 50,
  // search) here and (token, 50, 2, search) there.
  Task<OrgsListPaginatedDto> list_orgs(std::string token, int page, int limit,
                                       std::optional<std::string> search) override;
  Task<SearchOrgsResultDto> search_orgs(std::string token, std::string query,
                                        std::vector<std::string> status) override;
  Task<std::string> create_org(std::string token, OrgModel org) override;
  // There is no separate inn argument, so the organisation to change can be named only by the
  // model itself.
  Task<std::string> update_org(std::string token, OrgModel org) override;
  Task<std::string> delete_org(std::string token, std::string inn) override;
  Task<DeleteOrgBatchResultDto> delete_org_batch(std::string token, std::vector<std::string> inns) override;
  // Page and limit may be left out here, unlike in list_orgs(). They still come before the search,
  // so a caller that only searches passes std::nullopt for both.
  Task<BranchesListPaginatedDto> list_branches(std::string token, std::string inn, std::optional<int> page,
                                               std::optional<int> limit,
                                               std::optional<std::string> search) override;
  Task<std::string> create_branch(std::string token, std::string inn, OrgBranchModel branch) override;
  Task<std::string> update_branch(std::string token, std::string inn, OrgBranchModel branch) override;
  // A kpp alone does not name a branch in this interface; the inn goes with it, as it does for
  // bank accounts and their settlement accounts.
  Task<std::string> delete_branch(std::string token, std::string inn, std::string kpp) override;
  Task<BankAccountsListPaginatedDto> list_bank_accounts(std::string token, std::string inn,
                                                        std::optional<int> page, std::optional<int> limit,
                                                        std::optional<std::string> search) override;
  Task<std::string> create_bank_account(std::string token, std::string inn,
                                        OrgBankAccountModel account) override;
  // The account to change is found from the model, while delete_bank_account() takes the
  // settlement account as a text of its own.
  Task<std::string> update_bank_account(std::string token, std::string inn,
                                        OrgBankAccountModel account) override;
  Task<std::string> delete_bank_account(std::string token, std::string inn,
                                        std::string settlement_account) override;
  Task<std::vector<std::string>> get_phones(std::string token, std::string inn) override;
  Task<std::string> create_phone(std::string token, std::string inn, std::string phone) override;
  // Phones are plain texts without ids, so the old text says which entry to change. The old one
  // comes first; swapped arguments compile and ask to change a phone that may not be there. Emails
  // work the same way.
  Task<std::string> update_phone(std::string token, std::string inn, std::string old_phone,
                                 std::string new_phone) override;
  Task<std::string> delete_phone(std::string token, std::string inn, std::string phone) override;
  Task<std::vector<std::string>> get_emails(std::string token, std::string inn) override;
  Task<std::string> create_email(std::string token, std::string inn, std::string email) override;
  Task<std::string> update_email(std::string token, std::string inn, std::string old_email,
                                 std::string new_email) override;
  Task<std::string> delete_email(std::string token, std::string inn, std::string email) override;
  // Takes only the inn, where create_org() takes a full model: the caller supplies none of the
  // organisation's data.
  Task<std::string> fetch_create(std::string token, std::string inn) override;
  Task<std::string> fetch_update(std::string token, std::string inn) override;
  Task<FetchUpdateBatchResultDto> fetch_update_batch(std::string token,
                                                     std::vector<std::string> inns) override;

  // UnitsApiClient (units_operations.cc).
  Task<std::vector<std::int32_t>> list_unit_ids(std::string token) override;
  Task<UnitsListPaginatedDto> list_units(std::string token, int limit, int page,
                                         std::optional<std::string> search) override;
  Task<std::vector<UnitModel>> get_unit_batch(std::string token, std::vector<std::int32_t> ids) override;
  // Answers the created unit, unlike create_ws_unit(), which answers only a message text.
  Task<UnitModel> create_unit(std::string token, std::string name, UnitDataModel units) override;
  // The file goes in as SharedBytes, while create_product_csv() takes a plain byte vector, so the
  // two file imports are not called alike.
  Task<std::string> create_units_json(std::string token, SharedBytes data) override;
  Task<std::string> update_unit(std::string token, std::int32_t id, std::string name,
                                UnitDataModel units) override;
  Task<std::string> delete_unit(std::string token, std::int32_t id) override;
  Task<DeleteUnitBatchResultDto> delete_unit_batch(std::string token, std::vector<std::int32_t> ids) override;

  // ProductsApiClient (products_operations.cc).
  Task<std::vector<std::string>> list_product_ids(std::string token) override;
  // only_active has three states: absent, true and false. Testing the optional itself tells only
  // whether it was given, so `if (only_active)` also holds for a given false; read the value as
  // well.
  Task<ProductsListPaginatedDto> list_products(std::string token, int limit, int page,
                                               std::optional<std::string> search,
                                               std::optional<bool> only_active) override;
  Task<ProductModel> get_product(std::string token, std::string id) override;
  Task<std::vector<ProductModel>> get_product_batch(std::string token, std::vector<std::string> ids) override;
  Task<std::string> create_product(std::string token, ProductTexts texts, UnitDataModel units,
                                   std::optional<std::string> inn_manufacturer) override;
  // The bytes are taken by value, so pass them with std::move; otherwise the whole file is copied
  // for the call.
  Task<CreateProductCSVResultDto> create_product_csv(std::string token,
                                                     std::vector<std::uint8_t> data) override;
  // Changes the texts only. The units have their own call, update_product_units(), so changing
  // both takes two requests, and the first can succeed while the second fails.
  Task<std::string> update_product(std::string token, std::string id, ProductTexts texts) override;
  Task<std::string> update_product_units(std::string token, std::string id, UnitDataModel units) override;
  Task<std::string> activate_product(std::string token, std::string id) override;
  Task<std::string> deactivate_product(std::string token, std::string id) override;
  // The answer is a result object and not the text that activate_product() gives. Each of the
  // three product batches has its own type, so code that shows them cannot treat them as one.
  Task<ActivateProductBatchResultDto> activate_product_batch(std::string token,
                                                             std::vector<std::string> ids) override;
  Task<DeactivateProductBatchResultDto> deactivate_product_batch(std::string token,
                                                                 std::vector<std::string> ids) override;
  Task<std::string> delete_product(std::string token, std::string id) override;
  Task<DeleteProductBatchResultDto> delete_product_batch(std::string token,
                                                         std::vector<std::string> ids) override;
  Task<ProductAnalogModel> create_analog(std::string token, NewProductAnalog analog) override;
  // Asks by product, while delete_analog() takes an id under another name. Both are strings, so
  // passing the product's id to the delete compiles.
  Task<std::vector<ProductAnalogModel>> list_analogs(std::string token, std::string product_id) override;
  Task<std::string> delete_analog(std::string token, std::string id) override;

  // LegalApiClient (legal_operations.cc; the upcoming documents and the
  // anonymous cookie consents over the HTTPS side channel).
  Task<LegalCurrentSet> get_current_legal_documents() override;
  Task<std::vector<LegalDocument>> list_upcoming_legal_documents() override;
  Task<LegalUserStatus> get_legal_status(std::string token) override;
  // Answers the same type as get_legal_status(), so the caller can replace the status it holds
  // without a second request.
  Task<LegalUserStatus> accept_legal(std::string token, LegalAcceptance acceptance) override;
  // This and the signature, archive and source downloads share one signature and one result type,
  // so only the method's name tells which file is fetched.
  Task<LegalFile> download_legal_document(std::string token, std::string id) override;
  Task<LegalFile> download_legal_signature(std::string token, std::string id) override;
  Task<std::vector<LegalDocument>> list_legal_documents(std::string token) override;
  Task<LegalDocument> save_legal_source(std::string token, std::string kind, std::string source) override;
  // The kind comes last here but first in save_legal_source(), and all of these arguments are
  // strings.
  Task<LegalDocument> fork_legal_document(std::string token, std::string document_id,
                                          std::string kind) override;
  Task<LegalFile> download_legal_archive(std::string token, std::string id) override;
  Task<LegalFile> download_legal_source(std::string token, std::string id) override;
  Task<void> delete_legal_document(std::string token, std::string id) override;
  Task<std::vector<UserLegalConsent>> list_my_legal_consents(std::string token) override;
  // One call records both answers: a refusal is sent with granted = false and is not expressed by
  // leaving the call out. Consent id, page address and policy version are all strings, with the
  // bool between the first two.
  Task<void> record_cookie_consent(std::string token, std::string consent_id, bool granted,
                                   std::string page_url, std::string policy_version) override;
  Task<std::vector<AnonymousCookieConsent>> list_anonymous_cookie_consents(std::string token) override;
  Task<std::vector<AnonymousCookieConsent>> anonymous_cookie_consent_history(std::string token,
                                                                             std::string consent_id) override;
  // Withdrawing and deleting are separate calls on the same consent id; the one below is for a
  // consent that is already withdrawn.
  Task<void> withdraw_anonymous_cookie_consent(std::string token, std::string consent_id) override;
  Task<void> delete_withdrawn_anonymous_cookie_consent(std::string token, std::string consent_id) override;

  // DocumentsApiClient (documents_operations.cc).
  Task<DocumentModel> upload_document(std::string token, DocumentUpload upload) override;
  Task<DocumentModel> get_document(std::string token, std::string id) override;
  Task<std::vector<DocumentModel>> list_documents_by_entity(std::string token, std::string entity_id,
                                                            std::string entity_type) override;
  Task<DocumentContentDto> download_document(std::string token, std::string id) override;
  // Takes the entity as well as the document, since it concerns the link between the two;
  // delete_document() takes the document's id alone.
  Task<void> unlink_document(std::string token, std::string entity_id, std::string entity_type,
                             std::string id) override;
  Task<std::string> delete_document(std::string token, std::string id) override;
  Task<DocumentModel> update_document_filename(std::string token, std::string filename,
                                               std::string id) override;

  // OmbrelApiClient (ombrel_operations.cc).
  Task<OmbrelConvertResultModel> convert(std::string token, SharedBytes data, std::string filename) override;
  Task<OmbrelConversionsListDto> list_conversions(std::string token, OmbrelConversionQuery query) override;
  // The source and the result of a conversion are fetched with the same id and arrive as the same
  // type.
  Task<OmbrelFileDataModel> download_source(std::string token, std::string id) override;
  Task<OmbrelFileDataModel> download_result(std::string token, std::string id) override;
  Task<std::string> delete_conversion(std::string token, std::string id) override;
  Task<OmbrelConversionModel> update_conversion_name(std::string token, std::string id,
                                                     std::string name) override;

  // BillingApiClient (billing_operations.cc): gRPC, and the HTTPS side
  // channel for promo codes, dated plan changes and revisions.
  Task<BillingPolicyModel> get_billing_policy(std::string token) override;
  // Takes the same model that get_billing_policy() answers. To change one field, read the policy,
  // edit it and hand all of it back.
  Task<BillingPolicyModel> save_billing_policy(std::string token, BillingPolicyModel policy) override;
  // Sends the wanted state and not a toggle, so repeating the call asks for the same state again.
  Task<std::string> set_plan_purchasable(std::string token, std::string id, bool purchasable) override;
  Task<BillingPlanModel> get_plan(std::string token, std::string id) override;
  // The limit is required and comes before the optional page. Both are 64-bit here, while the
  // organisation lists use int.
  Task<ListPlansResponseDto> list_plans(std::string token, std::int64_t limit,
                                        std::optional<std::int64_t> page, std::optional<std::string> search,
                                        std::optional<std::string> workspace_id) override;
  Task<std::string> create_plan(std::string token, PlanDraft draft) override;
  // Revisions go over the HTTPS side channel, so the stubs and the renewal of the gRPC channel
  // play no part in them.
  Task<std::vector<PlanRevision>> list_plan_revisions(std::string token, std::string plan_id) override;
  Task<std::string> update_plan_revision(std::string token, PlanRevisionChange change) override;
  // A revision is named together with its plan, plan first. Both ids are strings, so a swapped
  // pair compiles.
  Task<std::string> delete_plan_revision(std::string token, std::string plan_id,
                                         std::string revision_id) override;
  Task<std::string> update_plan(std::string token, std::string id, PlanTerms terms) override;
  Task<std::string> activate_plan(std::string token, std::string id) override;
  // The batch answers a BatchResultDto where activate_plan() answers a text. Look at its errors as
  // well as its count before telling the user that every plan was changed.
  Task<BatchResultDto> activate_plan_batch(std::string token, std::vector<std::string> ids) override;
  Task<std::string> de_activate_plan(std::string token, std::string id) override;
  Task<BatchResultDto> de_activate_plan_batch(std::string token, std::vector<std::string> ids) override;
  Task<std::string> delete_plan(std::string token, std::string id) override;
  Task<BatchResultDto> delete_plan_batch(std::string token, std::vector<std::string> ids) override;
  // Takes a page but no limit, so the size of a page is not the caller's choice.
  Task<PaginatedPromoCodes> list_promos(std::string token, std::int64_t page,
                                        std::optional<std::string> search) override;
  Task<PromoCode> create_promo(std::string token, PromoCodeDraft draft) override;
  Task<PromoCode> update_promo(std::string token, PromoCodeChange change) override;
  Task<std::string> activate_promo(std::string token, std::string id) override;
  Task<BatchResultDto> activate_promo_batch(std::string token, std::vector<std::string> ids) override;
  Task<std::string> deactivate_promo(std::string token, std::string id) override;
  Task<BatchResultDto> deactivate_promo_batch(std::string token, std::vector<std::string> ids) override;
  Task<std::string> delete_promo(std::string token, std::string id) override;
  Task<BatchResultDto> delete_promo_batch(std::string token, std::vector<std::string> ids) override;
  Task<ListSubscriptionsResponseDto> list_subscriptions(std::string token, std::string workspace_id) override;
  // refund_statement_accepted also appears in transfer_ownership() and set_delete_workspace(). A
  // caller gets the statement to show from preview_refund_statement() and passes the user's answer
  // here.
  Task<PlanChangeResult> change_plan(std::string token, std::string workspace_id, std::string plan_id,
                                     bool refund_statement_accepted) override;
  // One preview serves several actions, which is why its last two arguments are optional: a plan
  // belongs to a change of plan and a new owner's email to a transfer. Pass std::nullopt for the
  // one that does not apply.
  Task<RefundStatementPreview> preview_refund_statement(std::string token, std::string workspace_id,
                                                        RefundStatementAction action,
                                                        std::optional<std::string> plan_id,
                                                        std::optional<std::string> new_owner_email) override;
  Task<BillingInvoice> pay_invoice(std::string token, std::string invoice_id) override;
  Task<std::vector<BillingInvoice>> list_invoices(std::string token, std::string workspace_id) override;
  Task<std::vector<BillingPayment>> list_payments(std::string token, std::string workspace_id) override;
  // Workspace, plan and refund mode are three strings in a row. The mode is plain text, so a
  // misspelled one is not caught by the compiler.
  Task<std::string> admin_set_plan(std::string token, std::string workspace_id, std::string plan_id,
                                   std::string refund_mode) override;
  Task<BillingNumbers> my_billing_numbers(std::string token, std::vector<std::string> workspace_ids) override;
  // Looks up by numbers, while the admin calls below take a workspace id as text. Both numbers
  // have the same type, so a user's number in the second place compiles and searches workspaces;
  // pass std::nullopt for the one not used.
  Task<std::vector<AdminBillingCard>> lookup_admin_billing(std::string token,
                                                           std::optional<std::int64_t> user_no,
                                                           std::optional<std::int64_t> workspace_no) override;
  // Holding, refunding and releasing each answer an AdminBillingCard, so the view can take the new
  // card from the answer without another lookup.
  Task<AdminBillingCard> admin_hold_workspace(std::string token, std::string workspace_id,
                                              std::string comment) override;
  Task<AdminBillingCard> admin_refund_frozen(std::string token, std::string workspace_id) override;
  Task<AdminBillingCard> admin_release_hold(std::string token, std::string workspace_id) override;

  // WorkspaceApiClient (workspace_operations.cc).
  Task<TokenPairModel> connect(std::string token, std::string workspace_id) override;
  Task<TokenPairModel> create_and_connect(std::string token, std::string name,
                                          std::string description) override;
  Task<TokenPairModel> connect_by_invite(std::string token, std::string invite_token) override;
  Task<std::string> disconnect(std::string token) override;
  Task<std::string> add_member_by_email(std::string token, std::string workspace_id, std::string email,
                                        std::int64_t acl) override;
  // The page is optional but the limit is not, and the limit comes first.
  Task<ListMembersResponseDto> list_members(std::string token, std::string workspace_id, std::int64_t limit,
                                            std::optional<std::int64_t> page,
                                            std::optional<std::string> search) override;
  Task<std::string> update_member_acl(std::string token, std::string workspace_id, std::string member_id,
                                      std::int64_t new_acl) override;
  // Names the new owner by email, while update_member_acl() and remove_member() take a member id.
  Task<std::string> transfer_ownership(std::string token, std::string workspace_id,
                                       std::string new_owner_email, bool refund_statement_accepted) override;
  Task<std::string> remove_member(std::string token, std::string workspace_id,
                                  std::string member_id) override;
  Task<std::string> update_workspace(std::string token, std::string workspace_id, std::string name,
                                     std::string description) override;
  Task<std::string> activate_workspace(std::string token, std::string workspace_id,
                                       std::string reason) override;
  Task<std::string> de_activate_workspace(std::string token, std::string workspace_id,
                                          std::string reason) override;
  // This step has a counterpart in un_delete_workspace(), and delete_workspace() has none in this
  // interface. The three also differ in what they take: the refund answer, a reason, and nothing
  // beyond the workspace.
  Task<std::string> set_delete_workspace(std::string token, std::string workspace_id,
                                         bool refund_statement_accepted) override;
  Task<std::string> un_delete_workspace(std::string token, std::string workspace_id,
                                        std::string reason) override;
  Task<std::string> delete_workspace(std::string token, std::string workspace_id) override;
  Task<ListWorkspacesDetailResponseDto> list_workspaces_paginated(std::string token, std::int64_t limit,
                                                                  std::int64_t page,
                                                                  std::optional<std::string> search) override;
  Task<std::vector<std::string>> list_all_workspace_ids(std::string token) override;
  // Same signature and result as list_workspaces_paginated(), so choosing the wrong one is not a
  // compile error.
  Task<ListWorkspacesDetailResponseDto> list_workspaces_paginated_root(
      std::string token, std::int64_t limit, std::int64_t page, std::optional<std::string> search) override;
  // max_uses is an optional number, so 0 is a given value and differs from std::nullopt. Use
  // std::nullopt, never 0, to leave it out.
  Task<std::string> create_invite(std::string token, std::string workspace_id, std::int64_t acl,
                                  std::optional<int> max_uses,
                                  std::optional<std::string> expires_at) override;
  // There is a limit but no page: with 80 invites and a limit of 50, one answer cannot show them
  // all, and only a larger limit or a search reaches the others. list_activity_journal() has a
  // limit and no search either.
  Task<ListInvitesResponseDto> list_invites(std::string token, std::string workspace_id, std::int64_t limit,
                                            std::optional<std::string> search) override;
  Task<ListActivityJournalResponseDto> list_activity_journal(std::string token, std::string workspace_id,
                                                             std::int64_t limit) override;
  Task<std::string> deactivate_invite(std::string token, std::string workspace_id,
                                      std::string invite_id) override;

  // WsOrgsApiClient (ws_orgs_operations.cc).
  Task<ListWsOrgsResponseDto> list_ws_orgs(std::string token, int page, int limit,
                                           std::optional<std::string> search) override;
  Task<WsOrgModel> get_ws_org(std::string token, std::string inn) override;
  // Takes the inn alone and answers the workspace's own model, which is a different type from the
  // OrgModel of the global calls.
  Task<WsOrgModel> copy_global_org(std::string token, std::string inn) override;
  Task<std::string> update_ws_org(std::string token, WsOrgUpdate update) override;
  Task<std::string> delete_ws_org(std::string token, std::string inn) override;
  Task<DeleteWsOrgBatchResultDto> delete_ws_org_batch(std::string token,
                                                      std::vector<std::string> inns) override;
  Task<ListWsBranchesResponseDto> list_ws_branches(std::string token, std::string inn,
                                                   std::optional<int> page, std::optional<int> limit,
                                                   std::optional<std::string> search) override;
  // A workspace branch is given as two texts, kpp and then address, where create_branch() takes a
  // model.
  Task<std::string> create_ws_branch(std::string token, std::string inn, std::string kpp,
                                     std::string address_full) override;
  Task<std::string> update_ws_branch(std::string token, std::string inn, std::string kpp,
                                     std::string address_full) override;
  Task<std::string> delete_ws_branch(std::string token, std::string inn, std::string kpp) override;
  Task<ListWsBankAccountsResponseDto> list_ws_bank_accounts(std::string token, std::string inn,
                                                            std::optional<int> page, std::optional<int> limit,
                                                            std::optional<std::string> search) override;
  // No inn is passed beside the account, unlike in create_bank_account(), so the input itself has
  // to say which organisation it belongs to.
  Task<std::string> create_ws_bank_account(std::string token, WsBankAccountInput account) override;
  Task<std::string> update_ws_bank_account(std::string token, WsBankAccountInput account) override;
  Task<std::string> delete_ws_bank_account(std::string token, std::string inn,
                                           std::string settlement_account) override;
  Task<std::vector<std::string>> get_ws_phones(std::string token, std::string inn) override;
  Task<std::string> create_ws_phone(std::string token, std::string inn, std::string phone) override;
  Task<std::string> update_ws_phone(std::string token, std::string inn, std::string old_phone,
                                    std::string new_phone) override;
  Task<std::string> delete_ws_phone(std::string token, std::string inn, std::string phone) override;
  Task<std::vector<std::string>> get_ws_emails(std::string token, std::string inn) override;
  Task<std::string> create_ws_email(std::string token, std::string inn, std::string email) override;
  Task<std::string> update_ws_email(std::string token, std::string inn, std::string old_email,
                                    std::string new_email) override;
  Task<std::string> delete_ws_email(std::string token, std::string inn, std::string email) override;

  // WsStocksApiClient (ws_stocks_operations.cc).
  Task<std::vector<StockModel>> list_top_level_stocks(std::string token) override;
  Task<std::vector<StockModel>> list_next_level_stocks(std::string token, std::string parent_id) override;
  Task<ListStockProductsResponseDto> list_products_paginated(std::string token, std::string stock_id,
                                                             int page, int limit,
                                                             std::optional<std::string> search) override;
  Task<std::vector<StockModel>> list_stock_subtree(std::string token, std::string parent_id) override;
  Task<std::string> create_stock(std::string token, std::string inn, std::string name, std::string path,
                                 bool is_provider) override;
  Task<std::string> update_stock(std::string token, std::string id, std::string name) override;
  // The stock to move comes first and its new parent second. Swapped, the call compiles and asks
  // to put the parent below its child.
  Task<std::string> move_stock(std::string token, std::string id, std::string new_parent_id) override;
  Task<std::string> delete_stock(std::string token, std::string id) override;
  Task<std::string> block_stock(std::string token, std::string id) override;
  Task<std::string> unblock_stock(std::string token, std::string id) override;
  // The quantity is a decimal text and goes out unchanged; passing it through a double would lose
  // exactness, since 0.1 has no exact binary form. Product, quantity, stock and user are four
  // strings in a row, so the order needs care.
  Task<std::string> create_journal_entry(std::string token, std::string product_id, std::string quantity,
                                         std::string stock_dt_id, std::string user_id,
                                         std::optional<std::string> note,
                                         std::optional<std::vector<std::string>> document_ids) override;
  // A batch can finish with some items refused, so read the errors even when the task succeeds.
  // Only a batch that did nothing because of a lapsed sign-in becomes an UNAUTHENTICATED failure.
  // That one can be repeated after renewal, whereas repeating a partly applied move would move
  // goods twice.
  Task<MoveProductResultDto> move_product(std::string token, std::string from_stock_id,
                                          std::string to_stock_id, std::vector<MoveProductItemDto> items,
                                          std::string user_id, std::optional<std::string> note,
                                          std::optional<std::vector<std::string>> document_ids) override;
  Task<MoveProductResultDto> inventory_stock(std::string token, std::string stock_id,
                                             std::vector<InventoryItemDto> items, std::string user_id,
                                             std::optional<std::string> note,
                                             std::optional<std::vector<std::string>> document_ids) override;
  // The answer is the new reversal entry, so its id is not the entry_id that was passed in.
  // delete_journal_entry() is the different operation that takes an entry away.
  Task<StockJournalModel> storno_journal_entry(std::string token, std::string entry_id, std::string user_id,
                                               std::optional<std::string> note,
                                               std::optional<std::vector<std::string>> document_ids) override;
  Task<std::vector<std::string>> list_journal_ids(std::string token) override;
  Task<std::string> delete_journal_entry(std::string token, std::string id) override;
  Task<MoveProductResultDto> delete_journal_batch(std::string token, std::vector<std::string> ids) override;
  // A filter of "" counts as absent, so passing an empty product_id does not narrow the list. As
  // the page is fixed, a journal of 130 matching entries shows its newest 100 and the other 30
  // need a narrower filter.
  Task<ListJournalResponseDto> list_journal(std::string token, std::optional<std::string> product_id,
                                            std::optional<std::string> stock_id,
                                            std::optional<std::string> supply_plan_id) override;
  // With 20 rows a page, 45 matching rows take three pages, the last with 5.
  Task<ListJournalFullResponseDto> list_journal_full(std::string token, int page,
                                                     std::optional<std::string> search) override;
  // Takes no page or search; list_products_paginated() is the call for reading a stock's products
  // in parts.
  Task<std::vector<StockProductEntryModel>> get_stock_balances(std::string token,
                                                               std::string stock_id) override;
  // Carries a file but runs under the default deadline and not the longer one for file transfers,
  // so a big import has less time than an avatar upload.
  Task<MoveProductResultDto> add_product_csv(std::string token, SharedBytes data, std::string stock_id,
                                             std::string user_id,
                                             std::optional<std::vector<std::string>> document_ids) override;
  // Same signature as add_product_csv(): a mix-up compiles and runs the file through the other
  // operation.
  Task<MoveProductResultDto> inventory_csv(std::string token, SharedBytes data, std::string stock_id,
                                           std::string user_id,
                                           std::optional<std::vector<std::string>> document_ids) override;

  // WsUnitsApiClient (ws_units_operations.cc).
  Task<ListWsUnitsResponseDto> list_ws_units(std::string token, int limit, int page,
                                             std::optional<std::string> search) override;
  Task<std::vector<std::int32_t>> list_ws_unit_ids(std::string token) override;
  Task<std::vector<WsUnitModel>> get_ws_unit_batch(std::string token, std::vector<std::int32_t> ids) override;
  // The answer is the server's message, so a caller that needs the new unit's id has to read the
  // units again.
  Task<std::string> create_ws_unit(std::string token, std::string name, UnitDataModel units) override;
  Task<std::string> create_ws_unit_json(std::string token, SharedBytes data) override;
  // Name and units go in one request, so there is no separate call for either, and a caller
  // changing one passes the current value of the other.
  Task<std::string> update_ws_unit(std::string token, std::int32_t id, std::string name,
                                   UnitDataModel units) override;
  Task<std::string> delete_ws_unit(std::string token, std::int32_t id) override;
  // The errors come back as the server sent them, so a task that completes does not prove that
  // each unit was deleted.
  Task<DeleteWsUnitBatchResultDto> delete_ws_unit_batch(std::string token,
                                                        std::vector<std::int32_t> ids) override;

  // WsSupplyPlansApiClient (ws_supply_plans_operations.cc).
  Task<ListSupplyPlansPaginatedResponseDto> list_supply_plans_paginated(std::string token,
                                                                        std::string target_id) override;
  // Unlike the CSV import below, this does not turn a lapsed session into a failure; it shows up
  // among the errors, and the caller has to deal with it.
  Task<BatchResultDto> delete_supply_plan_batch(std::string token, std::vector<std::string> ids) override;
  Task<std::string> create_supply_plan(std::string token, NewSupplyPlan plan) override;
  // Only an import that counted 0 is reported as a lapsed session, and that makes the second
  // attempt harmless: nothing was stored the first time. With a count above 0 the result is handed
  // back with its errors.
  Task<BatchResultDto> create_supply_plan_csv(std::string token, SupplyPlanCsvImport import) override;
  Task<std::string> update_supply_plan(std::string token, SupplyPlanChange change) override;
  Task<SubstitutionModel> create_substitution(std::string token, NewSubstitution substitution) override;
  // An empty plan_id widens the list to all positions, so an id that was never filled in gives too
  // many rows and no error. Cancelled substitutions are included; leave them out when adding up
  // what is in force.
  Task<ListSubstitutionsPaginatedResponseDto> list_substitutions(std::string token,
                                                                 std::string plan_id) override;
  // Answers the substitution in its cancelled state, which can replace the row on screen, since
  // the list keeps cancelled ones too.
  Task<SubstitutionModel> cancel_substitution(std::string token, std::string id) override;

  // WsReportsApiClient (ws_reports_operations.cc).
  Task<SupplyFulfillmentResponseDto> get_supply_fulfillment(std::string token, std::string stock_id) override;
  Task<SupplyFulfillmentResponseDto> get_over_supply(std::string token, std::string stock_id) override;
  // An empty list is not replaced by the list of all stocks; decide before the call what an empty
  // choice should mean.
  Task<MultiStockBalanceResponseDto> get_multi_stock_balance(std::string token,
                                                             std::vector<std::string> stock_ids) override;
  Task<SupplyStatementResponseDto> get_supply_statement(std::string token, std::string supply_stock_id,
                                                        std::vector<std::string> stock_ids) override;
  // Asks by inn, while the neighbouring reports take stock ids; both are strings.
  Task<ReportStockBalanceResponseDto> get_org_balance(std::string token, std::string inn) override;
  Task<TurnoverResponseDto> get_turnover(std::string token, ReportPeriod period,
                                         std::string stock_id) override;
  // Stock before product. get_product_movements() gives the same result type for a product over
  // all stocks, so use that one instead of passing an empty stock id.
  Task<ProductCardResponseDto> get_product_card(std::string token, ReportPeriod period, std::string stock_id,
                                                std::string product_id) override;
  Task<ProductCardResponseDto> get_product_movements(std::string token, ReportPeriod period,
                                                     std::string product_id) override;
  // The direction matters: swapping source and destination gives the movements the other way, a
  // valid report and not an error.
  Task<StockTransfersResponseDto> get_stock_transfers(std::string token, ReportPeriod period,
                                                      std::string source_stock_id,
                                                      std::string dest_stock_id) override;
  Task<StockTransfersResponseDto> get_incoming(std::string token, ReportPeriod period,
                                               std::string stock_id) override;
  Task<StockTransfersResponseDto> get_outgoing(std::string token, ReportPeriod period,
                                               std::string stock_id) override;
  // The provider, target and summary reports share one result type, so one view can show all
  // three. The first two narrow by an id and the summary takes none.
  Task<SettlementResponseDto> get_settlement_by_provider(std::string token, std::string provider_id) override;
  Task<SettlementResponseDto> get_settlement_by_target(std::string token, std::string target_id) override;
  Task<SettlementResponseDto> get_settlement_summary(std::string token) override;
  // Target first, creditor second. The creditor has to be a top-level stock, such as
  // list_top_level_stocks() answers.
  Task<OrganizationDebtsResponseDto> get_organization_debts(std::string token, std::string target_id,
                                                            std::string creditor_id) override;
  Task<InventoryReportResponseDto> get_inventory_report(std::string token, ReportPeriod period,
                                                        std::string stock_id) override;
  // Has no stock argument because it covers the whole workspace, whereas get_inventory_report() is
  // for one stock.
  Task<StornoReportResponseDto> get_storno_report(std::string token, ReportPeriod period) override;
  Task<UserActivityResponseDto> get_user_activity(std::string token, ReportPeriod period) override;
  Task<AbcAnalysisResponseDto> get_abc_analysis(std::string token, ReportPeriod period,
                                                std::string stock_id) override;

  // RootApiClient (root_operations.cc).
  Task<void> block_user(std::string token, std::string id) override;
  Task<void> unblock_user(std::string token, std::string id) override;
  Task<UsersListPaginatedDto> list_users(std::string token, std::int32_t page, std::int32_t limit,
                                         std::optional<std::string> search) override;
  // Unlike get_current_user(), this names the user by id; the token is that of the caller.
  Task<UserModel> get_user(std::string token, std::string id) override;
  // Takes no password; change_password_admin() is the call that sets one for a user. Here the
  // email comes right after the token, while update_user() has the id in that place.
  Task<std::string> create_user(std::string token, std::string email, std::string name, std::int64_t acl,
                                std::string language) override;
  Task<std::string> update_user(std::string token, std::string id, std::string email, std::string name,
                                std::int64_t acl) override;
  Task<void> change_password_admin(std::string token, std::string id, std::string new_password) override;
  Task<AvatarModel> upload_user_avatar(std::string token, std::string id, std::vector<std::uint8_t> data,
                                       std::string filename) override;
  Task<void> delete_user_avatar(std::string token, std::string id) override;
  // Has the same arguments as erase_user(), a separate operation, and both want a reason. Check
  // which one is meant, because the compiler cannot.
  Task<void> delete_user(std::string token, std::string id, std::string reason) override;
  // Answers nothing, in contrast to the batches that return counts and errors, so the caller
  // cannot tell from the result which ids were changed. Read the users again if that matters.
  Task<void> block_users_array(std::string token, std::vector<std::string> ids) override;
  Task<void> unblock_users_array(std::string token, std::vector<std::string> ids) override;
  Task<std::vector<std::string>> list_user_ids(std::string token, std::optional<std::string> search) override;
  Task<void> erase_user(std::string token, std::string id, std::string reason) override;
  Task<void> erase_users_array(std::string token, std::vector<std::string> ids, std::string reason) override;
  Task<DeletionJournalPage> search_deletion_journal(std::string token, std::string target_user_id,
                                                    std::int32_t page, std::int32_t limit) override;
  Task<DeletedUsersPage> list_deleted_users(std::string token, std::int32_t page,
                                            std::int32_t limit) override;
  Task<std::vector<UserAuditMatch>> search_user_audit(std::string token, std::string email) override;
  Task<std::vector<UserConsentAuditItem>> get_user_consents_root(std::string token, std::string id) override;
  // Page and limit are optional here, though list_users() requires both.
  Task<UserBillingAudit> get_user_billing_root(std::string token, std::string id,
                                               std::optional<std::int32_t> page,
                                               std::optional<std::int32_t> limit) override;

  // NotificationsApiClient (notification_operations.cc).
  Task<NotificationsListDto> list_notifications(std::string token, std::int32_t page, std::int32_t limit,
                                                bool only_unread, std::string language,
                                                std::optional<std::string> platform,
                                                std::optional<std::string> version) override;
  Task<std::int64_t> get_notifications_unread_count(std::string token, std::string language,
                                                    std::optional<std::string> platform,
                                                    std::optional<std::string> version) override;
  Task<void> mark_notification_read(std::string token, std::string id) override;
  Task<MarkNotificationsReadBatchResult> mark_notifications_read_batch(std::string token,
                                                                       std::vector<std::string> ids) override;
  Task<void> mark_all_notifications_read(std::string token) override;
  // Seven strings follow the token, so check each place. p256dh and auth are the subscription keys
  // of the Web Push standard. The endpoint is what unregister_push_device() takes later, so the
  // caller has to be able to supply it again.
  Task<void> register_push_device(std::string token, std::string platform, std::string endpoint,
                                  std::string language, std::string version, std::string p256dh,
                                  std::string auth, std::string user_agent) override;
  Task<void> unregister_push_device(std::string token, std::string endpoint) override;
  Task<BroadcastTemplateModel> create_broadcast_template(std::string token,
                                                         BroadcastTemplateInput input) override;
  Task<BroadcastTemplatesListDto> list_broadcast_templates(std::string token, std::int32_t page,
                                                           std::int32_t limit) override;
  Task<BroadcastTemplateModel> get_broadcast_template(std::string token, std::string id) override;
  // Takes the same input type as the creation, so an edit starts from the full template content
  // and not from a list of changed fields.
  Task<BroadcastTemplateModel> update_broadcast_template(std::string token, std::string id,
                                                         BroadcastTemplateInput input) override;
  Task<BroadcastBatchDeletedResult> delete_broadcast_templates_batch(std::string token,
                                                                     std::vector<std::string> ids) override;
  Task<BroadcastModel> create_broadcast(std::string token, CreateBroadcastInput input) override;
  // The status stands between page and limit, unlike in the issue lists, where it comes last.
  Task<BroadcastsListDto> list_broadcasts(std::string token, std::int32_t page,
                                          std::optional<std::string> status, std::int32_t limit) override;
  Task<BroadcastReportPageDto> get_broadcast_report(std::string token, std::string id, std::int32_t page,
                                                    std::int32_t limit) override;
  Task<BroadcastRecipientsListDto> list_broadcast_recipients(std::string token, std::string id,
                                                             std::int32_t page, std::int32_t limit,
                                                             std::optional<std::string> search) override;
  Task<BroadcastModel> cancel_broadcast(std::string token, std::string id) override;
  Task<BroadcastBatchCanceledResult> cancel_broadcasts_batch(std::string token,
                                                             std::vector<std::string> ids) override;
  Task<BroadcastBatchDeletedResult> delete_broadcasts_batch(std::string token,
                                                            std::vector<std::string> ids) override;
  // Purges within one broadcast: the broadcast id is a single text and only the users are a list.
  Task<BroadcastBatchDeletedResult> purge_broadcast_recipients_batch(
      std::string token, std::string broadcast_id, std::vector<std::string> user_ids) override;
  // Two lists of the same type, issues first. Nothing ties the first issue to the first user;
  // admin_purge_recipients_batch() takes explicit pairs.
  Task<BroadcastBatchDeletedResult> purge_issue_inbox_batch(std::string token,
                                                            std::vector<std::string> issue_ids,
                                                            std::vector<std::string> user_ids) override;
  // The order differs from list_notifications(): the unread flag comes before the page, and the
  // language stands between page and limit. bool and int convert into each other silently, so a
  // call copied from there can compile with wrong values.
  Task<NotificationsListDto> admin_list_notifications(std::string token, std::optional<std::string> user_id,
                                                      bool only_unread, std::int32_t page,
                                                      std::string language, std::int32_t limit) override;
  Task<BroadcastBatchDeletedResult> admin_purge_recipients_batch(
      std::string token, std::vector<InboxRecipientPair> pairs) override;

  // IssuesApiClient (issue_operations.cc). Calls that carry files get the
  // file-transfer deadline.
  Task<IssueModel> create_issue(std::string token, std::optional<std::string> workspace_id,
                                std::string summary, std::string description, std::string filename,
                                SharedBytes data, std::vector<IssueAttachment> files) override;
  // Same signature and result as list_issues(), so using one in place of the other is not caught
  // by the compiler.
  Task<IssuesListDto> list_my_issues(std::string token, std::int32_t page, std::int32_t limit,
                                     std::optional<std::string> status) override;
  Task<IssuesListDto> list_issues(std::string token, std::int32_t page, std::int32_t limit,
                                  std::optional<std::string> status) override;
  Task<IssueModel> get_issue(std::string token, std::string id) override;
  Task<IssueLogFileDto> download_issue_log(std::string token, std::string id) override;
  // Needs the issue as well as the file, issue first; download_issue_log() needs only the issue.
  // Both answer the same type.
  Task<IssueLogFileDto> download_issue_file(std::string token, std::string issue_id,
                                            std::string file_id) override;
  Task<IssueModel> create_issue_comment(std::string token, std::string id, std::string body,
                                        std::vector<IssueAttachment> files) override;
  Task<IssueCommentPollDto> poll_issue_comments(std::string token, std::string id,
                                                std::string after) override;
  Task<void> resolve_issue(std::string token, std::string id, std::optional<std::string> note,
                           std::vector<IssueAttachment> files) override;
  // The one note and the one set of files go with all the ids. Issues that need different notes
  // have to be resolved by separate calls.
  Task<ResolveIssuesBatchResult> resolve_issues_batch(std::string token, std::vector<std::string> ids,
                                                      std::optional<std::string> note,
                                                      std::vector<IssueAttachment> files) override;
  // One body is used for all the issues listed, as with the note above.
  Task<CreateIssueCommentsBatchResult> create_issue_comments_batch(
      std::string token, std::vector<std::string> ids, std::string body,
      std::vector<IssueAttachment> files) override;
  Task<void> withdraw_issue(std::string token, std::string id, std::optional<std::string> reason) override;
  Task<void> delete_issue(std::string token, std::string id) override;
  Task<DeleteIssuesBatchResult> delete_issues_batch(std::string token, std::vector<std::string> ids) override;
  Task<void> delete_issue_resolution(std::string token, std::string id) override;
  Task<DeleteIssuesBatchResult> delete_issue_resolutions_batch(std::string token,
                                                               std::vector<std::string> ids) override;
  // The issue's id comes first and the comment's id second; delete_issue() takes just the first.
  Task<void> delete_issue_comment(std::string token, std::string id, std::string comment_id) override;

  // The call path of every operation. `name` is "Service.Method"; `method`
  // is the stub's PrepareAsync method.
  template <typename Stub, typename Request, typename Reply>
  Task<Reply> call_rpc(std::string name, Request request, CallOptionsSpec options,
                       std::type_identity_t<Stub>* stub, UnaryMethod<Stub, Request, Reply> method);
  // The same for a request that carries file content: `build` makes the
  // request on a worker, where its log view and its wire bytes are made too,
  // so neither the copy of the content into the request nor its
  // serialisation runs on the main loop. The call starts with the wire
  // bytes, handed over by move (the method is found by `name`).
  template <typename Reply, typename Request>
  Task<Reply> call_rpc_off_loop(std::string name, std::function<Request()> build, CallOptionsSpec options);

 private:
  // Decides by the RPC's name whether the content may be logged, so a new RPC with secrets in its
  // request must be known to redact_sensitive_rpc().
  void log_rpc_request(std::string_view name, const google::protobuf::Message& request);
  // Logs a view that is already made. It applies no redaction itself, so whoever builds the view
  // must do so.
  void log_rpc_request_payload(std::string_view name, LogValue payload);
  // Starts and awaits a call whose state holds its reader's request; the
  // outcome is in the state.
  template <typename Request, typename Reply, typename Start>
  Task<void> await_call(std::string name, std::shared_ptr<UnaryCallState<Request, Reply>> state,
                        CallOptionsSpec options, Start start, bool off_loop);
  void log_rpc_reply(std::string_view name, const google::protobuf::Message& reply);
  // For failures that come as an exception and have no gRPC status; those with a status go to
  // rpc_failed().
  void log_rpc_other_failure(std::string_view name, const std::exception_ptr& error);
  // Logs a failed call and converts it.
  ApiException rpc_failed(std::string_view name, const grpc::Status& status,
                          const grpc::ClientContext& context);
  // Must run before the call starts, because deadline and metadata are read from the context at
  // that point. It uses no member, hence static.
  static void apply_call_options(grpc::ClientContext& context, const CallOptions& options);

  // Where the calls finish; made with the channel, stopped after it.
  GrpcCompletionQueue& completions() const { return *completions_; }

  std::string rest_base_url_;
  // Declared before the channel and the stubs so that it is destroyed after them. It is made once
  // and serves all the channels that follow.
  mutable std::unique_ptr<GrpcCompletionQueue> completions_;
  // Made on first use from the source, and again when it has aged (UI
  // thread only).
  ChannelSource channel_source_;
  // A reference, so the clock passed in must outlive the client.
  const Clock& clock_;
  // Asked on each stubs() call whether the channel has to be renewed.
  mutable ApiChannelAge channel_age_;
  // Mutable, like the stubs, because the const accessors build it on demand. While it is null,
  // neither the queue nor the stubs exist.
  mutable std::shared_ptr<grpc::Channel> channel_;
  mutable std::unique_ptr<Stubs> stubs_;
  // The set replaced by the last renewal. It keeps stub pointers taken just before the swap valid,
  // and only one old set is kept.
  mutable std::unique_ptr<Stubs> retired_stubs_;
  NetworkDebugLogStore& log_;
  // Must stay declared before https_, whose constructor is given it.
  AppErrorLocaleReader locale_;
  HttpsSideChannel https_;
};

}  // namespace app
