// LegalBundleCache: the last current set of legal documents fetched by
// anyone (the start-up, the legal gate, sign-in and registration), from
// which registration builds the acceptance it sends. Nothing clears it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/legal_acceptance.h"
#include "app/domain/entities/legal_current_set.h"

namespace app {

// One item (id, kind, version) per document in the order given, nothing
// filtered; the page address as given and this client's fixed identifier.
LegalAcceptance legal_acceptance_from_documents(const std::vector<LegalDocument>& documents,
                                                std::string page_url);

class LegalBundleCache {
 public:
  static LegalBundleCache& instance();

  const std::optional<LegalCurrentSet>& current() const noexcept { return current_; }
  void set_current(LegalCurrentSet set) { current_ = std::move(set); }

  // The acceptance of the documents of the four registration kinds (in the
  // set's order); nothing when no set is held or it lacks one of the kinds.
  std::optional<LegalAcceptance> build_acceptance(std::string page_url) const;

 private:
  std::optional<LegalCurrentSet> current_;
};

}  // namespace app
