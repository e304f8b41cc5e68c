// The state of the preview of one file: its bytes from a loader, the kind of
// preview (from name and content type), and what each kind needs prepared.
// Decoding, extraction and archive listing run on a worker thread, so a large
// or hostile file never stalls the window; the dialog shows progress
// meanwhile. No GTK.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/core/navigation/controller.h"
#include "app/helpers/utils/archive/document_archive.h"
#include "app/helpers/utils/office/document_preview.h"
#include "app/helpers/utils/office/office_sheet.h"

namespace app {

using PreviewLoader = std::function<Task<std::vector<std::uint8_t>>()>;

struct DocumentPreviewEnvironment {
  std::function<void(std::exception_ptr, std::string fallback_key)> show_error;
};

DocumentPreviewEnvironment document_preview_environment();

// Text longer than this is shown cut, with a notice: a text view holding
// hundreds of megabytes would stall the window.
inline constexpr std::size_t kMaxPreviewTextBytes = std::size_t{2} << 20;

// The archive list of a preview: decoding, then entries, or an error key
// (with the unlock action when a password is needed).
struct ArchivePreviewState {
  bool decoding = true;
  std::optional<std::vector<DocumentArchiveEntry>> entries;
  std::optional<std::string> error_key;
  bool password_required = false;
};

// The archive's entries with `password`, decoded on a worker thread. Throws
// DocumentArchiveException.
Task<std::vector<DocumentArchiveEntry>> decode_archive_off_thread(std::shared_ptr<const Bytes> bytes,
                                                                  std::string content_type,
                                                                  std::string file_name,
                                                                  std::optional<std::string> password);
// An entry's bytes, decoded on a worker thread.
Task<std::vector<std::uint8_t>> read_archive_entry_off_thread(DocumentArchiveEntry entry);

class DocumentPreviewController : public Controller {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kRegion = "document_preview";
  static constexpr const char* kArchiveRegion = "document_preview_archive";
  // Rotation and the Markdown mode: the body stays, only its view changes.
  static constexpr const char* kViewRegion = "document_preview_view";
  static constexpr const char* kFailedKey = "ws_document_preview_failed";
  static constexpr const char* kLoadFallback = "documents.download.failed";

  DocumentPreviewController(std::string file_name, std::string content_type, PreviewLoader loader,
                            DocumentPreviewEnvironment env);

  Work<void> load();
  // Decodes the archive (without a password); run by the archive view.
  Work<void> decode_archive();
  // Unlock function of the password dialog: the entries with `password`.
  // Throws DocumentArchiveException (wrong password...).
  Work<std::vector<DocumentArchiveEntry>> unlock(std::string password);
  // The password dialog ended: with entries, or cancelled (nothing).
  void unlock_finished(std::optional<std::vector<DocumentArchiveEntry>> entries);

  // True once after a decode asked for a password: the view opens the
  // password dialog at once.
  bool take_password_prompt() { return std::exchange(prompt_pending_, false); }

  void rotate_clockwise();
  void rotate_counter_clockwise();
  void set_markdown_source(bool source);
  void detach() { detached_ = true; }

  const std::string& file_name() const noexcept { return file_name_; }
  const std::string& content_type() const noexcept { return content_type_; }
  bool loading() const noexcept { return loading_; }
  const std::optional<std::string>& error_key() const noexcept { return error_key_; }
  std::optional<DocumentPreviewKind> kind() const { return document_preview_kind(file_name_, content_type_); }
  const std::shared_ptr<const Bytes>& bytes() const noexcept { return bytes_; }
  const std::optional<std::string>& word_text() const noexcept { return word_text_; }
  const std::vector<OfficeSheetPreview>& sheets() const noexcept { return sheets_; }
  // Text and Markdown: the decoded text (cut at kMaxPreviewTextBytes).
  const std::string& text() const noexcept { return text_; }
  bool text_cut() const noexcept { return text_cut_; }
  int quarter_turns() const noexcept { return quarter_turns_; }
  bool markdown_source() const noexcept { return markdown_source_; }
  const ArchivePreviewState& archive() const noexcept { return archive_; }

 private:
  void changed(const char* region = kRegion) {
    if (!detached_) update({region});
  }

  std::string file_name_;
  std::string content_type_;
  PreviewLoader loader_;
  DocumentPreviewEnvironment env_;
  bool detached_ = false;
  bool loading_ = true;
  std::optional<std::string> error_key_;
  std::shared_ptr<const Bytes> bytes_;
  std::optional<std::string> word_text_;
  std::vector<OfficeSheetPreview> sheets_;
  std::string text_;
  bool text_cut_ = false;
  int quarter_turns_ = 0;
  bool markdown_source_ = false;
  ArchivePreviewState archive_;
  bool prompt_pending_ = false;
  UiScope scope_;  // last: dies first
};

// Spreadsheet grid helpers of the preview.
// "excel-preview-<index>-<name>", runs of other than [A-Za-z0-9_-] in the
// name replaced by one "_" ("sheet" when nothing is left).
std::string sheet_preview_table_id(std::size_t index, std::string_view name);
// 0 -> A, 25 -> Z, 26 -> AA (bijective base 26).
std::string spreadsheet_column_name(std::size_t index);
// The row-number column: 10 x digits of the row count (at least 1) + 28,
// within 48...96.
int sheet_row_number_width(std::size_t row_count);
// A data column: 8 x the longest of title and cells (characters) + 28,
// within 96...360.
int sheet_column_width(std::size_t longest_chars);

}  // namespace app
