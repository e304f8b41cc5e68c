// RefreshingApiClient ("authorizedClient"): the session-aware ApiClient the
// repositories of a signed-in user talk to. It passes every operation to an
// inner ApiClient (the gRPC facade) and decides which token the call
// carries; the token argument a caller passes is ignored.
//
// Three wrappers:
// - with_auth_retry: the account token. An expired one (expiry not after
//   now + 5 s) is refreshed first; a refreshable authentication failure
//   refreshes once and retries once. Codes 70000/70001 open the legal gate
//   (unless notify_legal is false) and the failure stands.
// - with_ws_retry: the workspace token. Expired, or failing with 21024/21028
//   or an authentication failure: reconnect to the workspace once and retry
//   once. Never refreshes the account token itself, never opens the gate.
// - with_retry: the active token (the workspace token while one is held,
//   else the account token); renews through a reconnect inside a workspace,
//   through a refresh outside one; opens the legal gate.
// Concurrent callers share one refresh and one reconnect. The session ends
// (tokens cleared first, then the expiry handler, then
// SessionExpiredException to every waiting caller) only when the refresh
// token is empty or the refresh is refused; any other refresh failure goes
// back to the caller and the session stays.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/core/async/clock.h"
#include "app/core/async/in_flight.h"
#include "app/core/logs/network_log.h"
#include "app/data/api/api_client.h"
#include "app/data/errors/api_exception.h"
#include "app/data/refreshing/failure_check.h"
#include "app/data/tokens/jwt_access.h"
#include "app/data/tokens/session_state_error.h"

namespace app {

// Holds no token of its own: a wrapped call reads the pairs through callbacks_ when it starts, so
// a sign-in, sign-out or workspace switch takes effect on the next call. The state shared between
// calls is the two flights, which let parallel callers wait for one renewal. The wrappers are
// templates defined below the class, in the header, so that the separate operation sources can
// instantiate them for their own result types.
class RefreshingApiClient final : public ApiClient {
 public:
  // The inner operation with every argument fixed except the token.
  template <typename R>
  using TokenCall = std::function<Task<R>(std::string token)>;

  // The first four are needed by every client; the legal gate and the
  // workspace ones may be left empty (then no gate is opened, and workspace
  // calls fail for want of a workspace pair or of a way to reconnect).
  struct Callbacks {
    // Read by the account-token paths when a call starts and again in refresh_deduplicated before
    // a new refresh begins. An empty optional means signed out. Once the task from save_tokens has
    // finished, this must return the new pair: its refresh token is compared with the caller's,
    // and a stale answer would send the old token to the server again.
    std::function<std::optional<TokenPairModel>()> read_tokens;
    // Called without a test for an empty function, so it must be set. It runs inside the refresh,
    // before a waiting caller gets the pair.
    std::function<Task<void>(TokenPairModel)> save_tokens;
    // Awaited before on_session_expired. Afterwards read_tokens should return nothing, which is
    // how refresh_deduplicated stops a call that began in the old session from renewing its old
    // pair. An exception from it is logged, and the expiry handler still runs.
    std::function<Task<void>()> clear_tokens;
    // Called from inside the running refresh, so callers waiting on that refresh get their
    // SessionExpiredException only after this task has finished. A slow handler holds them all
    // back.
    std::function<Task<void>()> on_session_expired;
    // Receives 70000 or 70001 and is awaited before the failed call's exception reaches its
    // caller. Nothing here merges calls: two requests that fail with 70000 at the same time invoke
    // it twice.
    std::function<Task<void>(int code)> on_legal_required;
    // Decides what with_retry treats as the active token. An empty optional and a pair with an
    // empty access token mean the same: no workspace.
    std::function<std::optional<TokenPairModel>()> read_ws_tokens;
    // Awaited inside the reconnect, before the new pair is handed out. If it throws, the reconnect
    // fails for its waiting callers although reconnect_ws itself succeeded.
    std::function<Task<void>(TokenPairModel)> save_ws_tokens;
    // Runs inside reconnect_flight_. It must not go through with_ws_retry, or through with_retry
    // while a workspace token is held, because a renewal there would join the very reconnect that
    // is waiting for it, and neither would finish. An account-token operation such as connect does
    // not touch that flight.
    std::function<Task<TokenPairModel>()> reconnect_ws;
  };

  // inner, log and clock are kept as references and must outlive this object and the tasks it has
  // handed out, since the coroutines use them after suspension. callbacks is taken by value, so
  // later changes to the caller's copy have no effect.
  RefreshingApiClient(ApiClient& inner, NetworkDebugLogStore& log, Callbacks callbacks,
                      const Clock& clock = Clock::system());
  // A copy would have flights of its own, so two objects could refresh the same stored pair at
  // once. Declaring the copy operations deleted suppresses the implicit moves as well, which
  // matters because running coroutines hold this object's address.
  RefreshingApiClient(const RefreshingApiClient&) = delete;
  RefreshingApiClient& operator=(const RefreshingApiClient&) = delete;

  // R has to be spelled out when a lambda is passed, because it cannot be deduced from one. call
  // may run twice, so its first run must leave it fit for a second; bind_inner ensures this by
  // copying its arguments. Pass notify_legal = false for calls that the gate itself makes.
  template <typename R>
  Task<R> with_auth_retry(TokenCall<R> call, bool notify_legal = true);
  // The token is chosen when the call starts and chosen anew for a retry. A failure with 21024
  // outside a workspace therefore refreshes the account pair, while the same code with a workspace
  // pair held and reconnect_ws set leads to a reconnect.
  template <typename R>
  Task<R> with_retry(TokenCall<R> call);
  // Needs a workspace pair before it starts. Without one it throws SessionStateError even if the
  // account is signed in; it has no fall-back to the account token.
  template <typename R>
  Task<R> with_ws_retry(TokenCall<R> call);

  // AuthApiClient. Sign-in, registration, OAuth, refresh, verification and
  // reset go to the inner client directly.
  Task<TokenPairModel> login(std::string email, std::string password,
                             std::optional<LegalAcceptance> legal) override;
  Task<std::string> register_user(Registration registration) override;
  Task<OAuthStartModel> oauth_start(std::string provider, std::string redirect_uri) override;
  Task<OAuthCompleteModel> oauth_complete(OAuthCompletion completion) override;
  Task<TokenPairModel> refresh_token(std::string access_token, std::string refresh_token) override;
  Task<void> verify_email(std::string email, std::string code) override;
  Task<void> resend_verification_email(std::string email, std::string language) override;
  Task<void> request_password_reset(std::string email, std::string language) override;
  // From here to logout the operations do run in with_auth_retry, with the account token. That
  // includes logout_ws, which can therefore be called without a workspace pair.
  Task<void> logout_ws(std::string token) override;
  Task<bool> valid_access_token(std::string token) override;
  Task<void> logout(std::string token) override;

  // UserApiClient: all under with_auth_retry.
  Task<UserModel> get_current_user(std::string token) override;
  Task<void> update_name(std::string token, std::string name) override;
  Task<SelfDeletionChallenge> request_self_deletion(std::string token, std::string language) override;
  Task<void> confirm_self_deletion(std::string token, std::string code,
                                   std::optional<std::string> password) override;
  Task<void> cancel_self_deletion(std::string token) override;
  Task<void> change_password(std::string token, std::string old_password, std::string new_password,
                             std::string confirm_password) override;
  // data is a plain vector, so a 5 MB file can take 15 MB during the first attempt: once in the
  // call kept for a retry, once in the copy given to call_with, and once in the inner operation's
  // parameter.
  Task<AvatarModel> upload_avatar(std::string token, std::vector<std::uint8_t> data,
                                  std::string filename) override;
  Task<void> delete_avatar(std::string token) override;
  Task<AvatarContentDto> download_avatar(std::string token, std::optional<std::string> user_id) override;

  // InfoApiClient, CheckApiClient: direct.
  Task<std::vector<AclRoleModel>> get_acl_info() override;
  Task<std::vector<AclRoleModel>> get_acl_ws_info() override;
  Task<HealthResponseModel> health() override;

  // OrgsApiClient (refreshing_orgs_operations.cc): the account token, with
  // the legal gate.
  Task<OrgModel> get_org(std::string token, std::string inn) override;
  Task<std::vector<std::string>> list_inns(std::string token) override;
  // page comes before limit here, while list_units and list_products take limit first. Both are
  // int, so swapped arguments compile and ask for the wrong slice, for example page 50 with 1 row
  // instead of page 1 with 50.
  Task<OrgsListPaginatedDto> list_orgs(std::string token, int page, int limit,
                                       std::optional<std::string> search) override;
  Task<SearchOrgsResultDto> search_orgs(std::string token, std::string query,
                                        std::vector<std::string> status) override;
  // The wrapper does not repeat a creation after just any failure. One that is not a refreshable
  // authentication failure, such as a lost connection reported without such a code or status, goes
  // back to the caller, who has to decide whether to send it again.
  Task<std::string> create_org(std::string token, OrgModel org) override;
  Task<std::string> update_org(std::string token, OrgModel org) override;
  Task<std::string> delete_org(std::string token, std::string inn) override;
  Task<DeleteOrgBatchResultDto> delete_org_batch(std::string token, std::vector<std::string> inns) override;
  Task<BranchesListPaginatedDto> list_branches(std::string token, std::string inn, std::optional<int> page,
                                               std::optional<int> limit,
                                               std::optional<std::string> search) override;
  Task<std::string> create_branch(std::string token, std::string inn, OrgBranchModel branch) override;
  Task<std::string> update_branch(std::string token, std::string inn, OrgBranchModel branch) override;
  Task<std::string> delete_branch(std::string token, std::string inn, std::string kpp) override;
  Task<BankAccountsListPaginatedDto> list_bank_accounts(std::string token, std::string inn,
                                                        std::optional<int> page, std::optional<int> limit,
                                                        std::optional<std::string> search) override;
  Task<std::string> create_bank_account(std::string token, std::string inn,
                                        OrgBankAccountModel account) override;
  Task<std::string> update_bank_account(std::string token, std::string inn,
                                        OrgBankAccountModel account) override;
  Task<std::string> delete_bank_account(std::string token, std::string inn,
                                        std::string settlement_account) override;
  Task<std::vector<std::string>> get_phones(std::string token, std::string inn) override;
  Task<std::string> create_phone(std::string token, std::string inn, std::string phone) override;
  // The old value precedes the new one, here as in update_email and the two workspace variants.
  // Both are strings, so a swap compiles.
  Task<std::string> update_phone(std::string token, std::string inn, std::string old_phone,
                                 std::string new_phone) override;
  Task<std::string> delete_phone(std::string token, std::string inn, std::string phone) override;
  Task<std::vector<std::string>> get_emails(std::string token, std::string inn) override;
  Task<std::string> create_email(std::string token, std::string inn, std::string email) override;
  Task<std::string> update_email(std::string token, std::string inn, std::string old_email,
                                 std::string new_email) override;
  Task<std::string> delete_email(std::string token, std::string inn, std::string email) override;
  Task<std::string> fetch_create(std::string token, std::string inn) override;
  Task<std::string> fetch_update(std::string token, std::string inn) override;
  Task<FetchUpdateBatchResultDto> fetch_update_batch(std::string token,
                                                     std::vector<std::string> inns) override;

  // UnitsApiClient (refreshing_units_operations.cc): the account token, with
  // the legal gate.
  Task<std::vector<std::int32_t>> list_unit_ids(std::string token) override;
  Task<UnitsListPaginatedDto> list_units(std::string token, int limit, int page,
                                         std::optional<std::string> search) override;
  Task<std::vector<UnitModel>> get_unit_batch(std::string token, std::vector<std::int32_t> ids) override;
  Task<UnitModel> create_unit(std::string token, std::string name, UnitDataModel units) override;
  Task<std::string> create_units_json(std::string token, SharedBytes data) override;
  Task<std::string> update_unit(std::string token, std::int32_t id, std::string name,
                                UnitDataModel units) override;
  Task<std::string> delete_unit(std::string token, std::int32_t id) override;
  Task<DeleteUnitBatchResultDto> delete_unit_batch(std::string token, std::vector<std::int32_t> ids) override;

  // ProductsApiClient (refreshing_products_operations.cc): the active token.
  Task<std::vector<std::string>> list_product_ids(std::string token) override;
  Task<ProductsListPaginatedDto> list_products(std::string token, int limit, int page,
                                               std::optional<std::string> search,
                                               std::optional<bool> only_active) override;
  Task<ProductModel> get_product(std::string token, std::string id) override;
  Task<std::vector<ProductModel>> get_product_batch(std::string token, std::vector<std::string> ids) override;
  Task<std::string> create_product(std::string token, ProductTexts texts, UnitDataModel units,
                                   std::optional<std::string> inn_manufacturer) override;
  Task<CreateProductCSVResultDto> create_product_csv(std::string token,
                                                     std::vector<std::uint8_t> data) override;
  Task<std::string> update_product(std::string token, std::string id, ProductTexts texts) override;
  Task<std::string> update_product_units(std::string token, std::string id, UnitDataModel units) override;
  Task<std::string> activate_product(std::string token, std::string id) override;
  Task<std::string> deactivate_product(std::string token, std::string id) override;
  Task<ActivateProductBatchResultDto> activate_product_batch(std::string token,
                                                             std::vector<std::string> ids) override;
  Task<DeactivateProductBatchResultDto> deactivate_product_batch(std::string token,
                                                                 std::vector<std::string> ids) override;
  Task<std::string> delete_product(std::string token, std::string id) override;
  Task<DeleteProductBatchResultDto> delete_product_batch(std::string token,
                                                         std::vector<std::string> ids) override;
  Task<ProductAnalogModel> create_analog(std::string token, NewProductAnalog analog) override;
  Task<std::vector<ProductAnalogModel>> list_analogs(std::string token, std::string product_id) override;
  Task<std::string> delete_analog(std::string token, std::string id) override;

  // LegalApiClient (refreshing_legal_operations.cc): the current and
  // upcoming documents go direct (no session); the legal gate's status and
  // acceptance use the account token without the gate; the rest the account
  // token with it.
  Task<LegalCurrentSet> get_current_legal_documents() override;
  Task<std::vector<LegalDocument>> list_upcoming_legal_documents() override;
  Task<LegalUserStatus> get_legal_status(std::string token) override;
  Task<LegalUserStatus> accept_legal(std::string token, LegalAcceptance acceptance) override;
  Task<LegalFile> download_legal_document(std::string token, std::string id) override;
  Task<LegalFile> download_legal_signature(std::string token, std::string id) override;
  Task<std::vector<LegalDocument>> list_legal_documents(std::string token) override;
  Task<LegalDocument> save_legal_source(std::string token, std::string kind, std::string source) override;
  Task<LegalDocument> fork_legal_document(std::string token, std::string document_id,
                                          std::string kind) override;
  Task<LegalFile> download_legal_archive(std::string token, std::string id) override;
  Task<LegalFile> download_legal_source(std::string token, std::string id) override;
  Task<void> delete_legal_document(std::string token, std::string id) override;
  Task<std::vector<UserLegalConsent>> list_my_legal_consents(std::string token) override;
  Task<void> record_cookie_consent(std::string token, std::string consent_id, bool granted,
                                   std::string page_url, std::string policy_version) override;
  Task<std::vector<AnonymousCookieConsent>> list_anonymous_cookie_consents(std::string token) override;
  Task<std::vector<AnonymousCookieConsent>> anonymous_cookie_consent_history(std::string token,
                                                                             std::string consent_id) override;
  Task<void> withdraw_anonymous_cookie_consent(std::string token, std::string consent_id) override;
  Task<void> delete_withdrawn_anonymous_cookie_consent(std::string token, std::string consent_id) override;

  // DocumentsApiClient (refreshing_documents_operations.cc): the active token.
  Task<DocumentModel> upload_document(std::string token, DocumentUpload upload) override;
  Task<DocumentModel> get_document(std::string token, std::string id) override;
  Task<std::vector<DocumentModel>> list_documents_by_entity(std::string token, std::string entity_id,
                                                            std::string entity_type) override;
  Task<DocumentContentDto> download_document(std::string token, std::string id) override;
  // The plain id is the last argument here, after the entity's id and type, while
  // download_document and delete_document take it right after the token. Three strings in a row
  // give the compiler nothing to check.
  Task<void> unlink_document(std::string token, std::string entity_id, std::string entity_type,
                             std::string id) override;
  Task<std::string> delete_document(std::string token, std::string id) override;
  // filename precedes id here, but update_conversion_name below takes id first and name second.
  // All are strings, so a call copied from one to the other compiles with the two values
  // exchanged.
  Task<DocumentModel> update_document_filename(std::string token, std::string filename,
                                               std::string id) override;

  // OmbrelApiClient (refreshing_ombrel_operations.cc): the account token.
  Task<OmbrelConvertResultModel> convert(std::string token, SharedBytes data, std::string filename) override;
  Task<OmbrelConversionsListDto> list_conversions(std::string token, OmbrelConversionQuery query) override;
  Task<OmbrelFileDataModel> download_source(std::string token, std::string id) override;
  Task<OmbrelFileDataModel> download_result(std::string token, std::string id) override;
  Task<std::string> delete_conversion(std::string token, std::string id) override;
  Task<OmbrelConversionModel> update_conversion_name(std::string token, std::string id,
                                                     std::string name) override;

  // BillingApiClient (refreshing_billing_operations.cc): all under
  // with_auth_retry.
  Task<BillingPolicyModel> get_billing_policy(std::string token) override;
  Task<BillingPolicyModel> save_billing_policy(std::string token, BillingPolicyModel policy) override;
  Task<std::string> set_plan_purchasable(std::string token, std::string id, bool purchasable) override;
  Task<BillingPlanModel> get_plan(std::string token, std::string id) override;
  Task<ListPlansResponseDto> list_plans(std::string token, std::int64_t limit,
                                        std::optional<std::int64_t> page, std::optional<std::string> search,
                                        std::optional<std::string> workspace_id) override;
  Task<std::string> create_plan(std::string token, PlanDraft draft) override;
  Task<std::vector<PlanRevision>> list_plan_revisions(std::string token, std::string plan_id) override;
  Task<std::string> update_plan_revision(std::string token, PlanRevisionChange change) override;
  Task<std::string> delete_plan_revision(std::string token, std::string plan_id,
                                         std::string revision_id) override;
  Task<std::string> update_plan(std::string token, std::string id, PlanTerms terms) override;
  Task<std::string> activate_plan(std::string token, std::string id) override;
  Task<BatchResultDto> activate_plan_batch(std::string token, std::vector<std::string> ids) override;
  Task<std::string> de_activate_plan(std::string token, std::string id) override;
  Task<BatchResultDto> de_activate_plan_batch(std::string token, std::vector<std::string> ids) override;
  Task<std::string> delete_plan(std::string token, std::string id) override;
  Task<BatchResultDto> delete_plan_batch(std::string token, std::vector<std::string> ids) override;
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
  Task<PlanChangeResult> change_plan(std::string token, std::string workspace_id, std::string plan_id,
                                     bool refund_statement_accepted) override;
  Task<RefundStatementPreview> preview_refund_statement(std::string token, std::string workspace_id,
                                                        RefundStatementAction action,
                                                        std::optional<std::string> plan_id,
                                                        std::optional<std::string> new_owner_email) override;
  // With an expired access token the pair is renewed before the request goes out, so the payment
  // request is sent once. A second send happens only if the first came back as a refreshable
  // authentication failure.
  Task<BillingInvoice> pay_invoice(std::string token, std::string invoice_id) override;
  Task<std::vector<BillingInvoice>> list_invoices(std::string token, std::string workspace_id) override;
  Task<std::vector<BillingPayment>> list_payments(std::string token, std::string workspace_id) override;
  Task<std::string> admin_set_plan(std::string token, std::string workspace_id, std::string plan_id,
                                   std::string refund_mode) override;
  Task<BillingNumbers> my_billing_numbers(std::string token, std::vector<std::string> workspace_ids) override;
  // Two optional integers of the same type follow each other. To look up by workspace alone, pass
  // std::nullopt first; a number put there is taken as user_no.
  Task<std::vector<AdminBillingCard>> lookup_admin_billing(std::string token,
                                                           std::optional<std::int64_t> user_no,
                                                           std::optional<std::int64_t> workspace_no) override;
  Task<AdminBillingCard> admin_hold_workspace(std::string token, std::string workspace_id,
                                              std::string comment) override;
  Task<AdminBillingCard> admin_refund_frozen(std::string token, std::string workspace_id) override;
  Task<AdminBillingCard> admin_release_hold(std::string token, std::string workspace_id) override;

  // WorkspaceApiClient (refreshing_workspace_operations.cc): the account
  // token, except disconnect (active) and add_member_by_email (workspace).
  Task<TokenPairModel> connect(std::string token, std::string workspace_id) override;
  Task<TokenPairModel> create_and_connect(std::string token, std::string name,
                                          std::string description) override;
  Task<TokenPairModel> connect_by_invite(std::string token, std::string invite_token) override;
  // Under the active token, a disconnect that finds the workspace token expired reconnects first,
  // if reconnect_ws is set, and then sends the request with the fresh token.
  Task<std::string> disconnect(std::string token) override;
  // The workspace_id argument plays no part in choosing the token. Without a stored workspace pair
  // the call fails with SessionStateError, even when the id names an existing workspace.
  Task<std::string> add_member_by_email(std::string token, std::string workspace_id, std::string email,
                                        std::int64_t acl) override;
  Task<ListMembersResponseDto> list_members(std::string token, std::string workspace_id, std::int64_t limit,
                                            std::optional<std::int64_t> page,
                                            std::optional<std::string> search) override;
  Task<std::string> update_member_acl(std::string token, std::string workspace_id, std::string member_id,
                                      std::int64_t new_acl) override;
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
  Task<std::string> set_delete_workspace(std::string token, std::string workspace_id,
                                         bool refund_statement_accepted) override;
  Task<std::string> un_delete_workspace(std::string token, std::string workspace_id,
                                        std::string reason) override;
  Task<std::string> delete_workspace(std::string token, std::string workspace_id) override;
  Task<ListWorkspacesDetailResponseDto> list_workspaces_paginated(std::string token, std::int64_t limit,
                                                                  std::int64_t page,
                                                                  std::optional<std::string> search) override;
  Task<std::vector<std::string>> list_all_workspace_ids(std::string token) override;
  // The parameters match list_workspaces_paginated exactly, so exchanging the two names compiles;
  // in both, limit comes before page.
  Task<ListWorkspacesDetailResponseDto> list_workspaces_paginated_root(
      std::string token, std::int64_t limit, std::int64_t page, std::optional<std::string> search) override;
  Task<std::string> create_invite(std::string token, std::string workspace_id, std::int64_t acl,
                                  std::optional<int> max_uses,
                                  std::optional<std::string> expires_at) override;
  Task<ListInvitesResponseDto> list_invites(std::string token, std::string workspace_id, std::int64_t limit,
                                            std::optional<std::string> search) override;
  Task<ListActivityJournalResponseDto> list_activity_journal(std::string token, std::string workspace_id,
                                                             std::int64_t limit) override;
  Task<std::string> deactivate_invite(std::string token, std::string workspace_id,
                                      std::string invite_id) override;

  // WsOrgsApiClient (refreshing_ws_orgs_operations.cc): the active token.
  Task<ListWsOrgsResponseDto> list_ws_orgs(std::string token, int page, int limit,
                                           std::optional<std::string> search) override;
  Task<WsOrgModel> get_ws_org(std::string token, std::string inn) override;
  Task<WsOrgModel> copy_global_org(std::string token, std::string inn) override;
  Task<std::string> update_ws_org(std::string token, WsOrgUpdate update) override;
  Task<std::string> delete_ws_org(std::string token, std::string inn) override;
  Task<DeleteWsOrgBatchResultDto> delete_ws_org_batch(std::string token,
                                                      std::vector<std::string> inns) override;
  Task<ListWsBranchesResponseDto> list_ws_branches(std::string token, std::string inn,
                                                   std::optional<int> page, std::optional<int> limit,
                                                   std::optional<std::string> search) override;
  Task<std::string> create_ws_branch(std::string token, std::string inn, std::string kpp,
                                     std::string address_full) override;
  Task<std::string> update_ws_branch(std::string token, std::string inn, std::string kpp,
                                     std::string address_full) override;
  Task<std::string> delete_ws_branch(std::string token, std::string inn, std::string kpp) override;
  Task<ListWsBankAccountsResponseDto> list_ws_bank_accounts(std::string token, std::string inn,
                                                            std::optional<int> page, std::optional<int> limit,
                                                            std::optional<std::string> search) override;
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

  // WsStocksApiClient (refreshing_ws_stocks_operations.cc): the active token.
  Task<std::vector<StockModel>> list_top_level_stocks(std::string token) override;
  Task<std::vector<StockModel>> list_next_level_stocks(std::string token, std::string parent_id) override;
  Task<ListStockProductsResponseDto> list_products_paginated(std::string token, std::string stock_id,
                                                             int page, int limit,
                                                             std::optional<std::string> search) override;
  Task<std::vector<StockModel>> list_stock_subtree(std::string token, std::string parent_id) override;
  Task<std::string> create_stock(std::string token, std::string inn, std::string name, std::string path,
                                 bool is_provider) override;
  Task<std::string> update_stock(std::string token, std::string id, std::string name) override;
  Task<std::string> move_stock(std::string token, std::string id, std::string new_parent_id) override;
  Task<std::string> delete_stock(std::string token, std::string id) override;
  Task<std::string> block_stock(std::string token, std::string id) override;
  Task<std::string> unblock_stock(std::string token, std::string id) override;
  // As a string, quantity keeps the digits the caller wrote: "0.1" is not turned into the nearest
  // binary fraction at this interface.
  Task<std::string> create_journal_entry(std::string token, std::string product_id, std::string quantity,
                                         std::string stock_dt_id, std::string user_id,
                                         std::optional<std::string> note,
                                         std::optional<std::vector<std::string>> document_ids) override;
  // Under the active token a second send can also follow 21024 or 21028, not only an
  // authentication failure. The move is then repeated with the same items, since the bound call
  // keeps its own copy of them.
  Task<MoveProductResultDto> move_product(std::string token, std::string from_stock_id,
                                          std::string to_stock_id, std::vector<MoveProductItemDto> items,
                                          std::string user_id, std::optional<std::string> note,
                                          std::optional<std::vector<std::string>> document_ids) override;
  Task<MoveProductResultDto> inventory_stock(std::string token, std::string stock_id,
                                             std::vector<InventoryItemDto> items, std::string user_id,
                                             std::optional<std::string> note,
                                             std::optional<std::vector<std::string>> document_ids) override;
  Task<StockJournalModel> storno_journal_entry(std::string token, std::string entry_id, std::string user_id,
                                               std::optional<std::string> note,
                                               std::optional<std::vector<std::string>> document_ids) override;
  Task<std::vector<std::string>> list_journal_ids(std::string token) override;
  Task<std::string> delete_journal_entry(std::string token, std::string id) override;
  Task<MoveProductResultDto> delete_journal_batch(std::string token, std::vector<std::string> ids) override;
  Task<ListJournalResponseDto> list_journal(std::string token, std::optional<std::string> product_id,
                                            std::optional<std::string> stock_id,
                                            std::optional<std::string> supply_plan_id) override;
  Task<ListJournalFullResponseDto> list_journal_full(std::string token, int page,
                                                     std::optional<std::string> search) override;
  Task<std::vector<StockProductEntryModel>> get_stock_balances(std::string token,
                                                               std::string stock_id) override;
  Task<MoveProductResultDto> add_product_csv(std::string token, SharedBytes data, std::string stock_id,
                                             std::string user_id,
                                             std::optional<std::vector<std::string>> document_ids) override;
  Task<MoveProductResultDto> inventory_csv(std::string token, SharedBytes data, std::string stock_id,
                                           std::string user_id,
                                           std::optional<std::vector<std::string>> document_ids) override;

  // WsUnitsApiClient (refreshing_ws_units_operations.cc): the active token;
  // a single delete the workspace token.
  Task<ListWsUnitsResponseDto> list_ws_units(std::string token, int limit, int page,
                                             std::optional<std::string> search) override;
  Task<std::vector<std::int32_t>> list_ws_unit_ids(std::string token) override;
  Task<std::vector<WsUnitModel>> get_ws_unit_batch(std::string token, std::vector<std::int32_t> ids) override;
  Task<std::string> create_ws_unit(std::string token, std::string name, UnitDataModel units) override;
  Task<std::string> create_ws_unit_json(std::string token, SharedBytes data) override;
  Task<std::string> update_ws_unit(std::string token, std::int32_t id, std::string name,
                                   UnitDataModel units) override;
  // Differs from delete_ws_unit_batch in its token. Outside a workspace this one fails with
  // SessionStateError before a request is made, whereas the batch goes out with the account token.
  Task<std::string> delete_ws_unit(std::string token, std::int32_t id) override;
  Task<DeleteWsUnitBatchResultDto> delete_ws_unit_batch(std::string token,
                                                        std::vector<std::int32_t> ids) override;

  // WsSupplyPlansApiClient (refreshing_ws_supply_plans_operations.cc): the
  // active token.
  Task<ListSupplyPlansPaginatedResponseDto> list_supply_plans_paginated(std::string token,
                                                                        std::string target_id) override;
  Task<BatchResultDto> delete_supply_plan_batch(std::string token, std::vector<std::string> ids) override;
  Task<std::string> create_supply_plan(std::string token, NewSupplyPlan plan) override;
  Task<BatchResultDto> create_supply_plan_csv(std::string token, SupplyPlanCsvImport import) override;
  Task<std::string> update_supply_plan(std::string token, SupplyPlanChange change) override;
  Task<SubstitutionModel> create_substitution(std::string token, NewSubstitution substitution) override;
  Task<ListSubstitutionsPaginatedResponseDto> list_substitutions(std::string token,
                                                                 std::string plan_id) override;
  Task<SubstitutionModel> cancel_substitution(std::string token, std::string id) override;

  // WsReportsApiClient (refreshing_ws_reports_operations.cc): the workspace
  // token.
  Task<SupplyFulfillmentResponseDto> get_supply_fulfillment(std::string token, std::string stock_id) override;
  Task<SupplyFulfillmentResponseDto> get_over_supply(std::string token, std::string stock_id) override;
  Task<MultiStockBalanceResponseDto> get_multi_stock_balance(std::string token,
                                                             std::vector<std::string> stock_ids) override;
  Task<SupplyStatementResponseDto> get_supply_statement(std::string token, std::string supply_stock_id,
                                                        std::vector<std::string> stock_ids) override;
  Task<ReportStockBalanceResponseDto> get_org_balance(std::string token, std::string inn) override;
  Task<TurnoverResponseDto> get_turnover(std::string token, ReportPeriod period,
                                         std::string stock_id) override;
  Task<ProductCardResponseDto> get_product_card(std::string token, ReportPeriod period, std::string stock_id,
                                                std::string product_id) override;
  Task<ProductCardResponseDto> get_product_movements(std::string token, ReportPeriod period,
                                                     std::string product_id) override;
  // The direction depends on argument order alone: source first, then destination. Exchanged ids
  // still compile and ask about the opposite transfers.
  Task<StockTransfersResponseDto> get_stock_transfers(std::string token, ReportPeriod period,
                                                      std::string source_stock_id,
                                                      std::string dest_stock_id) override;
  Task<StockTransfersResponseDto> get_incoming(std::string token, ReportPeriod period,
                                               std::string stock_id) override;
  Task<StockTransfersResponseDto> get_outgoing(std::string token, ReportPeriod period,
                                               std::string stock_id) override;
  Task<SettlementResponseDto> get_settlement_by_provider(std::string token, std::string provider_id) override;
  Task<SettlementResponseDto> get_settlement_by_target(std::string token, std::string target_id) override;
  Task<SettlementResponseDto> get_settlement_summary(std::string token) override;
  Task<OrganizationDebtsResponseDto> get_organization_debts(std::string token, std::string target_id,
                                                            std::string creditor_id) override;
  Task<InventoryReportResponseDto> get_inventory_report(std::string token, ReportPeriod period,
                                                        std::string stock_id) override;
  Task<StornoReportResponseDto> get_storno_report(std::string token, ReportPeriod period) override;
  Task<UserActivityResponseDto> get_user_activity(std::string token, ReportPeriod period) override;
  Task<AbcAnalysisResponseDto> get_abc_analysis(std::string token, ReportPeriod period,
                                                std::string stock_id) override;

  // RootApiClient (refreshing_root_operations.cc): all under with_auth_retry.
  Task<void> block_user(std::string token, std::string id) override;
  Task<void> unblock_user(std::string token, std::string id) override;
  Task<UsersListPaginatedDto> list_users(std::string token, std::int32_t page, std::int32_t limit,
                                         std::optional<std::string> search) override;
  Task<UserModel> get_user(std::string token, std::string id) override;
  Task<std::string> create_user(std::string token, std::string email, std::string name, std::int64_t acl,
                                std::string language) override;
  Task<std::string> update_user(std::string token, std::string id, std::string email, std::string name,
                                std::int64_t acl) override;
  Task<void> change_password_admin(std::string token, std::string id, std::string new_password) override;
  Task<AvatarModel> upload_user_avatar(std::string token, std::string id, std::vector<std::uint8_t> data,
                                       std::string filename) override;
  Task<void> delete_user_avatar(std::string token, std::string id) override;
  Task<void> delete_user(std::string token, std::string id, std::string reason) override;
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
  Task<UserBillingAudit> get_user_billing_root(std::string token, std::string id,
                                               std::optional<std::int32_t> page,
                                               std::optional<std::int32_t> limit) override;

  // NotificationsApiClient (refreshing_notification_operations.cc): all under
  // with_auth_retry.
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
  // Seven strings follow the token, so the compiler catches no mix-up between them. version is
  // required here, while list_notifications takes it, like platform, as an optional.
  Task<void> register_push_device(std::string token, std::string platform, std::string endpoint,
                                  std::string language, std::string version, std::string p256dh,
                                  std::string auth, std::string user_agent) override;
  Task<void> unregister_push_device(std::string token, std::string endpoint) override;
  Task<BroadcastTemplateModel> create_broadcast_template(std::string token,
                                                         BroadcastTemplateInput input) override;
  Task<BroadcastTemplatesListDto> list_broadcast_templates(std::string token, std::int32_t page,
                                                           std::int32_t limit) override;
  Task<BroadcastTemplateModel> get_broadcast_template(std::string token, std::string id) override;
  Task<BroadcastTemplateModel> update_broadcast_template(std::string token, std::string id,
                                                         BroadcastTemplateInput input) override;
  Task<BroadcastBatchDeletedResult> delete_broadcast_templates_batch(std::string token,
                                                                     std::vector<std::string> ids) override;
  Task<BroadcastModel> create_broadcast(std::string token, CreateBroadcastInput input) override;
  // status stands between page and limit, unlike in list_issues, where it comes last. Its type
  // makes a swap with limit fail to compile, but page and limit can still be exchanged unnoticed.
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
  Task<BroadcastBatchDeletedResult> purge_broadcast_recipients_batch(
      std::string token, std::string broadcast_id, std::vector<std::string> user_ids) override;
  // Two independent lists of strings, issue ids first and user ids second; exchanged, they still
  // compile.
  Task<BroadcastBatchDeletedResult> purge_issue_inbox_batch(std::string token,
                                                            std::vector<std::string> issue_ids,
                                                            std::vector<std::string> user_ids) override;
  // only_unread comes before page, the reverse of list_notifications. bool and integers convert
  // into each other, so arguments 2 and true in the wrong order compile: 2 becomes only_unread =
  // true, and true becomes page 1.
  Task<NotificationsListDto> admin_list_notifications(std::string token, std::optional<std::string> user_id,
                                                      bool only_unread, std::int32_t page,
                                                      std::string language, std::int32_t limit) override;
  Task<BroadcastBatchDeletedResult> admin_purge_recipients_batch(
      std::string token, std::vector<InboxRecipientPair> pairs) override;

  // IssuesApiClient (refreshing_issue_operations.cc): all under
  // with_auth_retry.
  Task<IssueModel> create_issue(std::string token, std::optional<std::string> workspace_id,
                                std::string summary, std::string description, std::string filename,
                                SharedBytes data, std::vector<IssueAttachment> files) override;
  Task<IssuesListDto> list_my_issues(std::string token, std::int32_t page, std::int32_t limit,
                                     std::optional<std::string> status) override;
  Task<IssuesListDto> list_issues(std::string token, std::int32_t page, std::int32_t limit,
                                  std::optional<std::string> status) override;
  Task<IssueModel> get_issue(std::string token, std::string id) override;
  Task<IssueLogFileDto> download_issue_log(std::string token, std::string id) override;
  Task<IssueLogFileDto> download_issue_file(std::string token, std::string issue_id,
                                            std::string file_id) override;
  Task<IssueModel> create_issue_comment(std::string token, std::string id, std::string body,
                                        std::vector<IssueAttachment> files) override;
  Task<IssueCommentPollDto> poll_issue_comments(std::string token, std::string id,
                                                std::string after) override;
  Task<void> resolve_issue(std::string token, std::string id, std::optional<std::string> note,
                           std::vector<IssueAttachment> files) override;
  Task<ResolveIssuesBatchResult> resolve_issues_batch(std::string token, std::vector<std::string> ids,
                                                      std::optional<std::string> note,
                                                      std::vector<IssueAttachment> files) override;
  Task<CreateIssueCommentsBatchResult> create_issue_comments_batch(
      std::string token, std::vector<std::string> ids, std::string body,
      std::vector<IssueAttachment> files) override;
  Task<void> withdraw_issue(std::string token, std::string id, std::optional<std::string> reason) override;
  Task<void> delete_issue(std::string token, std::string id) override;
  Task<DeleteIssuesBatchResult> delete_issues_batch(std::string token, std::vector<std::string> ids) override;
  Task<void> delete_issue_resolution(std::string token, std::string id) override;
  Task<DeleteIssuesBatchResult> delete_issue_resolutions_batch(std::string token,
                                                               std::vector<std::string> ids) override;
  Task<void> delete_issue_comment(std::string token, std::string id, std::string comment_id) override;

 private:
  // `op` of the inner client with `args` after the token. The arguments are
  // copied into the call each time, so a retry sends them again.
  template <typename Iface, typename R, typename... P, typename... A>
  TokenCall<R> bind_inner(Task<R> (Iface::*op)(std::string, P...), A... args) {
    // Converts the ApiClient to the interface that declares op, which compiles only while
    // ApiClient derives from it. The closure keeps this reference and not the RefreshingApiClient,
    // so the inner client must stay alive as long as the call can run.
    Iface& inner = inner_;
    // The lambda is not mutable, so the stored arguments are const inside it and cannot be moved
    // out by accident; the token can be moved, as each attempt brings its own. P comes from the
    // method's signature and A from the values passed, so a value may convert on the way in.
    // std::function needs a copyable target, hence each argument type must be copyable.
    return [&inner, op, args...](std::string token) { return (inner.*op)(std::move(token), args...); };
  }
  // One line per operation: the wrapper around the bound inner operation.
  template <typename Iface, typename R, typename... P, typename... A>
  Task<R> auth_call(Task<R> (Iface::*op)(std::string, P...), A... args) {
    // Nothing is sent at this point: bind_inner only builds the call, and with_auth_retry supplies
    // the token. op fixes R and P, so an operation that passes the wrong number of arguments fails
    // to compile inside bind_inner.
    return with_auth_retry<R>(bind_inner(op, std::move(args)...));
  }
  // The account token without the legal gate (the gate's own calls).
  template <typename Iface, typename R, typename... P, typename... A>
  Task<R> auth_call_without_gate(Task<R> (Iface::*op)(std::string, P...), A... args) {
    // The gate runs while a failed call waits in signal_legal. If its own requests opened the gate
    // on 70000 too, it would be entered again from inside itself. Token renewal works as in
    // auth_call.
    return with_auth_retry<R>(bind_inner(op, std::move(args)...), false);
  }
  // For operations that are valid with either token: which one goes out depends on whether a
  // workspace pair is held when the call starts, not on the operation.
  template <typename Iface, typename R, typename... P, typename... A>
  Task<R> active_call(Task<R> (Iface::*op)(std::string, P...), A... args) {
    return with_retry<R>(bind_inner(op, std::move(args)...));
  }
  // For operations that must not carry the account token: with no workspace pair the call fails
  // before op runs, where active_call would fall back to the account pair.
  template <typename Iface, typename R, typename... P, typename... A>
  Task<R> ws_call(Task<R> (Iface::*op)(std::string, P...), A... args) {
    return with_ws_retry<R>(bind_inner(op, std::move(args)...));
  }

  // The account pair, or SessionStateError "Необходима авторизация".
  TokenPairModel account_pair() const;
  // May return a pair whose access token is empty. Callers have to test for that themselves, as
  // the three places that use it do.
  std::optional<TokenPairModel> ws_pair() const;
  // Returns an empty string instead of throwing; with_retry turns that into the error. The result
  // does not tell which pair it came from, so retry_with_refreshed_token has to look at the
  // workspace pair again.
  std::string read_active_token() const;
  // A workspace reconnect inside a workspace, else an account refresh of
  // the pair held now; then the call once more.
  template <typename R>
  Task<R> retry_with_refreshed_token(TokenCall<R> call);
  template <typename R>
  Task<R> call_with(TokenCall<R> call, std::string token);

  // pair is compared with the stored one: a different stored refresh token means that another call
  // renewed it since pair was read, and the stored pair is returned without a request. The earlier
  // the caller read pair, the more renewals this can notice.
  Task<TokenPairModel> refresh_deduplicated(TokenPairModel pair);
  // Call it only from refresh_deduplicated, inside refresh_flight_: called directly, it could run
  // beside another refresh that uses the same refresh token. It returns a pair that has been
  // saved, or throws.
  Task<TokenPairModel> refresh(TokenPairModel pair);
  // Returns normally even if the callbacks throw, so that refresh can go on to throw
  // SessionExpiredException. It does not throw that itself; a new caller would have to.
  Task<void> expire_session(std::string reason);
  // Joins the reconnect in flight, else starts one: a failure that arrives
  // after a reconnect ended starts another.
  Task<TokenPairModel> reconnect_ws_deduplicated();
  // Calls reconnect_ws untested, relying on reconnect_ws_deduplicated to have checked it before
  // starting the flight. Unlike a refused refresh, a failed reconnect does not call
  // expire_session: its exception goes to the waiting callers.
  Task<TokenPairModel> reconnect();
  // Opens the legal gate and waits for it; its own failure is only logged.
  Task<void> signal_legal(int code);

  // Not owned. Calls made on it directly, such as inner_.refresh_token in refresh, carry the token
  // they are given and get no renewal from this class. Sending the refresh through a wrapper could
  // make it wait on its own flight.
  ApiClient& inner_;
  // The refresh entries record as booleans whether a token is present, not its value. Keep to that
  // when adding entries.
  NetworkDebugLogStore& log_;
  // Tested for an empty function before use, except save_tokens in refresh. Calling an empty
  // std::function throws std::bad_function_call, which there would be logged as a failed refresh.
  Callbacks callbacks_;
  // Used for the expiry tests in the wrappers. If it runs behind real time, an expired token goes
  // out unchanged, and the call then depends on the retry after the server's refusal.
  const Clock& clock_;
  // Covers the whole of refresh, with saving and expire_session included. A caller arriving in
  // that span joins it and gets the same pair or the same failure.
  InFlight<TokenPairModel> refresh_flight_;
  // Separate from refresh_flight_, so reconnect_ws can itself use an account-token operation whose
  // token needs a refresh: that refresh runs in the other flight while this one waits.
  InFlight<TokenPairModel> reconnect_flight_;
};

// ---------------------------------------------------------------------------
// The wrappers. A handler may not co_await, so each failure is taken out of
// its catch block first and judged after it.

template <typename R>
Task<R> RefreshingApiClient::call_with(TokenCall<R> call, std::string token) {
  // call is a parameter of this coroutine, so the function object and the arguments bound in it
  // live in its frame until the task is done. This matters for a TokenCall made from a coroutine
  // lambda, whose captures stay in the lambda object and would dangle if that object went away at
  // the first suspension.
  auto task = call(std::move(token));
  // Also right for Task<void>: co_return accepts an operand of type void, so operations without a
  // result need no separate version.
  co_return co_await std::move(task);
}

template <typename R>
Task<R> RefreshingApiClient::with_auth_retry(TokenCall<R> call, bool notify_legal) {
  // Taken before the first attempt and kept, because refresh_deduplicated later compares it with
  // the stored pair. Throws SessionStateError if nobody is signed in, so no request leaves without
  // a token.
  const TokenPairModel pair = account_pair();
  // With the 5 s margin stated at the top and now at 1000 s, a token that expires at 1005 is
  // renewed first, and one that expires at 1006 is sent as it is.
  if (JwtAccess::is_expired(pair.access_token, clock_)) {
    auto renew = refresh_deduplicated(pair);
    const TokenPairModel fresh = co_await std::move(renew);
    // call can be moved here because this is the only attempt on this path. Its failure goes
    // straight to the caller; a pair just renewed is not renewed again.
    auto renewed = call_with(std::move(call), fresh.access_token);
    co_return co_await std::move(renewed);
  }
  std::exception_ptr failure;
  try {
    // Passes a copy of call, since the original is needed if the retry below runs. A success
    // returns from inside the try, so everything after the handler deals with a failure.
    auto first = call_with(call, pair.access_token);
    co_return co_await std::move(first);
  } catch (...) {
    failure = std::current_exception();
  }
  const FailureCheck check = inspect_failure(failure);
  // The gate is awaited before the failure is rethrown, so on_legal_required has finished or
  // failed by the time the caller sees it. A legal code does not by itself repeat the call:
  // whoever made it has to do so after the acceptance.
  if (notify_legal && check.legal_code) {
    auto gate = signal_legal(*check.legal_code);
    co_await std::move(gate);
  }
  // For an exception that inspect_failure does not know, refreshable keeps its default false, so
  // it is rethrown as it came. HTTP 401 without a code goes on to the refresh, unless it is the
  // client's own refusal of a call without a token.
  if (!check.refreshable) std::rethrow_exception(failure);
  // A failure of this refresh replaces the first one: the caller sees, say, a network error from
  // the refresh rather than the 401 that led to it.
  auto renew = refresh_deduplicated(pair);
  const TokenPairModel fresh = co_await std::move(renew);
  // Last attempt, outside any try: a second refreshable failure goes to the caller, which limits
  // one call to two sends.
  auto retry = call_with(std::move(call), fresh.access_token);
  co_return co_await std::move(retry);
}

template <typename R>
Task<R> RefreshingApiClient::with_retry(TokenCall<R> call) {
  // From here on the wrapper does not know whether it holds a workspace or an account token; it
  // applies the same expiry test to both.
  const std::string token = read_active_token();
  if (token.empty()) throw SessionStateError(std::string(kUnauthorizedMessage));
  if (JwtAccess::is_expired(token, clock_)) {
    // Despite the name, no attempt has been made yet: with an expired token the call goes out
    // once, after the renewal.
    auto renewed = retry_with_refreshed_token(std::move(call));
    co_return co_await std::move(renewed);
  }
  std::exception_ptr failure;
  try {
    auto first = call_with(call, token);
    co_return co_await std::move(first);
  } catch (...) {
    failure = std::current_exception();
  }
  const FailureCheck check = inspect_failure(failure);
  // There is no notify_legal switch here, so the gate's own calls must not use this wrapper, or a
  // legal code would open the gate from inside the gate.
  if (check.legal_code) {
    auto gate = signal_legal(*check.legal_code);
    co_await std::move(gate);
  }
  // 21024 sets workspace_context, and HTTP 401 without a code normally sets refreshable; either
  // leads to a renewal and one more attempt. A legal code that is neither is rethrown once the
  // gate has finished.
  if (!check.known || !(check.workspace_context || check.refreshable)) std::rethrow_exception(failure);
  auto retry = retry_with_refreshed_token(std::move(call));
  co_return co_await std::move(retry);
}

template <typename R>
Task<R> RefreshingApiClient::retry_with_refreshed_token(TokenCall<R> call) {
  // Read again because the workspace may have been left or entered while the first attempt was
  // running. If that attempt used a workspace token and the pair is gone by now, the account pair
  // is refreshed and the retry carries the account token.
  const auto ws = ws_pair();
  // All three conditions must hold for a reconnect. With a workspace pair but no reconnect_ws the
  // account pair is refreshed instead, where reconnect_ws_deduplicated would have thrown.
  if (ws && !ws->access_token.empty() && callbacks_.reconnect_ws) {
    auto reconnecting = reconnect_ws_deduplicated();
    const TokenPairModel fresh = co_await std::move(reconnecting);
    auto retry = call_with(std::move(call), fresh.access_token);
    co_return co_await std::move(retry);
  }
  // Read now and not before the first attempt, so refresh_deduplicated usually finds it equal to
  // the stored pair and joins a running refresh or starts one. Throws SessionStateError if the
  // account pair is gone, for instance after a sign-out during the first attempt.
  const TokenPairModel pair = account_pair();
  auto renew = refresh_deduplicated(pair);
  const TokenPairModel fresh = co_await std::move(renew);
  // Nothing catches a failure of this attempt, so both ways through this function end after one
  // renewal and one send.
  auto retry = call_with(std::move(call), fresh.access_token);
  co_return co_await std::move(retry);
}

template <typename R>
Task<R> RefreshingApiClient::with_ws_retry(TokenCall<R> call) {
  const auto ws = ws_pair();
  // Throws even when reconnect_ws is set: a reconnect renews a workspace pair that is held and
  // does not open a first one.
  if (!ws || ws->access_token.empty()) throw SessionStateError(std::string(kWorkspaceRequiredMessage));
  if (JwtAccess::is_expired(ws->access_token, clock_)) {
    // If no reconnect is running and reconnect_ws is empty, this throws SessionStateError; there
    // is no fall-back to an account refresh as in retry_with_refreshed_token.
    auto reconnecting = reconnect_ws_deduplicated();
    const TokenPairModel fresh = co_await std::move(reconnecting);
    auto renewed = call_with(std::move(call), fresh.access_token);
    co_return co_await std::move(renewed);
  }
  std::exception_ptr failure;
  try {
    auto first = call_with(call, ws->access_token);
    co_return co_await std::move(first);
  } catch (...) {
    failure = std::current_exception();
  }
  const FailureCheck check = inspect_failure(failure);
  // refreshable leads to a reconnect here, not to refresh_deduplicated: the refused token is the
  // workspace one, and renewing the account pair would not change it. legal_code is not looked at,
  // so a failure that is only a legal one is rethrown at once.
  if (!check.known || !(check.workspace_context || check.refreshable)) std::rethrow_exception(failure);
  // Two calls that fail together share one reconnect: the second finds the flight running and
  // waits for it, and both retry with the same fresh token.
  auto reconnecting = reconnect_ws_deduplicated();
  const TokenPairModel fresh = co_await std::move(reconnecting);
  auto retry = call_with(std::move(call), fresh.access_token);
  co_return co_await std::move(retry);
}

}  // namespace app
