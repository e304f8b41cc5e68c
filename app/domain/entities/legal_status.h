// The signed-in user's position towards the current legal documents, a
// downloaded legal file and the user's recorded consents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"

namespace app {

struct LegalUserStatus {
  // "ok": everything current is accepted; "hard": acceptance is mandatory
  // now; any other word: documents wait without being mandatory yet.
  std::string status;
  // A service administrator, who is never forced.
  bool is_root = false;

  bool is_hard() const { return status == "hard"; }
  bool operator==(const LegalUserStatus&) const = default;
};

// A document file, signature, archive or source.
struct LegalFile {
  std::string filename;
  std::vector<std::uint8_t> data;
  bool operator==(const LegalFile&) const = default;
};

// One consent event of a user.
struct UserLegalConsent {
  std::string kind;                           // a legal document kind, or "cookie"
  std::string action;                         // "granted" or "withdrawn"
  std::optional<std::string> consent_id;      // none for ""
  std::optional<std::string> policy_version;  // always present from the consent service
  std::optional<std::string> document_id;     // none for ""
  std::optional<DateTime> created_at;         // UTC
  std::optional<DateTime> valid_from;         // UTC
  std::optional<DateTime> valid_to;           // UTC; none while in force
  bool operator==(const UserLegalConsent&) const = default;
};

}  // namespace app
