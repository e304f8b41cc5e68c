/*
 * Narrows the held set of legal documents to the kinds registration needs and turns them into the
 * acceptance record, which carries ids, kinds and versions but no document text.
 */
#include "app/helpers/services/session/legal_bundle_cache.h"

#include <algorithm>

#include "app/data/api/legal_acceptance_proto.h"
#include "app/di/service_locator.h"

namespace app {

LegalAcceptance legal_acceptance_from_documents(const std::vector<LegalDocument>& documents,
                                                std::string page_url) {
  LegalAcceptance acceptance;
  acceptance.items.reserve(documents.size());
  for (const auto& d : documents) acceptance.items.push_back({d.id, d.kind, d.version});
  acceptance.page_url = std::move(page_url);
  acceptance.user_agent = std::string(legal_client_identifier());
  return acceptance;
}

LegalBundleCache& LegalBundleCache::instance() {
  return ServiceLocator::instance().get<LegalBundleCache>();
}

std::optional<LegalAcceptance> LegalBundleCache::build_acceptance(std::string page_url) const {
  // Readiness is tested before the filtering, so an incomplete set gives nothing rather than a
  // shorter acceptance.
  if (!current_ || !current_->registration_legal_ready()) return std::nullopt;
  const auto& kinds = registration_legal_kinds();
  std::vector<LegalDocument> chosen;
  for (const auto& d : current_->documents) {
    // Only the kind is compared: two documents of one registration kind would both become items,
    // and other kinds are left out.
    if (std::find(kinds.begin(), kinds.end(), d.kind) != kinds.end()) chosen.push_back(d);
  }
  return legal_acceptance_from_documents(chosen, std::move(page_url));
}

}  // namespace app
