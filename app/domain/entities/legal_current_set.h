// The legal documents in force, as the server sends them for everyone.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/domain/entities/legal_document.h"

namespace app {

// The four kinds a user must accept to register.
inline const std::vector<std::string>& registration_legal_kinds() {
  static const std::vector<std::string> kinds{"offer", "privacy", "pdn", "tariffs"};
  return kinds;
}

struct LegalCurrentSet {
  std::vector<LegalDocument> documents;  // in the server's order
  bool registration_enabled = false;

  // Documents of all four registration kinds are present.
  bool registration_legal_ready() const {
    const auto& kinds = registration_legal_kinds();
    return std::all_of(kinds.begin(), kinds.end(), [this](const std::string& kind) {
      return std::any_of(documents.begin(), documents.end(),
                         [&kind](const LegalDocument& d) { return d.kind == kind; });
    });
  }
  bool operator==(const LegalCurrentSet&) const = default;
};

}  // namespace app
