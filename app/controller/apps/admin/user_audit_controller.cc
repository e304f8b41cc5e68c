/*
 * Feeds the audit table and the audit card. Opening the screen loads the deleted accounts; typed
 * text then waits out a debounce before apply_filter either starts a server search for a full
 * address or falls back to the local list, and rows() builds the table from whichever is active.
 * The deleted list, the search and the card each have their own generation counter. A coroutine
 * takes a ticket before it awaits and checks it afterwards, so an overtaken answer changes no
 * state and shows no error.
 */
#include "app/controller/apps/admin/user_audit_controller.h"

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/root_use_cases.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/my_string_utils.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {
namespace {

// A missing value becomes an empty string, which a non-empty query cannot match.
std::string lower(const std::optional<std::string>& text) {
  return text ? text::to_lower(*text) : std::string();
}

bool is_deletion_kind(const std::string& kind) {
  return kind == "self" || kind == "by_admin";
}

std::string kind_label(const std::string& kind) {
  if (kind == "self") return tr("admin_audit_kind_self");
  if (kind == "by_admin") return tr("admin_audit_kind_admin");
  return kind;
}

std::string has_label(bool has) {
  return has ? tr("admin_audit_has_yes") : tr("admin_audit_has_no");
}

}  // namespace

UserAuditController::UserAuditController(AppearanceNotifier& appearance, RootUseCases* root,
                                         CatalogNotices notices, Clock& clock)
    : MyController(appearance), root_(root), notices_(std::move(notices)), clock_(clock) {}

// A service passed to the constructor wins over the locator. If neither provides one, root_ stays
// null and the throw from root() is caught in load_deleted and shown as a notice.
void UserAuditController::on_init() {
  auto& l = ServiceLocator::instance();
  if (!root_ && l.is_registered<RootUseCases>()) root_ = &l.get<RootUseCases>();
  MyController::on_init();
  scope_.spawn(load_deleted());
}

// The timer goes before the scope is cancelled, because its callback, apply_filter, spawns work
// into that scope.
void UserAuditController::on_close() {
  debounce_.reset();
  scope_.cancel_all();
  MyController::on_close();
}

RootUseCases& UserAuditController::root() {
  if (!root_) throw std::logic_error("The administrators' service is not available.");
  return *root_;
}

void UserAuditController::show(std::exception_ptr error) {
  if (notices_.error) notices_.error(error, "common.unknown_error");
}

std::string UserAuditController::format_time(const std::optional<DateTime>& time) {
  return format_legal_date_time(time);
}

// Matching is by lower-cased substring on the server's raw values, not the translated labels:
// "BY_" finds the kind "by_admin". A query containing "@" is treated as an address being typed and
// filters nothing.
std::vector<DeletedUserRecord> UserAuditController::visible_deleted() const {
  const std::string query = text::to_lower(filter_);
  if (query.empty() || query.find('@') != std::string::npos) return deleted_;
  std::vector<DeletedUserRecord> out;
  for (const auto& r : deleted_) {
    for (const std::string& field : {text::to_lower(r.user_id), text::to_lower(r.deletion_kind),
                                     lower(r.reason), lower(r.deleted_by), lower(r.deleted_by_email)}) {
      if (field.find(query) != std::string::npos) {
        out.push_back(r);
        // One matching field is enough; without this a record matching in two fields would be
        // listed twice.
        break;
      }
    }
  }
  return out;
}

std::vector<UserAuditRow> UserAuditController::rows() const {
  std::vector<UserAuditRow> out;
  if (!search_mode_) {
    for (const auto& r : visible_deleted()) {
      out.push_back(UserAuditRow{r.user_id, kind_label(r.deletion_kind), format_time(r.deleted_at),
                                 r.reason.value_or(""), r.actor_label(), has_label(r.has_consents),
                                 has_label(r.has_billing), ""});
    }
    return out;
  }
  for (const auto& m : matches_) {
    // The deleted list already in memory fills gaps in a match. If a user id occurs there more
    // than once, the last record is taken.
    const DeletedUserRecord* record = nullptr;
    for (const auto& r : deleted_) {
      if (r.user_id == m.user_id) record = &r;
    }
    std::string kind;
    // The most specific source wins: the match's own kind if it is a known one, then the deleted
    // record's kind, then the account state. A match without a kind whose record says "self"
    // therefore gets the label for "self", whatever its state.
    if (m.deletion_kind && is_deletion_kind(*m.deletion_kind)) {
      kind = kind_label(*m.deletion_kind);
    } else if (record) {
      kind = kind_label(record->deletion_kind);
    } else if (m.state == "active") {
      kind = tr("admin_status_active");
    } else if (m.state == "anonymized") {
      kind = tr("admin_status_deleted");
    } else {
      kind = m.state;
    }
    // A reason of blanks only counts as missing, so the record's reason replaces it.
    std::string reason = m.reason ? text::trim(*m.reason) : std::string();
    if (reason.empty() && record) reason = record->reason.value_or("");
    out.push_back(UserAuditRow{
        m.user_id, kind, format_time(m.deleted_at), reason, m.actor_label(), std::to_string(m.consents_count),
        tr("admin_audit_billing_counts",
           {{"tx", std::to_string(m.transactions_count)}, {"subs", std::to_string(m.subscriptions_count)}}),
        std::to_string(m.journal_entries_count)});
  }
  return out;
}

// A failed load keeps the previous list. An overtaken load returns without clearing
// deleted_loading_, since the flag then belongs to the newer load.
Work<void> UserAuditController::load_deleted() {
  const Generation::Ticket ticket = deleted_generation_.next();
  deleted_loading_ = true;
  update();
  try {
    auto list = root().list_deleted_users();
    DeletedUsersPage page = co_await std::move(list);
    if (!deleted_generation_.is_current(ticket)) co_return;
    deleted_ = std::move(page.items);
  } catch (...) {
    if (!deleted_generation_.is_current(ticket)) co_return;
    show(std::current_exception());
  }
  deleted_loading_ = false;
  update();
}

// Replacing the handle restarts the wait at each keystroke, so apply_filter runs 400 ms after the
// last one.
void UserAuditController::on_filter_changed(std::string text) {
  filter_ = std::move(text);
  debounce_ = clock_.start_timer(kDebounce, [this] { apply_filter(); });
}

// The flags are reset here because an invalidated search returns without touching them. Nothing is
// redrawn; callers do that themselves.
void UserAuditController::drop_search() {
  search_generation_.invalidate();
  search_loading_ = false;
  search_mode_ = false;
  matches_.clear();
}

void UserAuditController::apply_filter() {
  debounce_.reset();
  const std::string query = text::trim(filter_);
  if (MyStringUtils::is_email(query)) {
    scope_.spawn(search_audit());
    return;
  }
  // This must be read before drop_search clears it: editing the address of a finished search still
  // has to redraw the table, back to the deleted accounts.
  const bool was_showing = search_mode_ || !matches_.empty() || search_loading_;
  drop_search();
  // A partly typed address changes nothing on screen.
  if (!was_showing && query.find('@') != std::string::npos) return;
  update();
}

// While the answer is pending, search_mode_ is off and rows() keeps listing deleted accounts; a
// failure leaves it that way. A successful answer with no matches still turns the mode on, so the
// table becomes empty. An empty query returns before taking a ticket and so leaves a running
// search alone.
Work<void> UserAuditController::search_audit() {
  const std::string query = text::trim(filter_);
  if (query.empty()) co_return;
  // Only the latest address's answer is shown.
  const Generation::Ticket ticket = search_generation_.next();
  search_loading_ = true;
  matches_.clear();
  consents_.clear();
  billing_.reset();
  search_mode_ = false;
  update();
  try {
    auto search = root().search_user_audit(query);
    std::vector<UserAuditMatch> found = co_await std::move(search);
    if (!search_generation_.is_current(ticket)) co_return;
    matches_ = std::move(found);
    search_mode_ = true;
  } catch (...) {
    if (!search_generation_.is_current(ticket)) co_return;
    show(std::current_exception());
  }
  search_loading_ = false;
  update();
}

// Dropping the timer keeps a pending apply_filter from running after the reset. The first update()
// in load_deleted also redraws the emptied filter and the ended search.
Work<void> UserAuditController::refresh() {
  filter_.clear();
  debounce_.reset();
  drop_search();
  co_await load_deleted();
}

namespace {

// The id is taken by value so that the coroutine frame owns it while the read is pending; the two
// readers below do the same.
Work<std::vector<UserConsentAuditItem>> read_consents(UserAuditController*, RootUseCases* root,
                                                      std::string user_id) {
  auto read = root->get_user_consents_root(std::move(user_id));
  std::vector<UserConsentAuditItem> out = co_await std::move(read);
  co_return out;
}

Work<UserBillingAudit> read_billing(UserAuditController*, RootUseCases* root, std::string user_id) {
  auto read = root->get_user_billing_root(std::move(user_id));
  UserBillingAudit out = co_await std::move(read);
  co_return out;
}

Work<DeletionJournalPage> read_journal(UserAuditController*, RootUseCases* root, std::string user_id) {
  auto read = root->search_deletion_journal(std::move(user_id));
  DeletionJournalPage out = co_await std::move(read);
  co_return out;
}

}  // namespace

Work<bool> UserAuditController::open_user(std::string user_id) {
  // The card shows one user's reads only: a later click makes these stale.
  const Generation::Ticket ticket = card_generation_.next();
  consents_.clear();
  billing_.reset();
  journal_.clear();
  // The three reads run side by side; their answers are taken in order.
  RootUseCases* root_cases = &root();
  auto consents_read = read_consents(this, root_cases, user_id);
  auto billing_read = read_billing(this, root_cases, user_id);
  auto journal_read = read_journal(this, root_cases, user_id);
  std::vector<UserConsentAuditItem> consents;
  std::optional<UserBillingAudit> billing;
  std::vector<DeletionJournalEntry> journal;
  // Each read is awaited in its own try block, so one failure does not discard the other answers.
  // If several fail, only the last failure is kept and shown.
  std::exception_ptr failure;
  try {
    consents = co_await std::move(consents_read);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    billing = co_await std::move(billing_read);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    DeletionJournalPage page = co_await std::move(journal_read);
    journal = std::move(page.entries);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!card_generation_.is_current(ticket)) co_return false;
  consents_ = std::move(consents);
  billing_ = std::move(billing);
  journal_ = std::move(journal);
  update();
  // Decides the result only after a failure: if consents failed but the journal has two entries,
  // the error is shown and the card still opens. With no failure the card opens even when
  // everything is empty.
  const bool nothing = consents_.empty() && journal_.empty() &&
                       (!billing_ || (billing_->transactions.empty() && billing_->subscriptions.empty()));
  if (!failure) co_return true;
  show(failure);
  co_return !nothing;
}

}  // namespace app
