// The legal documents of the service ("/app/admin/legal-bundles", root
// only): every kind, version and state, read whole. The administrator
// deletes a document, starts its next version, saves the source of a draft,
// reads a source or a document's file, and signs and publishes a draft,
// which this platform refuses: qualified signatures are made only by the
// Windows and web clients. No GTK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/whole_list_controller.h"
#include "app/core/async/work.h"
#include "app/domain/entities/legal_document.h"
#include "app/helpers/services/legal/legal_documents.h"

namespace app {

class LegalUseCases;

// One kind's documents, in the list's order.
struct LegalKindGroup {
  std::string kind;
  std::vector<LegalDocument> documents;
  bool operator==(const LegalKindGroup&) const = default;
};

// "offer", "privacy", "pdn" and "tariffs" first (each when present), then
// every other kind in the order it first occurs.
std::vector<LegalKindGroup> legal_documents_by_kind(const std::vector<LegalDocument>& documents);

// The heading of a document: its title, else its kind's label.
std::string legal_document_heading(const LegalDocument& document);

// The items of a document's description, blank ones left out: the kind's
// label, the version, the state's label and the document date.
// `with_scheduled`: whether "scheduled" has an item (the dialogs show none).
std::vector<std::string> legal_document_meta(const LegalDocument& document, bool with_scheduled = true);

// The same items, the state item of the document in force marked.
struct LegalMetaItem {
  std::string text;
  bool current = false;
  bool operator==(const LegalMetaItem&) const = default;
};
std::vector<LegalMetaItem> legal_document_meta_items(const LegalDocument& document,
                                                     bool with_scheduled = true);

// What the document's row allows while the list is not busy.
struct LegalDocumentActions {
  bool open = false;      // preview (has a file) or details (a draft)
  bool copy = false;      // next version: not a draft
  bool download = false;  // archive: a file and a signature
};
LegalDocumentActions legal_document_actions(const LegalDocument& document);

class LegalBundleListController : public WholeListController<LegalDocument> {
 public:
  static constexpr const char* kTag = "admin_legal_documents";
  static constexpr const char* kListRegion = "legal_document_list";
  // The signing refusal of this platform, shown as the reader gives it.
  static constexpr const char* kSigningUnavailable = kLegalSignerUnavailableText;

  // Without `use_cases` they are taken from the service locator at on_init.
  explicit LegalBundleListController(AppearanceNotifier& appearance, LegalUseCases* use_cases = nullptr,
                                     CatalogNotices notices = catalog_notices());

  void on_init() override;

  const std::vector<LegalDocument>& documents() const noexcept { return items(); }

  Work<bool> delete_document(std::string id);
  // A new draft of `kind` started from the document.
  Work<bool> fork_document(std::string id, std::string kind);
  // The text becomes the source of the draft of `kind`.
  Work<bool> save_source(std::string kind, std::string source);
  // The draft's source as UTF-8 text; none (after the error notice) when it
  // cannot be read or is not valid UTF-8.
  Work<std::optional<std::string>> load_source(std::string id);
  // The document's file; failures reach the caller.
  Work<std::vector<std::uint8_t>> pdf_bytes(std::string id);
  // Always false here: the signing certificate cannot be read.
  Work<bool> sign_and_publish(DateTime effective_at, std::string id, std::string kind);
  // The draft's text saved, then the draft signed and published: one
  // operation, so a dialog closed meanwhile still gets the publishing's word.
  Work<bool> save_and_publish(DateTime effective_at, std::string id, std::string kind, std::string source);

 protected:
  Task<std::vector<LegalDocument>> fetch_all() override;

 private:
  LegalUseCases& use_cases();

  LegalUseCases* use_cases_;
};

}  // namespace app
