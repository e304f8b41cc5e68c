/*
 * Runs the organisation catalogue against the organisations service and keeps the loaded rows in
 * step with its answers. Paging, selection and busy keys live in the base class; the overrides
 * here supply its pages, keys and deletes, and the remaining methods act on one organisation or on
 * the selection. Most changes send the server call first and touch rows, selection or notices only
 * once it has answered, so a failure leaves the list as it was. Rows are found by their INN, which
 * is also the busy key of a row operation. The service pointer must be given or registered before
 * on_init.
 */
#include "app/controller/apps/admin/org_list_controller.h"

#include <algorithm>
#include <stdexcept>

#include "app/data/errors/app_error_codes.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// The empty check matters because std::all_of is true for an empty range, so an answer without
// errors would otherwise count as a session failure. One updated organisation, or one error of
// another kind, makes this false: 3 errors of which 2 look like authentication texts give false.
bool all_session_failures(const FetchUpdateBatchResult& result) {
  if (result.errors.empty() || result.updated != 0) return false;
  return std::all_of(result.errors.begin(), result.errors.end(), [](const std::string& text) {
    return AppErrorCodes::looks_like_refreshable_auth_text(text);
  });
}

}  // namespace

// Static because the public constructor calls it while building the arguments of the delegated
// constructor, before any object exists. Settings not assigned here keep the defaults of
// CatalogSetup.
CatalogSetup OrgListController::org_setup() {
  CatalogSetup setup;
  setup.table_region = OrgListController::kTableRegion;
  setup.toolbar_region = OrgListController::kToolbarRegion;
  setup.dialogs_region = OrgListController::kDialogsRegion;
  setup.list_failed_key = "root.orgs_list.failed";
  setup.delete_failed_key = "root.delete_org.failed";
  setup.deleted_text_key = "admin_org_deleted";
  setup.batch.done = BatchDoneNotice::keys_sent;
  setup.create_change = "change_org_create";
  setup.delete_change = "change_org_delete";
  return setup;
}

OrgListController::OrgListController(AppearanceNotifier& appearance, OrgsUseCases* use_cases,
                                     CatalogNotices notices)
    : OrgListController(appearance, org_setup(), use_cases, std::move(notices)) {}

// A null service pointer is accepted here and looked up in on_init. The pointer is not owned, so
// the service has to outlive the controller.
OrgListController::OrgListController(AppearanceNotifier& appearance, CatalogSetup setup,
                                     OrgsUseCases* use_cases, CatalogNotices notices)
    : PagedCatalogController(appearance, std::move(setup), std::move(notices)), use_cases_(use_cases) {}

// A service passed to the constructor wins over the registered one. If neither is there the
// pointer stays null without an error here, and the first use_cases() call throws.
void OrgListController::on_init() {
  if (!use_cases_) {
    auto& l = ServiceLocator::instance();
    if (l.is_registered<OrgsUseCases>()) use_cases_ = &l.get<OrgsUseCases>();
  }
  MyController::on_init();
}

// Called inside the try blocks of the coroutines, so a missing service ends up as an ordinary
// failure notice there. The plain forwarding methods further down call it while building their
// arguments, so there it throws straight to the caller.
OrgsUseCases& OrgListController::use_cases() {
  if (!use_cases_) throw std::logic_error("The organisations service is not available.");
  return *use_cases_;
}

// Also called page after page by matching_keys when everything matching a search is selected. That
// loop stops at total_pages, so the number must be the server's own count for the same search.
Task<CatalogPage<Org>> OrgListController::list_page(int page, std::optional<std::string> search) {
  auto list = use_cases().list_orgs(page, std::move(search));
  PaginatedOrgs answer = co_await std::move(list);
  co_return CatalogPage<Org>{std::move(answer.items), answer.page, answer.total, answer.total_pages};
}

// Used by select-all when the search text is empty; with a search, the base class collects the
// keys from list_page instead.
Task<std::vector<std::string>> OrgListController::list_all_keys() {
  return use_cases().list_inns();
}

// Success means only that nothing was thrown: remove_one then drops the row, and an exception
// passing through here becomes its failure notice.
Task<void> OrgListController::delete_single(std::string inn) {
  auto remove = use_cases().delete_org(std::move(inn));
  std::string message = co_await std::move(remove);
  (void)message;
}

Task<BatchResult> OrgListController::delete_batch(std::vector<std::string> inns) {
  return use_cases().delete_org_batch(std::move(inns));
}

// A blank query answers an empty list without asking the server. A failed search answers an empty
// list as well, so a caller can tell it from a search without matches only by the notice.
Work<std::vector<Org>> OrgListController::search_orgs_for_add(std::string query) {
  const std::string trimmed = text::trim(query);
  if (trimmed.empty()) co_return std::vector<Org>{};
  try {
    auto search = use_cases().search_orgs(trimmed, {"ACTIVE"});
    SearchOrgsResult result = co_await std::move(search);
    co_return std::move(result.items);
  } catch (...) {
    // Told here; the search dialog then shows that nothing was found.
    notices().error(std::current_exception(), "root.fetch_org.failed");
  }
  co_return std::vector<Org>{};
}

// Only the INN of the given organisation is used; its other fields are not sent.
Work<bool> OrgListController::create_org(Org org) {
  if (setup().create_change) co_await changes(setup().create_change);
  const std::string inn = text::trim(org.inn);
  if (inn.empty()) {
    notices().error_text(tr("admin_org_inn_required"));
    co_return false;
  }
  // Marked only after the INN check, so the early return above has no busy key to release. From
  // here on both outcomes must reach end_busy, or is_create_submitting() would stay true.
  begin_busy(kCreateKey);
  bool ok = false;
  try {
    auto create = send_create(inn);
    co_await std::move(create);
    request_grid_reset();
    notices().info(tr("admin_org_created"));
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.create_org.failed");
  }
  end_busy(kCreateKey);
  co_return ok;
}

Task<void> OrgListController::send_create(std::string inn) {
  auto create = use_cases().fetch_create(std::move(inn));
  std::string message = co_await std::move(create);
  (void)message;
}

// Marks no row busy and leaves the loaded rows alone; the caller gets the fresh data. A blank INN
// gives no organisation and no notice.
Work<std::optional<Org>> OrgListController::fetch_org_data(std::string inn) {
  co_await changes("change_org_refresh");
  const std::string trimmed = text::trim(inn);
  if (trimmed.empty()) co_return std::nullopt;
  try {
    auto refresh = use_cases().fetch_update(trimmed);
    std::string message = co_await std::move(refresh);
    (void)message;
    // Read only after the refresh has been answered; the other way round would return the data
    // from before it.
    auto read = use_cases().get_org(trimmed);
    Org org = co_await std::move(read);
    co_return org;
  } catch (...) {
    notices().error(std::current_exception(), "root.fetch_org.failed");
  }
  co_return std::nullopt;
}

Work<bool> OrgListController::refresh_org(Org org) {
  co_await changes("change_org_refresh");
  // Not trimmed, since it must equal the row's key for the busy mark to show on that row.
  const std::string inn = org.inn;
  begin_busy(inn);
  bool ok = false;
  try {
    auto refresh = use_cases().fetch_update(inn);
    std::string message = co_await std::move(refresh);
    (void)message;
    request_grid_reset();
    notices().info(tr("admin_org_updated"));
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.update_org.failed");
  }
  end_busy(inn);
  co_return ok;
}

// Sends the whole selection in one batch, and once more if every organisation failed on the
// session. With 3 selected, 0 updated and 3 session errors all 3 are sent again; with 1 updated
// and 2 errors the first answer stands.
Work<void> OrgListController::refresh_selected_orgs() {
  co_await changes("change_orgs_refresh");
  // A copy, because selected_keys() refers to the live selection: clear_selection empties it
  // below, and the user can change it while the call runs. The last loop must release exactly the
  // keys marked here.
  std::vector<std::string> inns = selected_keys();
  if (inns.empty()) co_return;
  for (const auto& inn : inns) begin_busy(inn);
  try {
    auto batch = use_cases().fetch_update_batch(inns);
    FetchUpdateBatchResult result = co_await std::move(batch);
    if (all_session_failures(result)) {
      // An ordinary listing lets the client renew the session; then once more.
      co_await load();
      // There is no third attempt: the second answer is reported as it comes, even if it holds
      // session errors again.
      auto again = use_cases().fetch_update_batch(inns);
      result = co_await std::move(again);
    }
    // Dropped on any answer, also one that lists errors. A call that throws skips this line, so
    // the selection stays for another try.
    clear_selection();
    // The errors alone when there are any, else the count updated, "(0)"
    // too.
    if (!result.errors.empty()) {
      notices().error_text(join_lines(result.errors));
    } else {
      notices().info(tr("admin_org_updated") + " (" + std::to_string(result.updated) + ")");
    }
    request_grid_reset();
  } catch (...) {
    notices().error(std::current_exception(), "root.update_org.failed");
  }
  for (const auto& inn : inns) end_busy(inn);
}

// INN, OGRN and full name are required, and a blank one of the three gives the same notice before
// anything is sent. The trimmed texts travel beside the organisation and replace its own in
// save_with_contacts.
Work<bool> OrgListController::update_org(Org org) {
  co_await changes("change_org_save");
  const std::string inn = text::trim(org.inn);
  const std::string ogrn = text::trim(org.ogrn);
  const std::string full_name = text::trim(org.full_name);
  if (inn.empty() || ogrn.empty() || full_name.empty()) {
    notices().error_text(tr("admin_org_inn_required"));
    co_return false;
  }
  // Taken before org is moved from on the next line, and untrimmed so that it matches the loaded
  // row.
  const std::string key = org.inn;
  auto save = save_with_contacts(this, std::move(org), inn, ogrn, full_name);
  auto run = busy_update(key, std::move(save));
  const bool ok = co_await std::move(run);
  co_return ok;
}

// The loaded rows are not patched or reloaded either, so a caller that needs the list to show the
// change has to see to that.
Work<bool> OrgListController::update_org_as_given(Org org) {
  co_await changes("change_org_save");
  bool ok = false;
  try {
    auto update = use_cases().update_org(std::move(org));
    std::string message = co_await std::move(update);
    (void)message;
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.update_org.failed");
  }
  co_return ok;
}

// Reads both contact lists, then saves, then patches the row. A throw at any step skips the rest
// and reaches busy_update, which reports it, so the row never shows data the server did not
// accept.
Task<void> OrgListController::save_with_contacts(OrgListController* self, Org org, std::string inn,
                                                 std::string ogrn, std::string full_name) {
  // The row is looked up by the key it was loaded under, while the saved copy carries the trimmed
  // INN: a row keyed "77 " is found by "77 " and replaced by one keyed "77".
  const std::string key = org.inn;
  auto phones = self->use_cases().get_phones(inn);
  std::vector<std::string> current_phones = co_await std::move(phones);
  auto emails = self->use_cases().get_emails(inn);
  std::vector<std::string> current_emails = co_await std::move(emails);
  OrgChanges changes;
  changes.inn = inn;
  changes.ogrn = ogrn;
  changes.full_name = full_name;
  // Overrides whatever lists the edited organisation carries, which may be older than the
  // server's.
  changes.phones = std::move(current_phones);
  changes.emails = std::move(current_emails);
  Org saved = org.copy_with(changes);
  auto update = self->use_cases().update_org(saved);
  std::string message = co_await std::move(update);
  (void)message;
  self->replace_row(key, saved);
}

// The save is awaited inside the try, so what it throws turns into a notice and false, and the
// busy mark is released either way.
Task<bool> OrgListController::busy_update(std::string key, Task<void> save) {
  begin_busy(key);
  bool ok = false;
  try {
    co_await std::move(save);
    notices().info(tr("admin_org_updated"));
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.update_org.failed");
  }
  end_busy(key);
  co_return ok;
}

// --- contacts ------------------------------------------------------------------

Work<std::vector<std::string>> OrgListController::get_phones(std::string inn) {
  return as_work(this, use_cases().get_phones(std::move(inn)));
}
Work<std::vector<std::string>> OrgListController::get_emails(std::string inn) {
  return as_work(this, use_cases().get_emails(std::move(inn)));
}
// The empty last argument is the replacement, which only Change::replace reads.
Work<bool> OrgListController::create_phone(std::string inn, std::string phone) {
  return as_change(this, changes("change_org_phone_save"),
                   change_contact(Contact::phone, Change::add, std::move(inn), std::move(phone), {}));
}
// The old number goes as the value to look for and the new one as the replacement. Both are
// strings, so swapping them would still compile.
Work<bool> OrgListController::update_phone(std::string inn, std::string old_phone, std::string new_phone) {
  return as_change(this, changes("change_org_phone_save"),
                   change_contact(Contact::phone, Change::replace, std::move(inn), std::move(old_phone),
                                  std::move(new_phone)));
}
Work<bool> OrgListController::delete_phone(std::string inn, std::string phone) {
  return as_change(this, changes("change_org_phone_delete"),
                   change_contact(Contact::phone, Change::remove, std::move(inn), std::move(phone), {}));
}
Work<bool> OrgListController::create_email(std::string inn, std::string email) {
  return as_change(this, changes("change_org_email_save"),
                   change_contact(Contact::email, Change::add, std::move(inn), std::move(email), {}));
}
Work<bool> OrgListController::update_email(std::string inn, std::string old_email, std::string new_email) {
  return as_change(this, changes("change_org_email_save"),
                   change_contact(Contact::email, Change::replace, std::move(inn), std::move(old_email),
                                  std::move(new_email)));
}
Work<bool> OrgListController::delete_email(std::string inn, std::string email) {
  return as_change(this, changes("change_org_email_delete"),
                   change_contact(Contact::email, Change::remove, std::move(inn), std::move(email), {}));
}

// Remove is the fall-through case of both kinds and e-mail that of Contact, so a new enumerator
// without its own branch would be sent as a delete or as an e-mail change. The strings are
// references into change_contact's frame, which holds them until the call has ended.
Task<std::string> OrgListController::contact_call(Contact kind, Change change, const std::string& inn,
                                                  const std::string& value, const std::string& replacement) {
  OrgsUseCases& uc = use_cases();
  if (kind == Contact::phone) {
    if (change == Change::add) return uc.create_phone(inn, value);
    if (change == Change::replace) return uc.update_phone(inn, value, replacement);
    return uc.delete_phone(inn, value);
  }
  if (change == Change::add) return uc.create_email(inn, value);
  if (change == Change::replace) return uc.update_email(inn, value, replacement);
  return uc.delete_email(inn, value);
}

// Common path of the six contact changes. The row is updated only after the server call succeeded,
// and both steps share the try, so a failure of either gives a notice and false.
Task<bool> OrgListController::change_contact(Contact kind, Change change, std::string inn, std::string value,
                                             std::string replacement) {
  begin_busy(inn);
  bool ok = false;
  try {
    auto call = contact_call(kind, change, inn, value, replacement);
    std::string message = co_await std::move(call);
    (void)message;
    auto after = after_contact_change(kind, change, inn, value, replacement);
    co_await std::move(after);
    ok = true;
  } catch (...) {
    notices().error(std::current_exception(), "root.update_org.failed");
  }
  end_busy(inn);
  co_return ok;
}

// Repeats the server's change on a copy of the row's list. From phones "a", "b", replacing "a"
// with "c" gives "c", "b", and removing "b" leaves "a". Only the first match is changed, and a
// value that is not in the list leaves it as it is.
Task<void> OrgListController::after_contact_change(Contact kind, Change change, std::string inn,
                                                   std::string value, std::string replacement) {
  std::vector<std::string> list;
  // A row without a list, or no loaded row, starts from an empty one; in the second case
  // patch_contacts then does nothing.
  if (const Org* row = find(inn)) {
    const auto& held = kind == Contact::phone ? row->phones : row->emails;
    if (held) list = *held;
  }
  // The iterator is used only in the replace and remove branches, since push_back may invalidate
  // it.
  auto found = std::find(list.begin(), list.end(), value);
  if (change == Change::add) {
    list.push_back(value);
  } else if (found != list.end()) {
    if (change == Change::replace) {
      *found = replacement;
    } else {
      list.erase(found);
    }
  }
  patch_contacts(inn, kind, std::move(list));
  // Nothing is awaited here, so this statement is what makes the function a coroutine and lets it
  // return a Task.
  co_return;
}

// Only the list of the given kind is set in the changes. The row can be absent when the list was
// reloaded or searched meanwhile, and then there is nothing to patch.
void OrgListController::patch_contacts(const std::string& inn, Contact kind, std::vector<std::string> list) {
  const Org* row = find(inn);
  if (!row) return;
  OrgChanges changes;
  if (kind == Contact::phone) {
    changes.phones = std::move(list);
  } else {
    changes.emails = std::move(list);
  }
  // The new row is built before replace_row swaps the loaded rows; the pointer from find must not
  // be used after that.
  replace_row(inn, row->copy_with(changes));
}

// --- bank accounts and branches -----------------------------------------------

Work<PaginatedBankAccounts> OrgListController::list_bank_accounts(std::string inn, PageQuery query) {
  return as_work(this, use_cases().list_bank_accounts(std::move(inn), std::move(query)));
}
// Unlike the contact changes, those of bank accounts and branches mark no row busy and patch no
// loaded row.
Work<void> OrgListController::create_bank_account(std::string inn, OrgBankAccount account) {
  return as_change(this, changes("change_org_bank_account_save"),
                   record_call(use_cases().create_bank_account(std::move(account), std::move(inn))));
}
Work<void> OrgListController::update_bank_account(std::string inn, OrgBankAccount account) {
  return as_change(this, changes("change_org_bank_account_save"),
                   record_call(use_cases().update_bank_account(std::move(account), std::move(inn))));
}
// Here the service takes the INN first, while create and update take it last. Both arguments are
// strings, so a swapped order would not be caught by the compiler.
Work<void> OrgListController::delete_bank_account(std::string inn, std::string settlement_account) {
  return as_change(
      this, changes("change_org_bank_account_delete"),
      record_call(use_cases().delete_bank_account(std::move(inn), std::move(settlement_account))));
}
Work<PaginatedBranches> OrgListController::list_branches(std::string inn, PageQuery query) {
  return as_work(this, use_cases().list_branches(std::move(inn), std::move(query)));
}
Work<void> OrgListController::create_branch(std::string inn, OrgBranch branch) {
  return as_change(this, changes("change_org_branch_save"),
                   record_call(use_cases().create_branch(std::move(branch), std::move(inn))));
}
Work<void> OrgListController::update_branch(std::string inn, OrgBranch branch) {
  return as_change(this, changes("change_org_branch_save"),
                   record_call(use_cases().update_branch(std::move(branch), std::move(inn))));
}
// The branch is named by its KPP together with the organisation's INN, again with the INN first.
Work<void> OrgListController::delete_branch(std::string inn, std::string kpp) {
  return as_change(this, changes("change_org_branch_delete"),
                   record_call(use_cases().delete_branch(std::move(inn), std::move(kpp))));
}

// Takes the call by value so that it lives in this frame while it is awaited. It catches nothing,
// so a failure passes on to as_change.
Task<void> OrgListController::record_call(Task<std::string> call) {
  std::string message = co_await std::move(call);
  (void)message;
}

}  // namespace app
