// The state of the documents dialog: the documents of one record (bound mode:
// an entity type and id) or of a record still being created (draft mode: the
// ids handed in, uploads without a link), and the uploads, renames,
// downloads and deletions run from it. No GTK; the dialog view renders it and
// forwards the user's actions.
//
// Every step checks after each wait whether the dialog is still open
// (detach()); once it is closed, running requests finish but touch nothing.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/core/navigation/controller.h"
#include "app/domain/entities/document.h"
#include "app/helpers/utils/files/platform_file_bytes.h"

namespace app {

class DocumentsUseCases;

// The record the dialog is about and how it was opened.
struct DocumentsDialogArgs {
  std::optional<std::string> entity_type;
  std::optional<std::string> entity_id;
  std::vector<std::string> initial_document_ids;
  std::optional<std::string> product_name;
  std::optional<std::string> product_model;
  std::optional<std::string> product_article;
  std::optional<std::string> title;
  bool show_continue = false;
  // Called when an attach, rename or delete the user made here was answered,
  // whether the dialog is still shown or not: the list the dialog was opened
  // from reads its record again (it counts the record's documents).
  std::function<void()> stored;
};

// What the dialog reaches outside itself.
struct DocumentsDialogEnvironment {
  std::function<DocumentsUseCases&()> use_cases;
  // pick_document_attachments through the platform, with the upload limit.
  std::function<Task<std::vector<PickedFileBytes>>()> pick_files;
  // The platform's save dialog: true when written, false when cancelled.
  std::function<Task<bool>(std::string suggested_name, SharedBytes bytes)> save;
  // The member may attach, rename and delete (manager or above).
  std::function<bool()> can_attach;
  std::function<void(std::exception_ptr, std::string fallback_key)> show_error;
  std::function<void(std::string text)> show_info;
  // The text of a key (the ZIP bundle's name, the notices).
  std::function<std::string(std::string_view key)> text;
};

// The application's services: the locator's use cases and platform files,
// the workspace session's rights, the pop-up notifier.
DocumentsDialogEnvironment documents_dialog_environment();

// The dialog's title: the given title (else "ws_document_title"), then
// " — " and the product label when there is one.
std::string documents_dialog_title(const DocumentsDialogArgs& args, const std::string& base_title);

// What create requests send as their document ids: nothing for an empty
// list (the field is left out), else a copy.
std::optional<std::vector<std::string>> document_ids_or_null(const std::vector<std::string>& ids);

// The upload time: local "yyyy-MM-dd HH:mm", "-" when absent.
std::string document_upload_time(const std::optional<DateTime>& time);

class DocumentsDialogController : public Controller {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kRegion = "documents_dialog";
  static constexpr const char* kListFailed = "documents.list.failed";
  static constexpr const char* kReadFailed = "documents.file_read.failed";
  static constexpr const char* kUploadFailed = "documents.upload.failed";
  static constexpr const char* kRenameFailed = "documents.rename.failed";
  static constexpr const char* kDeleteFailed = "documents.delete.failed";
  static constexpr const char* kDownloadFailed = "documents.download.failed";
  // A picked file over the upload limit, refused before it was read.
  static constexpr const char* kPayloadTooLarge = "common.payload_too_large";

  DocumentsDialogController(DocumentsDialogArgs args, DocumentsDialogEnvironment env);

  // Bound when both the entity type and id are non-blank.
  bool bound() const noexcept { return bound_; }
  const DocumentsDialogArgs& args() const noexcept { return args_; }

  Work<void> load();
  // Picks files and uploads them one after the other with the note (trimmed;
  // empty: none). True when at least one was uploaded (the view then clears
  // the note). Files over the upload limit are not read; they are reported
  // once with kPayloadTooLarge.
  Work<bool> attach(std::string note);
  Work<void> rename(std::string id, std::string new_stem);
  // Unlinks the document from every record it is linked to, then deletes it.
  Work<void> remove(std::string id);
  Work<void> download(std::string id);
  Work<void> download_all();

  // The dialog has closed.
  void detach() { detached_ = true; }
  bool detached() const noexcept { return detached_; }

  bool loading() const noexcept { return loading_; }
  bool attaching() const noexcept { return attaching_; }
  bool downloading_all() const noexcept { return downloading_all_; }
  bool busy() const noexcept { return attaching_ || downloading_all_; }
  bool is_busy(const std::string& id) const { return busy_ids_.count(id) > 0; }
  bool can_attach() const { return env_.can_attach && env_.can_attach(); }
  const std::vector<Document>& documents() const noexcept { return documents_; }
  const Document* find(const std::string& id) const;
  // The ids last reported (every load, upload and delete); none before the
  // first report.
  const std::optional<std::vector<std::string>>& reported_ids() const noexcept { return reported_; }
  DocumentsDialogEnvironment& environment() noexcept { return env_; }

 private:
  void report_ids();
  void changed();
  Task<void> load_bound();
  Task<void> load_draft();
  // Marks the document busy while `work` runs; a failure is shown with the key.
  Task<void> busy_step(std::string id, Task<void> work, const char* fallback_key);
  Task<void> apply_rename(std::string id, std::string new_stem);
  Task<void> unlink_and_delete(std::string id);

  DocumentsDialogArgs args_;
  DocumentsDialogEnvironment env_;
  bool bound_ = false;
  bool detached_ = false;
  bool loading_ = true;
  bool attaching_ = false;
  bool downloading_all_ = false;
  std::vector<Document> documents_;
  std::set<std::string> busy_ids_;
  std::optional<std::vector<std::string>> reported_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
