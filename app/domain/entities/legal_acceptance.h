// The legal documents a user accepts, sent with sign-in, registration, OAuth
// completion and the acceptance itself. Distinct from the protocol message
// quenlo::LegalAcceptance.
#pragma once

#include <string>
#include <vector>

namespace app {

struct LegalAcceptanceItem {
  std::string id;
  std::string kind;
  std::string version;
  bool operator==(const LegalAcceptanceItem&) const = default;
};

struct LegalAcceptance {
  std::vector<LegalAcceptanceItem> items;
  std::string page_url;
  // Kept for the caller; requests always carry the client's own identifier.
  std::string user_agent;
  bool operator==(const LegalAcceptance&) const = default;
};

}  // namespace app
