/*
 * Prepares legal documents for display and runs the operations on them through `LegalUseCases`.
 * The free functions group documents by kind and derive their headings, meta items and allowed
 * actions. Delete, fork and save each await `changes()` first and then hand their request to
 * `run_action`, whose bool they return. `load_source` shows its own failure, while `pdf_bytes`
 * leaves it to the caller. `save_and_publish` chains the save and the publishing step, and stops
 * if the save answers false.
 */
#include "app/controller/apps/admin/legal_bundle_list_controller.h"

#include <glib.h>

#include <algorithm>
#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/domain/usecases/legal_use_cases.h"
#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

// Documents keep their incoming order within a group: kinds x, y, x give x with the first and
// third document, and y with the second.
std::vector<LegalKindGroup> legal_documents_by_kind(const std::vector<LegalDocument>& documents) {
  std::vector<LegalKindGroup> groups;
  for (const auto& d : documents) {
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&d](const LegalKindGroup& g) { return g.kind == d.kind; });
    if (it == groups.end()) {
      groups.push_back(LegalKindGroup{d.kind, {}});
      // `push_back` may reallocate the vector and invalidate `it`, so it is taken again from the
      // new end.
      it = groups.end() - 1;
    }
    it->documents.push_back(d);
  }
  // The four registration kinds lead in their fixed order; the rest keep
  // the order of their first appearance.
  std::stable_sort(groups.begin(), groups.end(), [](const LegalKindGroup& a, const LegalKindGroup& b) {
    return legal_kind_order(a.kind) < legal_kind_order(b.kind);
  });
  return groups;
}

std::string legal_document_heading(const LegalDocument& document) {
  return document.title.empty() ? legal_kind_label(document.kind) : document.title;
}

// The kind comes first, then the version, the status tags and the date. Only the "current" tag
// carries the true flag. `with_scheduled` false leaves out the scheduled tag alone.
std::vector<LegalMetaItem> legal_document_meta_items(const LegalDocument& document, bool with_scheduled) {
  std::vector<LegalMetaItem> items{{legal_kind_label(document.kind)}, {document.version}};
  if (document.is_current()) items.push_back({tr("admin_legal_current"), true});
  if (document.is_scheduled() && with_scheduled) items.push_back({tr("admin_legal_scheduled")});
  if (document.is_draft()) items.push_back({tr("admin_legal_draft")});
  if (document.is_archived()) items.push_back({tr("admin_legal_archived")});
  items.push_back({format_legal_date(document.document_date)});
  // Blank texts go at the end in one pass, so a document without a version, for instance, leaves
  // no empty item between its neighbours.
  std::erase_if(items, [](const LegalMetaItem& item) { return text::trim(item.text).empty(); });
  return items;
}

std::vector<std::string> legal_document_meta(const LegalDocument& document, bool with_scheduled) {
  std::vector<std::string> texts;
  for (auto& item : legal_document_meta_items(document, with_scheduled))
    texts.push_back(std::move(item.text));
  return texts;
}

LegalDocumentActions legal_document_actions(const LegalDocument& document) {
  // A draft can be opened even without a file but never copied. A document that is no draft and
  // has a file but no signature can be opened and copied, not downloaded.
  return LegalDocumentActions{.open = document.has_file || document.is_draft(),
                              .copy = !document.is_draft(),
                              .download = document.has_file && document.has_signature};
}

LegalBundleListController::LegalBundleListController(AppearanceNotifier& appearance, LegalUseCases* use_cases,
                                                     CatalogNotices notices)
    : WholeListController(appearance, kListRegion, std::move(notices)), use_cases_(use_cases) {}

void LegalBundleListController::on_init() {
  auto& l = ServiceLocator::instance();
  // Use cases given to the constructor win over the locator. This runs before the base `on_init`,
  // so whatever that starts already finds the pointer set, if the service is registered.
  if (!use_cases_ && l.is_registered<LegalUseCases>()) use_cases_ = &l.get<LegalUseCases>();
  WholeListController::on_init();
}

LegalUseCases& LegalBundleListController::use_cases() {
  // Callers reach the service only through here, so a missing one surfaces as an exception inside
  // their tasks, like a failed request.
  if (!use_cases_) throw std::logic_error("The legal service is not available.");
  return *use_cases_;
}

Task<std::vector<LegalDocument>> LegalBundleListController::fetch_all() {
  auto list = use_cases().list_documents();
  co_return co_await std::move(list);
}

Work<bool> LegalBundleListController::delete_document(std::string id) {
  co_await changes("change_legal_delete");
  // The lambda captures nothing and takes `self` and `id` as parameters: a coroutine keeps its
  // parameters in its own frame, whereas captures would die with the temporary closure, before the
  // task has finished.
  auto call = [](LegalBundleListController* self, std::string id) -> Task<void> {
    auto remove = self->use_cases().delete_document(std::move(id));
    co_await std::move(remove);
  }(this, std::move(id));
  auto run = run_action(std::move(call));
  co_return co_await std::move(run);
}

Work<bool> LegalBundleListController::fork_document(std::string id, std::string kind) {
  co_await changes("change_legal_next_version");
  auto call = [](LegalBundleListController* self, std::string id, std::string kind) -> Task<void> {
    auto fork = self->use_cases().fork_document(std::move(id), std::move(kind));
    co_await std::move(fork);
  }(this, std::move(id), std::move(kind));
  auto run = run_action(std::move(call));
  co_return co_await std::move(run);
}

Work<bool> LegalBundleListController::save_source(std::string kind, std::string source) {
  co_await changes("change_legal_draft");
  auto call = [](LegalBundleListController* self, std::string kind, std::string source) -> Task<void> {
    auto save = self->use_cases().save_source(std::move(kind), std::move(source));
    co_await std::move(save);
  }(this, std::move(kind), std::move(source));
  auto run = run_action(std::move(call));
  co_return co_await std::move(run);
}

Work<std::optional<std::string>> LegalBundleListController::load_source(std::string id) {
  std::exception_ptr failure;
  std::optional<std::string> text;
  try {
    auto download = use_cases().download_source(std::move(id));
    LegalFile file = co_await std::move(download);
    std::string bytes(file.data.begin(), file.data.end());
    // The explicit length makes GLib reject embedded NUL bytes too. An empty file passes and
    // answers an empty string, which differs from the nullopt of a failure.
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
      throw std::runtime_error("The source file is not UTF-8 text.");
    text = std::move(bytes);
  } catch (...) {
    failure = std::current_exception();
  }
  // `text` is assigned last in the try, so a failure shown here always goes with a nullopt answer.
  if (failure) show(failure);
  co_return text;
}

Work<std::vector<std::uint8_t>> LegalBundleListController::pdf_bytes(std::string id) {
  auto download = use_cases().download_by_id(std::move(id));
  LegalFile file = co_await std::move(download);
  co_return std::move(file.data);
}

Work<bool> LegalBundleListController::sign_and_publish(DateTime effective_at, std::string id,
                                                       std::string kind) {
  co_await changes("change_legal_publish");
  (void)effective_at;
  (void)id;
  (void)kind;
  set_busy(true);
  std::exception_ptr failure;
  try {
    // What would be signed and sent follows a certificate read that always
    // fails on this platform; nothing reaches the server.
    auto read = read_legal_certificate();
    co_await std::move(read);
    // Even a read that succeeded ends here, so `failure` is set on every path and can be rethrown
    // below.
    throw LegalSignerUnavailable(kSigningUnavailable);
  } catch (...) {
    failure = std::current_exception();
  }
  // Rethrown to sort it by type. A `LegalSignerUnavailable` with a text is told as that text; any
  // other failure, or a blank text, leaves `message` empty and goes to `show`.
  std::string message;
  try {
    std::rethrow_exception(failure);
  } catch (const LegalSignerUnavailable& e) {
    message = text::trim(std::string_view(e.what()));
  } catch (...) {
  }
  if (!message.empty() && notices().error_text) {
    notices().error_text(message);
  } else if (message.empty()) {
    show(failure);
  }
  set_busy(false);
  co_return false;
}

Work<bool> LegalBundleListController::save_and_publish(DateTime effective_at, std::string id,
                                                       std::string kind, std::string source) {
  co_await changes("change_legal_publish");
  // `kind` is copied because publishing needs it again, while `source` is moved as this is its
  // last use.
  auto save = save_source(kind, std::move(source));
  const bool saved = co_await std::move(save);
  // Nothing is published after a failed save. The reverse does not hold: when publishing answers
  // false, the source saved before it stays saved.
  if (!saved) co_return false;
  auto publish = sign_and_publish(effective_at, std::move(id), std::move(kind));
  const bool published = co_await std::move(publish);
  co_return published;
}

}  // namespace app
