// What the service administrators see of accounts beyond the user record:
// pages of users, deleted accounts, the deletion journal, audit matches by
// e-mail, a user's consent and billing history, and the helpers the audit
// card derives from them. The texts marked optional are trimmed and absent
// when empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/page.h"
#include "app/domain/entities/user.h"

namespace app {

using PaginatedUsers = Paginated<User>;

struct DeletedUserRecord {
  std::string user_id;
  std::string deletion_kind;  // "self", "by_admin", ...
  std::optional<DateTime> deleted_at;
  std::optional<std::string> deleted_by;  // the id of the user who deleted it
  std::optional<std::string> deleted_by_email;
  std::optional<std::string> reason;
  bool has_consents = false;
  bool has_billing = false;

  std::string actor_label() const;
  bool operator==(const DeletedUserRecord&) const = default;
};

// The first rows of the deleted-user list; the reply's counters are not kept.
struct DeletedUsersPage {
  std::vector<DeletedUserRecord> items;
  bool operator==(const DeletedUsersPage&) const = default;
};

// One event of an account deletion. Distinct from the protocol message of
// the same name.
struct DeletionJournalEntry {
  std::optional<std::string> actor_user_id;
  // "self_requested", "self_confirmed", "self_cancelled", "anonymized",
  // "hard_deleted", ...
  std::string action;
  std::optional<std::string> reason;
  std::vector<std::string> scrubbed;  // the names of the data wiped
  std::optional<std::string> ip;
  std::optional<std::string> user_agent;
  std::optional<std::string> code_sent_fingerprint;
  std::optional<std::string> code_entered_fingerprint;
  std::optional<bool> code_match;  // none when the server sent no value
  std::optional<DateTime> created_at;
  bool operator==(const DeletionJournalEntry&) const = default;
};

struct DeletionJournalPage {
  std::vector<DeletionJournalEntry> entries;
  bool operator==(const DeletionJournalPage&) const = default;
};

// One account found by the audit search. Distinct from the protocol message
// of the same name.
struct UserAuditMatch {
  std::string user_id;
  std::string state;  // "active", "anonymized", ...
  std::optional<std::string> deletion_kind;
  std::optional<std::string> reason;
  std::optional<DateTime> deleted_at;
  std::optional<std::string> deleted_by;
  std::optional<std::string> deleted_by_email;
  std::int64_t consents_count = 0;
  std::int64_t transactions_count = 0;
  std::int64_t subscriptions_count = 0;
  std::int64_t journal_entries_count = 0;

  std::string actor_label() const;
  bool operator==(const UserAuditMatch&) const = default;
};

// One consent event of a user. Distinct from the protocol message of the
// same name.
struct UserConsentAuditItem {
  std::string kind;    // "cookie", "offer", "privacy", "pdn", "terms"
  std::string action;  // "granted" or "withdrawn"
  std::optional<std::string> policy_version;
  std::optional<std::string> document_id;
  std::optional<std::string> document_sha256;
  std::optional<std::string> ip;
  std::optional<std::string> user_agent;
  std::optional<DateTime> created_at;
  bool operator==(const UserConsentAuditItem&) const = default;
};

struct UserBillingAuditTransaction {
  std::string workspace_id;
  std::optional<std::string> workspace_name;
  std::string type;    // "topup", "topdown", "charge", "refund"
  std::string amount;  // decimal text
  std::optional<std::string> balance_after;
  std::optional<std::string> payment_id;
  std::optional<std::string> receipt;
  std::string currency;
  std::optional<DateTime> created_at;
  bool operator==(const UserBillingAuditTransaction&) const = default;
};

struct UserBillingAuditSubscription {
  std::string workspace_id;
  std::optional<std::string> plan_name;
  std::string status;  // "active", "expired", "cancelled", ...
  std::optional<DateTime> started_at;
  std::optional<DateTime> expires_at;
  bool operator==(const UserBillingAuditSubscription&) const = default;
};

// The first rows of a user's billing history; the reply's total is not kept.
struct UserBillingAudit {
  std::vector<UserBillingAuditTransaction> transactions;
  std::vector<UserBillingAuditSubscription> subscriptions;
  bool operator==(const UserBillingAudit&) const = default;
};

// The code fingerprints of a user's own deletion, from the journal.
struct SelfDeletionCodeProof {
  std::optional<std::string> code_sent_fingerprint;
  std::optional<std::string> code_entered_fingerprint;
  std::optional<bool> code_match;

  bool has_fingerprints() const;
  bool operator==(const SelfDeletionCodeProof&) const = default;
};

// The trimmed e-mail when not empty, else the trimmed id, else "".
std::string deletion_actor_label(const std::optional<std::string>& deleted_by,
                                 const std::optional<std::string>& deleted_by_email);
// The last confirmation's fingerprints (else the last request's); the sent
// fingerprint falls back to the last request's. Empty without either.
SelfDeletionCodeProof self_deletion_code_proof(const std::vector<DeletionJournalEntry>& journal);
// Some entry is an administrator's anonymisation.
bool journal_shows_admin_erase(const std::vector<DeletionJournalEntry>& journal);

}  // namespace app
