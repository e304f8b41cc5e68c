/*
 * Runs the organisation list on the workspace's own copies instead of the catalogue's records. The
 * overrides send reads and writes to the workspace use cases and convert the answers to the
 * catalogue's types, which the inherited code works with. Copies read from the server are kept in
 * copies_ by INN, because a save must send back fields the form does not edit. Saves and contact
 * changes end in fetch_org_by_inn, which renews both the kept copy and the loaded row.
 */
#include "app/controller/apps/workspace/reference/ws_org_list_controller.h"

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/ws_orgs_use_cases.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// A scoped page of the workspace in the catalogue's page record.
template <typename Out, typename In, typename Convert>
Out converted(const In& answer, Convert convert) {
  // This record takes the total before the page, the reverse of CatalogPage in list_page; both are
  // filled by position, so swapping them would go unnoticed by the compiler.
  Out out{{}, answer.total, answer.page, answer.total_pages};
  for (const auto& item : answer.items) out.items.push_back(convert(item));
  return out;
}

// Adapts a call that answers with a message to the Task<void> the base class expects; a failure
// still passes through the co_await.
Task<void> ignore_message(Task<std::string> call) {
  std::string message = co_await std::move(call);
  (void)message;
}

// Missing fields are sent as empty strings. The values are copied out of the account, so the input
// does not depend on it afterwards. The fields are filled by position and must keep the order of
// WsBankAccountInput.
WsBankAccountInput bank_account_input(std::string inn, const OrgBankAccount& a) {
  return {std::move(inn),           a.kpp.value_or(""), a.settlement_account.value_or(""),
          a.bank_name.value_or(""), a.bik.value_or(""), a.correspondent_account.value_or("")};
}

// The catalogue's list, with select-all over the loaded rows and a batch
// delete that tells the refused INNs joined, then always the number sent.
CatalogSetup ws_org_setup(CatalogSetup setup) {
  setup.select_all_loaded = true;
  setup.batch.refusals = BatchRefusalNotice::joined;
  return setup;
}

}  // namespace

// The catalogue use cases go to the base class and the workspace ones stay here; these may be null
// until on_init looks them up.
WsOrgListController::WsOrgListController(AppearanceNotifier& appearance, WsOrgsUseCases* use_cases,
                                         OrgsUseCases* catalogue, CatalogNotices notices)
    : OrgListController(appearance, ws_org_setup(org_setup()), catalogue, std::move(notices)),
      ws_(use_cases) {}

// Walks the rows rather than the selection, so the INNs come in row order and a selected key
// without a loaded row is left out.
std::vector<std::string> WsOrgListController::delete_selection() const {
  std::vector<std::string> inns;
  for (const auto& org : rows()) {
    if (is_selected(org.inn)) inns.push_back(org.inn);
  }
  return inns;
}

// Use cases given to the constructor win over the locator's. They are settled before the base
// initialisation, which may already need them.
void WsOrgListController::on_init() {
  if (!ws_) {
    auto& l = ServiceLocator::instance();
    if (l.is_registered<WsOrgsUseCases>()) ws_ = &l.get<WsOrgsUseCases>();
  }
  OrgListController::on_init();
}

// Every workspace call goes through here, so a service that was never registered shows up as an
// exception with a readable text, not as a null dereference.
WsOrgsUseCases& WsOrgListController::ws() {
  if (!ws_) throw std::logic_error("The workspace organisations service is not available.");
  return *ws_;
}

// A later read of the same INN overwrites the earlier copy, so save_and_read_back takes its
// untouched fields from the latest one seen.
void WsOrgListController::remember(const WsOrg& org) {
  copies_[org.inn] = org;
}

Task<CatalogPage<Org>> WsOrgListController::list_page(int page, std::optional<std::string> search) {
  auto list = ws().list_ws_orgs(page, std::move(search));
  PaginatedWsOrgs answer = co_await std::move(list);
  CatalogPage<Org> out{{}, answer.page, answer.total, answer.total_pages};
  for (const auto& org : answer.items) {
    // Kept before the conversion to Org, so that a later save of this row need not read the copy
    // first.
    remember(org);
    out.items.push_back(to_org(org));
  }
  co_return out;
}

// Select-all takes the loaded rows (select_all_loaded); the server is not
// asked.
Task<std::vector<std::string>> WsOrgListController::list_all_keys() {
  std::vector<std::string> inns;
  for (const auto& org : rows()) inns.push_back(org.inn);
  co_return inns;
}

Task<void> WsOrgListController::delete_single(std::string inn) {
  return ignore_message(ws().delete_ws_org(std::move(inn)));
}

Task<BatchResult> WsOrgListController::delete_batch(std::vector<std::string> inns) {
  // A single INN uses the plain delete call. Its failure arrives as an exception, not as a refused
  // entry in the result, so success is always one deleted and none refused.
  if (inns.size() == 1) {
    auto remove = ws().delete_ws_org(inns.front());
    std::string message = co_await std::move(remove);
    (void)message;
    co_return BatchResult{1, {}};
  }
  auto batch = ws().delete_ws_org_batch(std::move(inns));
  BatchResult result = co_await std::move(batch);
  co_return result;
}

// Creating means copying the catalogue's organisation with that INN into the workspace. The copy
// that comes back is remembered, so it can be edited without another read.
Task<void> WsOrgListController::send_create(std::string inn) {
  auto copy = ws().copy_global_org(std::move(inn));
  WsOrg created = co_await std::move(copy);
  remember(created);
}

// Does not fail when the server read does: the caller then gets the loaded row, or nothing when
// there is none. Callers that must know whether the read worked cannot tell from the result.
Work<std::optional<Org>> WsOrgListController::fetch_org_by_inn(std::string inn) {
  try {
    auto read = ws().get_ws_org(inn);
    WsOrg copy = co_await std::move(read);
    remember(copy);
    Org org = to_org(copy);
    // Only a row that is already loaded is replaced; an organisation outside the loaded pages is
    // returned without being added to the list.
    if (find(inn)) replace_row(inn, org);
    co_return org;
  } catch (...) {
    // The loaded row stands in for a copy that cannot be read back.
  }
  const Org* loaded = find(inn);
  co_return loaded ? std::optional<Org>(*loaded) : std::nullopt;
}

Work<std::optional<Org>> WsOrgListController::fetch_org_data(std::string inn) {
  return fetch_org_by_inn(text::trim(inn));
}

// Workspace copies have no refresh here: the answer is false at once and the server is not asked.
// refresh_selected_orgs likewise finishes without doing anything.
Work<bool> WsOrgListController::refresh_org(Org org) {
  (void)org;
  co_return false;
}

Work<void> WsOrgListController::refresh_selected_orgs() {
  co_return;
}

Work<bool> WsOrgListController::update_org(Org org) {
  co_await changes("change_org_save");
  const std::string inn = text::trim(org.inn);
  const std::string full_name = text::trim(org.full_name);
  // Checked after trimming and before the busy mark, so a name of blanks is refused with a notice
  // and no request is sent.
  if (inn.empty() || full_name.empty()) {
    notices().error_text(tr("admin_org_inn_required"));
    co_return false;
  }
  WsOrgUpdate update;
  update.inn = inn;
  update.full_name = full_name;
  update.short_name = org.short_name;
  update.management_full_name = org.management_full_name;
  update.management_short_name = org.management_short_name;
  update.management_post = org.management_post;
  update.address_full = org.address_full;
  update.actual_address = org.actual_address;
  // alias, is_own and notes are still unset in the update at this point; save_and_read_back fills
  // them before sending.
  auto save = save_and_read_back(this, std::move(update));
  auto run = busy_update(org.inn, std::move(save));
  const bool ok = co_await std::move(run);
  co_return ok;
}

// Three steps in a fixed order: make sure a stored copy is known, send the update completed from
// it, then read the result back. The controller is used after each wait, so it must outlive the
// task.
Task<void> WsOrgListController::save_and_read_back(WsOrgListController* self, WsOrgUpdate update) {
  // Taken before update is moved into the request, as the read back needs it.
  const std::string inn = update.inn;
  // The form edits the requisites only; the copy's own fields go back as
  // they are stored, read first when no loaded page brought them.
  if (self->copies_.find(inn) == self->copies_.end()) {
    // remember() files the copy under its own INN, so the at() below finds it only when the answer
    // carries the INN that was asked for.
    auto current = self->ws().get_ws_org(inn);
    WsOrg stored = co_await std::move(current);
    self->remember(stored);
  }
  // A reference into copies_, read completely before the next co_await; a later remember() for
  // this INN would change what it shows.
  const WsOrg& own = self->copies_.at(inn);
  update.alias = own.alias;
  update.is_own = own.is_own;
  update.notes = own.notes;
  auto save = self->ws().update_ws_org(std::move(update));
  std::string message = co_await std::move(save);
  (void)message;
  // The save has already succeeded here. As fetch_org_by_inn swallows read errors, a failed read
  // back does not turn it into a failed save.
  auto read = self->fetch_org_by_inn(inn);
  std::optional<Org> stored = co_await std::move(read);
  (void)stored;
}

// --- contacts ------------------------------------------------------------------

Work<std::vector<std::string>> WsOrgListController::get_phones(std::string inn) {
  return as_work(this, ws().get_ws_phones(std::move(inn)));
}
Work<std::vector<std::string>> WsOrgListController::get_emails(std::string inn) {
  return as_work(this, ws().get_ws_emails(std::move(inn)));
}

// Picks the one request for a contact kind and change. Whatever is neither add nor replace is a
// delete, so a new Change value would need its own branch for both kinds. The replacement is used
// for replace only.
Task<std::string> WsOrgListController::contact_call(Contact kind, Change change, const std::string& inn,
                                                    const std::string& value,
                                                    const std::string& replacement) {
  WsOrgsUseCases& uc = ws();
  if (kind == Contact::phone) {
    if (change == Change::add) return uc.create_ws_phone(inn, value);
    if (change == Change::replace) return uc.update_ws_phone(inn, value, replacement);
    return uc.delete_ws_phone(inn, value);
  }
  if (change == Change::add) return uc.create_ws_email(inn, value);
  if (change == Change::replace) return uc.update_ws_email(inn, value, replacement);
  return uc.delete_ws_email(inn, value);
}

// Whatever the contact change was, the whole organisation is read again, so kind and values are
// not needed. A failed read leaves the change standing.
Task<void> WsOrgListController::after_contact_change(Contact, Change, std::string inn, std::string,
                                                     std::string) {
  auto read = fetch_org_by_inn(std::move(inn));
  std::optional<Org> stored = co_await std::move(read);
  (void)stored;
}

// --- bank accounts and branches -----------------------------------------------

Work<PaginatedBankAccounts> WsOrgListController::list_bank_accounts(std::string inn, PageQuery query) {
  auto list = ws().list_ws_bank_accounts(std::move(inn), std::move(query));
  PaginatedWsBankAccounts answer = co_await std::move(list);
  // Pages and totals are carried over as they are; only the items are converted, one by one and in
  // the same order.
  co_return converted<PaginatedBankAccounts>(answer, &to_org_bank_account);
}
// Create and update differ only in the request and share one change name, so both count as the
// same kind of change.
Work<void> WsOrgListController::create_bank_account(std::string inn, OrgBankAccount account) {
  return as_change(this, changes("change_org_bank_account_save"),
                   record_call(ws().create_ws_bank_account(bank_account_input(std::move(inn), account))));
}
Work<void> WsOrgListController::update_bank_account(std::string inn, OrgBankAccount account) {
  return as_change(this, changes("change_org_bank_account_save"),
                   record_call(ws().update_ws_bank_account(bank_account_input(std::move(inn), account))));
}
// Within an organisation the account is identified by its settlement account alone.
Work<void> WsOrgListController::delete_bank_account(std::string inn, std::string settlement_account) {
  return as_change(this, changes("change_org_bank_account_delete"),
                   record_call(ws().delete_ws_bank_account(std::move(inn), std::move(settlement_account))));
}
Work<PaginatedBranches> WsOrgListController::list_branches(std::string inn, PageQuery query) {
  auto list = ws().list_ws_branches(std::move(inn), std::move(query));
  PaginatedWsBranches answer = co_await std::move(list);
  co_return converted<PaginatedBranches>(answer, &to_org_branch);
}
// Only the KPP and the full address leave the branch record; other fields of it are not sent, and
// a missing one of the two goes as an empty string.
Work<void> WsOrgListController::create_branch(std::string inn, OrgBranch branch) {
  return as_change(this, changes("change_org_branch_save"),
                   record_call(ws().create_ws_branch(std::move(inn), branch.kpp.value_or(""),
                                                     branch.address_full.value_or(""))));
}
Work<void> WsOrgListController::update_branch(std::string inn, OrgBranch branch) {
  return as_change(this, changes("change_org_branch_save"),
                   record_call(ws().update_ws_branch(std::move(inn), branch.kpp.value_or(""),
                                                     branch.address_full.value_or(""))));
}
// The KPP identifies the branch within its organisation, as the settlement account does for bank
// accounts.
Work<void> WsOrgListController::delete_branch(std::string inn, std::string kpp) {
  return as_change(this, changes("change_org_branch_delete"),
                   record_call(ws().delete_ws_branch(std::move(inn), std::move(kpp))));
}

}  // namespace app
