/*
 * Loads one file, prepares what its kind of preview needs and keeps the result for a view to read.
 * load() fetches the bytes, prepares them by kind into locals, then stores everything in one go
 * and reports the change. An archive is listed in a second stage by decode_archive(), which has
 * its own state and region; unlock() and unlock_finished() continue from there when a password is
 * needed. Jobs handed to run_blocking share the bytes through a shared_ptr, so the bytes outlive a
 * controller that goes away. After detach() results are dropped and changes are no longer
 * reported.
 */
#include "app/controller/documents/document_preview_controller.h"

#include <algorithm>
#include <span>

#include "app/di/service_locator.h"
#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/office/image_to_pdf.h"
#include "app/helpers/utils/office/office_preview.h"

namespace app {
namespace {

// The text and its cut mark travel together as one job result, so load() can store both after a
// single wait.
struct PreparedText {
  std::string text;
  bool cut = false;
};

PreparedText decode_text(std::shared_ptr<const Bytes> bytes) {
  PreparedText out;
  std::span<const std::uint8_t> view(*bytes);
  // Text of exactly kMaxPreviewTextBytes is kept whole; one byte more sets the mark. Only the view
  // is narrowed, so the shared bytes stay complete for other readers.
  if (view.size() > kMaxPreviewTextBytes) {
    view = view.first(kMaxPreviewTextBytes);
    out.cut = true;
  }
  out.text = decode_document_preview_text(view);
  // A cut through a multi-byte character leaves one U+FFFD at the end.
  return out;
}

}  // namespace

DocumentPreviewEnvironment document_preview_environment() {
  DocumentPreviewEnvironment env;
  // The notifier is looked up when an error is shown, not when the environment is built.
  env.show_error = [](std::exception_ptr error, std::string fallback) {
    ServiceLocator::instance().get<AppTooltipNotifier>().show_error_from_exception(error, fallback);
  };
  return env;
}

// The parameters are taken by value because a coroutine keeps its own copies across the wait;
// references could dangle by then. The job copies them again, since it runs apart from this frame.
Task<std::vector<DocumentArchiveEntry>> decode_archive_off_thread(std::shared_ptr<const Bytes> bytes,
                                                                  std::string content_type,
                                                                  std::string file_name,
                                                                  std::optional<std::string> password) {
  std::function<std::vector<DocumentArchiveEntry>()> job = [bytes, content_type, file_name, password] {
    return decode_document_archive(bytes, content_type, file_name, password);
  };
  auto run = run_blocking<std::vector<DocumentArchiveEntry>>(std::move(job));
  std::vector<DocumentArchiveEntry> entries = co_await std::move(run);
  co_return entries;
}

Task<std::vector<std::uint8_t>> read_archive_entry_off_thread(DocumentArchiveEntry entry) {
  std::function<std::vector<std::uint8_t>()> job = [entry] {
    auto content = entry.read_bytes();
    // An entry that gives no content comes back as an empty vector, just like an entry of zero
    // bytes.
    return content ? std::vector<std::uint8_t>(*content) : std::vector<std::uint8_t>{};
  };
  auto run = run_blocking<std::vector<std::uint8_t>>(std::move(job));
  std::vector<std::uint8_t> bytes = co_await std::move(run);
  co_return bytes;
}

DocumentPreviewController::DocumentPreviewController(std::string file_name, std::string content_type,
                                                     PreviewLoader loader, DocumentPreviewEnvironment env)
    : file_name_(std::move(file_name)),
      content_type_(std::move(content_type)),
      loader_(std::move(loader)),
      env_(std::move(env)) {}

// Can be run again: rotation and the error are reset at the start, while the earlier bytes and
// texts stay until new ones are ready. If it fails they are still there, next to error_key_.
Work<void> DocumentPreviewController::load() {
  loading_ = true;
  error_key_.reset();
  quarter_turns_ = 0;
  changed();
  const auto preview_kind = kind();
  try {
    auto load = loader_();
    Bytes raw = co_await std::move(load);
    if (detached_) co_return;
    auto shared = std::make_shared<const Bytes>(std::move(raw));
    std::optional<std::string> word;
    std::vector<OfficeSheetPreview> sheets;
    PreparedText text;
    // An empty file or an unknown kind skips the preparation and still counts as loaded, with
    // empty results.
    if (!shared->empty() && preview_kind) {
      switch (*preview_kind) {
        case DocumentPreviewKind::image: {
          auto prepare = prepare_document_preview_image(*shared);
          std::optional<Bytes> picture = co_await std::move(prepare);
          if (!picture) throw ImageConversionError("the picture cannot be decoded");
          // From here on the prepared picture replaces the raw file, so bytes() gives the picture
          // and not what the loader returned.
          shared = std::make_shared<const Bytes>(std::move(*picture));
          break;
        }
        case DocumentPreviewKind::word: {
          std::function<std::string()> job = [shared] { return extract_word_preview(*shared); };
          auto run = run_blocking<std::string>(std::move(job));
          word = co_await std::move(run);
          break;
        }
        case DocumentPreviewKind::sheet: {
          std::function<std::vector<OfficeSheetPreview>()> job = [shared] {
            return extract_sheet_preview(*shared);
          };
          auto run = run_blocking<std::vector<OfficeSheetPreview>>(std::move(job));
          sheets = co_await std::move(run);
          break;
        }
        case DocumentPreviewKind::text:
        case DocumentPreviewKind::markdown: {
          std::function<PreparedText()> job = [shared] { return decode_text(shared); };
          auto run = run_blocking<PreparedText>(std::move(job));
          text = co_await std::move(run);
          break;
        }
        // Kinds without a case here, archives among them, keep the raw bytes as they are.
        default:
          break;
      }
    }
    // One check covers the waits inside the switch, because those branches write only to locals.
    if (detached_) co_return;
    bytes_ = std::move(shared);
    word_text_ = std::move(word);
    sheets_ = std::move(sheets);
    text_ = std::move(text.text);
    text_cut_ = text.cut;
    loading_ = false;
    changed();
  } catch (...) {
    if (detached_) co_return;
    error_key_ = kFailedKey;
    loading_ = false;
    changed();
    env_.show_error(std::current_exception(), kLoadFallback);
    co_return;
  }
  // Runs after loading_ is cleared, so the dialog's body can appear while the list is still being
  // decoded.
  if (preview_kind == DocumentPreviewKind::archive && bytes_ && !bytes_->empty()) {
    auto decode = decode_archive();
    co_await std::move(decode);
  }
}

Work<void> DocumentPreviewController::decode_archive() {
  // The fresh state has decoding set to true by default and drops earlier entries and errors.
  archive_ = ArchivePreviewState{};
  changed(kArchiveRegion);
  try {
    auto decode = decode_archive_off_thread(bytes_, content_type_, file_name_, std::nullopt);
    std::vector<DocumentArchiveEntry> entries = co_await std::move(decode);
    if (detached_) co_return;
    archive_.entries = std::move(entries);
  } catch (const DocumentArchiveException& e) {
    if (detached_) co_return;
    if (e.key() == archive_keys::kPasswordRequired) {
      archive_.password_required = true;
      // Set before the region is reported below, so a view reacting to that change finds the
      // prompt through take_password_prompt().
      prompt_pending_ = true;
    }
    archive_.error_key = e.key();
  } catch (...) {
    if (detached_) co_return;
    archive_.error_key = std::string(archive_keys::kFailed);
  }
  archive_.decoding = false;
  changed(kArchiveRegion);
}

// Leaves archive_ alone: a wrong password reaches the awaiting caller as an exception, and the
// entries count only once they are passed to unlock_finished().
Work<std::vector<DocumentArchiveEntry>> DocumentPreviewController::unlock(std::string password) {
  auto decode = decode_archive_off_thread(bytes_, content_type_, file_name_, std::move(password));
  std::vector<DocumentArchiveEntry> entries = co_await std::move(decode);
  co_return entries;
}

void DocumentPreviewController::unlock_finished(std::optional<std::vector<DocumentArchiveEntry>> entries) {
  if (entries) {
    archive_.entries = std::move(entries);
    archive_.error_key.reset();
    archive_.password_required = false;
  } else {
    // Cancelling puts the password error back, so the list still shows that it is locked.
    archive_.error_key = std::string(archive_keys::kPasswordRequired);
    archive_.password_required = true;
  }
  archive_.decoding = false;
  changed(kArchiveRegion);
}

void DocumentPreviewController::rotate_clockwise() {
  quarter_turns_ = (quarter_turns_ + 1) % 4;
  changed(kViewRegion);
}

void DocumentPreviewController::rotate_counter_clockwise() {
  // Adding 3 modulo 4 is one step back without going negative: 0 becomes 3, and 1 becomes 0.
  quarter_turns_ = (quarter_turns_ + 3) % 4;
  changed(kViewRegion);
}

void DocumentPreviewController::set_markdown_source(bool source) {
  if (markdown_source_ == source) return;
  markdown_source_ = source;
  changed(kViewRegion);
}

// Works byte by byte, so a non-ASCII letter of several bytes still gives one "_". Index 2 with "Q1
// / Sales" gives "excel-preview-2-Q1_Sales".
std::string sheet_preview_table_id(std::size_t index, std::string_view name) {
  std::string cleaned;
  bool in_run = false;
  for (char c : name) {
    const bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (ok) {
      cleaned.push_back(c);
      in_run = false;
    } else if (!in_run) {
      cleaned.push_back('_');
      in_run = true;
    }
  }
  // Only an empty name gets here, since a name made up of other characters has already become "_".
  if (cleaned.empty()) cleaned = "sheet";
  return "excel-preview-" + std::to_string(index) + "-" + cleaned;
}

std::string spreadsheet_column_name(std::size_t index) {
  std::string out;
  std::size_t n = index + 1;
  while (n > 0) {
    // The decrement makes each digit run from 1 to 26 instead of 0 to 25. Index 27: n is 28, then
    // 27, which gives B and leaves 1; that drops to 0, gives A and ends the loop with "AB".
    --n;
    out.insert(out.begin(), static_cast<char>('A' + n % 26));
    n /= 26;
  }
  return out;
}

int sheet_row_number_width(std::size_t row_count) {
  int digits = 1;
  for (std::size_t n = row_count; n >= 10; n /= 10) ++digits;
  // 250 rows have 3 digits and give 58. One digit would give 38 and is raised to 48; seven would
  // give 98 and are held at 96.
  return std::clamp(10 * digits + 28, 48, 96);
}

int sheet_column_width(std::size_t longest_chars) {
  const auto width = 8 * static_cast<long long>(longest_chars) + 28;
  // Clamped before the cast, so a very long cell cannot overflow int. 10 characters give 108, 8
  // give 92 raised to 96, and 42 give 364 lowered to 360.
  return static_cast<int>(std::clamp<long long>(width, 96, 360));
}

}  // namespace app
