/*
 * Derives what can be told about an account's deletion: who did it, and which code fingerprints
 * the journal holds. Both record types pass their fields to one label helper, and the journal
 * helpers scan the entries without changing them.
 */
#include "app/domain/entities/user_audit.h"

#include <algorithm>

#include "app/utils/text/ascii_text.h"

namespace app {

std::string DeletedUserRecord::actor_label() const {
  return deletion_actor_label(deleted_by, deleted_by_email);
}

std::string UserAuditMatch::actor_label() const {
  return deletion_actor_label(deleted_by, deleted_by_email);
}

bool SelfDeletionCodeProof::has_fingerprints() const {
  return (code_sent_fingerprint && !code_sent_fingerprint->empty()) ||
         (code_entered_fingerprint && !code_entered_fingerprint->empty());
}

std::string deletion_actor_label(const std::optional<std::string>& deleted_by,
                                 const std::optional<std::string>& deleted_by_email) {
  if (deleted_by_email) {
    // An e-mail of spaces only trims to empty and falls through to the id.
    if (std::string email = trim_ascii(*deleted_by_email); !email.empty()) return email;
  }
  return deleted_by ? trim_ascii(*deleted_by) : std::string();
}

SelfDeletionCodeProof self_deletion_code_proof(const std::vector<DeletionJournalEntry>& journal) {
  const DeletionJournalEntry* confirmed = nullptr;
  const DeletionJournalEntry* requested = nullptr;
  for (const auto& entry : journal) {
    // Overwriting on each hit leaves the last match in journal order; times are not compared, so
    // the caller's ordering decides.
    if (entry.action == "self_confirmed") confirmed = &entry;
    if (entry.action == "self_requested") requested = &entry;
  }
  const DeletionJournalEntry* chosen = confirmed ? confirmed : requested;
  if (!chosen) return {};
  SelfDeletionCodeProof proof;
  proof.code_sent_fingerprint = chosen->code_sent_fingerprint;
  // Only an absent value falls back; a present but empty fingerprint is kept.
  if (!proof.code_sent_fingerprint && requested)
    proof.code_sent_fingerprint = requested->code_sent_fingerprint;
  proof.code_entered_fingerprint = chosen->code_entered_fingerprint;
  proof.code_match = chosen->code_match;
  return proof;
}

bool journal_shows_admin_erase(const std::vector<DeletionJournalEntry>& journal) {
  // An empty journal gives false.
  return std::any_of(journal.begin(), journal.end(),
                     [](const DeletionJournalEntry& e) { return e.action == "anonymized"; });
}

}  // namespace app
