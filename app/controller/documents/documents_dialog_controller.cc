/*
 * Keeps the list of documents a dialog shows and runs the loading, uploading, renaming, deleting
 * and downloading behind it. All outside access goes through env_, whose functions
 * documents_dialog_environment() binds to the application's services. load() fills documents_ from
 * a record or from given ids; later steps edit that list, and report_ids() refreshes the reported
 * ids when its members change. attach(), rename() and remove() first wait on changes() and only
 * then check the busy state. After each answered change args_.stored is called before the check
 * for a closed dialog, so the opener hears of it either way.
 */
#include "app/controller/documents/documents_dialog_controller.h"

#include <cstdio>
#include <functional>
#include <memory>

#include "app/di/service_locator.h"
#include "app/domain/usecases/documents_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_errors.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/helpers/utils/archive/document_zip.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {
namespace {

// Absent, empty and whitespace-only text all count as blank.
bool non_blank(const std::optional<std::string>& text) {
  return text && !text::trim(*text).empty();
}

// The trimmed model, else article, else name.
std::string product_label(const DocumentsDialogArgs& args) {
  for (const auto* value : {&args.product_model, &args.product_article, &args.product_name}) {
    if (*value) {
      std::string trimmed = text::trim(**value);
      // A value that is present but blank falls through to the next one: model "  " with article
      // "A-7" gives "A-7".
      if (!trimmed.empty()) return trimmed;
    }
  }
  return "";
}

}  // namespace

std::string documents_dialog_title(const DocumentsDialogArgs& args, const std::string& base_title) {
  // A given title wins even when it is empty; only an absent one falls back to the base.
  // "Documents" with the label "A-7" becomes "Documents — A-7".
  const std::string base = args.title ? *args.title : base_title;
  const std::string label = product_label(args);
  return label.empty() ? base : base + " \u2014 " + label;
}

std::optional<std::vector<std::string>> document_ids_or_null(const std::vector<std::string>& ids) {
  if (ids.empty()) return std::nullopt;
  return ids;
}

std::string document_upload_time(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "y-MM-dd HH:mm") : std::string("-");
}

DocumentsDialogEnvironment documents_dialog_environment() {
  DocumentsDialogEnvironment env;
  // Looked up on each call, so building the environment does not need the use cases yet.
  env.use_cases = []() -> DocumentsUseCases& { return ServiceLocator::instance().get<DocumentsUseCases>(); };
  env.pick_files = [] { return pick_document_attachments(platform_files(), kMaxDocumentUploadBytes); };
  env.save = [](std::string name, SharedBytes bytes) {
    return platform_files().save(std::move(name), tr("file_save_document_title"), std::move(bytes));
  };
  env.can_attach = [] {
    auto& l = ServiceLocator::instance();
    // Without the registered access service there are no role bits to ask for, so the answer is
    // no.
    if (!l.is_registered<WsAclInfoService>()) return false;
    const WsAclRoleBits bits(l.get<WsAclInfoService>());
    return WorkspaceSessionService::instance().has_ws_permissions_any_sync(bits.manager_or_above());
  };
  env.show_error = [](std::exception_ptr error, std::string fallback) {
    ServiceLocator::instance().get<AppTooltipNotifier>().show_error_from_exception(error, fallback);
  };
  env.show_info = [](std::string text) {
    ServiceLocator::instance().get<AppTooltipNotifier>().show_resolved(
        ResolvedAppMessage{AppMessageStatus::info, std::move(text), std::nullopt});
  };
  env.text = [](std::string_view key) { return tr(TrKey(key)); };
  return env;
}

DocumentsDialogController::DocumentsDialogController(DocumentsDialogArgs args, DocumentsDialogEnvironment env)
    : args_(std::move(args)), env_(std::move(env)) {
  // Reads args_, because the parameter has been moved from. When this is true both optionals hold
  // a value, which lets load_bound() dereference them without a check.
  bound_ = non_blank(args_.entity_type) && non_blank(args_.entity_id);
}

// The pointer leads into documents_ and is good only until that list changes, so do not hold it
// across a co_await.
const Document* DocumentsDialogController::find(const std::string& id) const {
  for (const auto& d : documents_) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

void DocumentsDialogController::changed() {
  if (!detached_) update({kRegion});
}

// An empty list is reported as an empty vector, which differs from the "no report yet" state of
// reported_.
void DocumentsDialogController::report_ids() {
  std::vector<std::string> ids;
  for (const auto& d : documents_) ids.push_back(d.id);
  reported_ = std::move(ids);
}

Work<void> DocumentsDialogController::load() {
  if (bound_) {
    auto run = load_bound();
    co_await std::move(run);
  } else {
    auto run = load_draft();
    co_await std::move(run);
  }
}

Task<void> DocumentsDialogController::load_bound() {
  loading_ = true;
  changed();
  try {
    auto list = env_.use_cases().list_by_entity(*args_.entity_id, *args_.entity_type);
    std::vector<Document> docs = co_await std::move(list);
    if (detached_) co_return;
    documents_ = std::move(docs);
    report_ids();
  } catch (...) {
    // A failed load leaves documents_ and the reported ids as they were; loading_ is still cleared
    // below.
    env_.show_error(std::current_exception(), kListFailed);
  }
  if (detached_) co_return;
  loading_ = false;
  changed();
}

// Trims the given ids and drops blank ones, keeping order and duplicates: " a ", "", "b" asks for
// a and b.
Task<void> DocumentsDialogController::load_draft() {
  std::vector<std::string> ids;
  for (const auto& id : args_.initial_document_ids) {
    std::string trimmed = text::trim(id);
    if (!trimmed.empty()) ids.push_back(std::move(trimmed));
  }
  // With nothing to fetch, the empty list is still reported, so reported_ids() has a value after
  // this load.
  if (ids.empty()) {
    loading_ = false;
    report_ids();
    changed();
    co_return;
  }
  loading_ = true;
  changed();
  try {
    // Collected apart from documents_, so it is all or nothing: if the third of three requests
    // fails, the first two are not shown.
    std::vector<Document> docs;
    for (const auto& id : ids) {
      auto get = env_.use_cases().get_document(id);
      Document doc = co_await std::move(get);
      if (detached_) co_return;
      docs.push_back(std::move(doc));
    }
    documents_ = std::move(docs);
    report_ids();
  } catch (...) {
    env_.show_error(std::current_exception(), kListFailed);
  }
  if (detached_) co_return;
  loading_ = false;
  changed();
}

// Files are sent one by one and fail one by one: of three files where the second fails, two are
// added, one error is shown and the result is true.
Work<bool> DocumentsDialogController::attach(std::string note) {
  co_await changes("change_document_attach");
  // Checked after the wait, since another upload or a download of all may have started during it.
  if (busy()) co_return false;
  std::vector<PickedFileBytes> files;
  try {
    auto pick = env_.pick_files();
    files = co_await std::move(pick);
  } catch (...) {
    if (!detached_) env_.show_error(std::current_exception(), kReadFailed);
    co_return false;
  }
  // Nothing picked is no error: it ends before attaching_ is set, so there is no flag to clear.
  if (files.empty() || detached_) co_return false;
  attaching_ = true;
  changed();
  const std::vector<Document> snapshot = documents_;
  std::vector<Document> uploaded;
  std::string trimmed = text::trim(note);
  std::optional<std::string> upload_note;
  if (!trimmed.empty()) upload_note = std::move(trimmed);
  std::exception_ptr last_error;
  bool refused = false;
  for (auto& file : files) {
    // The dialog closed meanwhile: the files not sent yet stay unsent.
    if (detached_) break;
    if (file.too_large) {
      // Only remembered here, so several oversized files lead to one message after the loop.
      refused = true;
      continue;
    }
    try {
      // In draft mode both link fields stay empty, so the upload is tied to no record.
      DocumentUpload request{std::move(file.bytes), bound_ ? args_.entity_id : std::nullopt,
                             bound_ ? args_.entity_type : std::nullopt, std::move(file.filename),
                             upload_note};
      auto upload = env_.use_cases().upload(std::move(request));
      Document doc = co_await std::move(upload);
      // Recorded before the check for a closed dialog, so an upload that finished after closing
      // still counts for stored() and for the result.
      uploaded.push_back(std::move(doc));
      if (detached_) break;
      documents_ = snapshot;
      documents_.insert(documents_.end(), uploaded.begin(), uploaded.end());
      report_ids();
      changed();
    } catch (...) {
      // The loop goes on with the next file; when several fail, only the last error is shown.
      last_error = std::current_exception();
    }
  }
  if (!uploaded.empty()) {
    // Called once for the whole batch, not for each file.
    if (args_.stored) args_.stored();
    if (!detached_) env_.show_info(env_.text("ws_document_uploaded"));
  }
  // A failed upload is told even when the dialog has closed meanwhile.
  if (last_error) env_.show_error(last_error, kUploadFailed);
  if (refused)
    env_.show_error(std::make_exception_ptr(PlatformFileTooLargeError(kMaxDocumentUploadBytes)),
                    kPayloadTooLarge);
  if (detached_) co_return !uploaded.empty();
  attaching_ = false;
  changed();
  co_return !uploaded.empty();
}

// The id is taken by value, as it is needed after the wait to clear the mark. Errors from the work
// end here and are not passed on, so the mark is cleared after success and failure alike.
Task<void> DocumentsDialogController::busy_step(std::string id, Task<void> work, const char* fallback_key) {
  busy_ids_.insert(id);
  changed();
  try {
    co_await std::move(work);
  } catch (...) {
    // Told even when the dialog has closed meanwhile: the user asked for it.
    env_.show_error(std::current_exception(), fallback_key);
  }
  if (detached_) co_return;
  busy_ids_.erase(id);
  changed();
}

Work<void> DocumentsDialogController::rename(std::string id, std::string new_stem) {
  co_await changes("change_document_rename");
  // An unknown id or a document with a step already running is ignored without a message.
  if (!find(id) || busy_ids_.count(id)) co_return;
  // apply_rename() does the request and busy_step() wraps it, so its exceptions are shown with
  // kRenameFailed.
  auto step = busy_step(id, apply_rename(id, std::move(new_stem)), kRenameFailed);
  co_await std::move(step);
}

Task<void> DocumentsDialogController::apply_rename(std::string id, std::string new_stem) {
  auto update_name = env_.use_cases().update_filename(std::move(new_stem), id);
  Document updated = co_await std::move(update_name);
  if (args_.stored) args_.stored();
  if (detached_) co_return;
  // Searched again by id after the wait, because the list may have changed; if the document is
  // gone, nothing is altered. The ids stay the same, so no new report is needed, and busy_step()
  // reports the change.
  for (auto& d : documents_) {
    if (d.id == id) {
      d.filename = updated.filename;
      d.links = updated.links;
    }
  }
  env_.show_info(env_.text("ws_document_renamed"));
}

Work<void> DocumentsDialogController::remove(std::string id) {
  co_await changes("change_document_delete");
  if (busy_ids_.count(id)) co_return;
  auto step = busy_step(id, unlink_and_delete(id), kDeleteFailed);
  co_await std::move(step);
}

Task<void> DocumentsDialogController::unlink_and_delete(std::string id) {
  // Afresh: the document may be linked to records this dialog does not show.
  auto get = env_.use_cases().get_document(id);
  Document fresh = co_await std::move(get);
  // The links go first, one at a time. If one unlink throws, the coroutine ends before the delete
  // request and busy_step() shows the error.
  for (const auto& link : fresh.links) {
    auto unlink = env_.use_cases().unlink(link.entity_id, link.entity_type, id);
    co_await std::move(unlink);
  }
  auto del = env_.use_cases().delete_document(id);
  std::string message = co_await std::move(del);
  (void)message;
  if (args_.stored) args_.stored();
  if (detached_) co_return;
  // Happens only after the delete was answered, so a failed deletion leaves the document in the
  // list.
  std::erase_if(documents_, [&](const Document& d) { return d.id == id; });
  report_ids();
  env_.show_info(env_.text("ws_document_deleted"));
}

Work<void> DocumentsDialogController::download(std::string id) {
  const Document* doc = find(id);
  if (!doc) co_return;
  // The name is copied because doc may dangle once the download has been waited for.
  const std::string name = doc->filename;
  try {
    auto fetch = env_.use_cases().download(id);
    DocumentContent content = co_await std::move(fetch);
    if (detached_) co_return;
    auto save = env_.save(name, std::move(content.bytes));
    const bool saved = co_await std::move(save);
    (void)saved;  // a cancelled save dialog is silent
  } catch (...) {
    if (detached_) co_return;
    env_.show_error(std::current_exception(), kDownloadFailed);
  }
}

// The bundle is complete or not made at all: one failed download throws past the packing and the
// save.
Work<void> DocumentsDialogController::download_all() {
  if (documents_.empty() || busy()) co_return;
  downloading_all_ = true;
  changed();
  // The loop works on a copy, since documents_ may be changed during the waits and that would
  // invalidate its iterators.
  const std::vector<Document> docs = documents_;
  try {
    std::vector<NamedBytes> files;
    for (const auto& doc : docs) {
      auto fetch = env_.use_cases().download(doc.id);
      DocumentContent content = co_await std::move(fetch);
      files.push_back(NamedBytes{std::move(content.bytes), doc.filename});
    }
    if (detached_) co_return;
    auto packing = zip_named_files_on_worker(std::move(files));
    Bytes zip = co_await std::move(packing);
    if (detached_) co_return;
    auto save = env_.save(env_.text("ws_document_archive_filename"), std::move(zip));
    const bool saved = co_await std::move(save);
    (void)saved;
  } catch (...) {
    if (detached_) co_return;
    env_.show_error(std::current_exception(), kDownloadFailed);
  }
  if (detached_) co_return;
  // Reached after success, a cancelled save and a failure alike, so busy() lets the next operation
  // start.
  downloading_all_ = false;
  changed();
}

}  // namespace app
