/*
 * Turns the administrators' audit replies into entities: deleted users, the deletion journal, user
 * matches, consents and billing. Each reader walks the repeated fields in reply order and produces
 * one record per row, without filtering. Optional texts go through empty_to_null and timestamps
 * through ts_to_date, so a blank text or a zero timestamp ends up absent. Texts copied directly,
 * such as user ids, actions and states, stay exactly as received, even when empty.
 */
#include "app/data/mappers/root_audit_readers.h"

#include "app/data/mappers/proto_date.h"
#include "app/utils/text/ascii_text.h"
#include "quenlo/root.pb.h"

namespace app {
namespace {

// The trimmed text is what gets returned, not just what is tested: " abc " gives "abc", and a text
// of spaces alone gives none.
std::optional<std::string> empty_to_null(const std::string& text) {
  std::string trimmed = trim_ascii(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

DeletionJournalEntry journal_from_proto(const quenlo::DeletionJournalEntry& e) {
  DeletionJournalEntry entry;
  entry.actor_user_id = empty_to_null(e.actor_user_id());
  entry.action = e.action();
  entry.reason = empty_to_null(e.reason());
  // The repeated field is copied into the entity's own container, so the entry does not refer to
  // the reply.
  entry.scrubbed.assign(e.scrubbed().begin(), e.scrubbed().end());
  entry.ip = empty_to_null(e.ip());
  entry.user_agent = empty_to_null(e.user_agent());
  // A fingerprint that is set but blank still ends up absent, because empty_to_null applies after
  // the presence check.
  if (e.has_code_sent_fingerprint()) entry.code_sent_fingerprint = empty_to_null(e.code_sent_fingerprint());
  if (e.has_code_entered_fingerprint())
    entry.code_entered_fingerprint = empty_to_null(e.code_entered_fingerprint());
  // Without the presence check an unset field would read as false and look like a code that did
  // not match.
  if (e.has_code_match()) entry.code_match = e.code_match();
  entry.created_at = ts_to_date(e.created_at());
  return entry;
}

}  // namespace

DeletedUsersPage deleted_users_from_proto(const quenlo::DeletedUsersListResponse& reply) {
  DeletedUsersPage page;
  page.items.reserve(static_cast<std::size_t>(reply.items_size()));
  for (const auto& i : reply.items()) {
    DeletedUserRecord r;
    r.user_id = i.user_id();
    r.deletion_kind = i.deletion_kind();
    r.deleted_at = ts_to_date(i.deleted_at());
    r.deleted_by = empty_to_null(i.deleted_by());
    r.deleted_by_email = empty_to_null(i.deleted_by_email());
    r.reason = empty_to_null(i.reason());
    // These two flags are plain values, so one the server left unset reads as false.
    r.has_consents = i.has_consents();
    r.has_billing = i.has_billing();
    page.items.push_back(std::move(r));
  }
  return page;
}

DeletionJournalPage deletion_journal_from_proto(const quenlo::DeletionJournalSearchResponse& reply) {
  DeletionJournalPage page;
  page.entries.reserve(static_cast<std::size_t>(reply.entries_size()));
  for (const auto& e : reply.entries()) page.entries.push_back(journal_from_proto(e));
  return page;
}

std::vector<UserAuditMatch> user_audit_from_proto(const quenlo::UserAuditSearchResponse& reply) {
  std::vector<UserAuditMatch> out;
  out.reserve(static_cast<std::size_t>(reply.matches_size()));
  for (const auto& m : reply.matches()) {
    UserAuditMatch match;
    match.user_id = m.user_id();
    match.state = m.state();
    match.deletion_kind = empty_to_null(m.deletion_kind());
    match.reason = empty_to_null(m.reason());
    match.deleted_at = ts_to_date(m.deleted_at());
    match.deleted_by = empty_to_null(m.deleted_by());
    match.deleted_by_email = empty_to_null(m.deleted_by_email());
    // The counts are copied as sent; an unset one reads as zero.
    match.consents_count = m.consents_count();
    match.transactions_count = m.transactions_count();
    match.subscriptions_count = m.subscriptions_count();
    match.journal_entries_count = m.journal_entries_count();
    out.push_back(std::move(match));
  }
  return out;
}

std::vector<UserConsentAuditItem> consents_from_proto(const quenlo::UserConsentsRootResponse& reply) {
  std::vector<UserConsentAuditItem> out;
  out.reserve(static_cast<std::size_t>(reply.items_size()));
  for (const auto& c : reply.items()) {
    // Filled by position, and the five texts from policy_version to user_agent have the same type.
    // Their order must follow the declaration of UserConsentAuditItem, since the compiler would
    // not notice a swap.
    out.push_back({c.kind(), c.action(), empty_to_null(c.policy_version()), empty_to_null(c.document_id()),
                   empty_to_null(c.document_sha256()), empty_to_null(c.ip()), empty_to_null(c.user_agent()),
                   ts_to_date(c.created_at())});
  }
  return out;
}

UserBillingAudit billing_audit_from_proto(const quenlo::UserBillingRootResponse& reply) {
  UserBillingAudit audit;
  for (const auto& t : reply.transactions()) {
    // The workspace id, type, amount and currency are copied untouched, while the name, balance,
    // payment id and receipt may be absent. The fields are matched by position here as well.
    audit.transactions.push_back({t.workspace_id(), empty_to_null(t.workspace_name()), t.type(), t.amount(),
                                  empty_to_null(t.balance_after()), empty_to_null(t.payment_id()),
                                  empty_to_null(t.receipt()), t.currency(), ts_to_date(t.created_at())});
  }
  // Subscriptions form a separate list and are not linked to the transactions; either list may be
  // empty.
  for (const auto& s : reply.subscriptions()) {
    audit.subscriptions.push_back({s.workspace_id(), empty_to_null(s.plan_name()), s.status(),
                                   ts_to_date(s.started_at()), ts_to_date(s.expires_at())});
  }
  return audit;
}

}  // namespace app
