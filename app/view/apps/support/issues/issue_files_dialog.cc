/*
 * Shows a list of files with a row of actions for each, over one of two sources: drafts held in
 * memory, or files stored with an issue and fetched on demand. The content widget keeps the lists
 * and a few progress flags, and rebuild() derives the labels, rows and button handlers from them,
 * so a change of state has to be followed by a rebuild(). Actions run as coroutines in scope_;
 * those that can fail catch their errors and pass them to the notifier. The functions at the end
 * wrap the content, and a small rename form, in modals and return what the user decided.
 */
#include "app/view/apps/support/issues/issue_files_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

#include "app/controller/apps/support/issues/issue_attachments.h"
#include "app/controller/apps/support/issues/issue_files.h"
#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/data/errors/api_exception.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/issues_use_cases.h"
#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/legal/legal_files.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/archive/document_filename.h"
#include "app/helpers/utils/archive/document_zip.h"
#include "app/helpers/utils/files/safe_file_name.h"
#include "app/helpers/utils/office/document_preview.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/documents/document_preview_dialog.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/report_modal_template.h"

namespace app {
namespace {

// Without a registered notifier the error is dropped; the callers go on either way.
void show_error(std::exception_ptr error, const char* fallback) {
  auto& l = ServiceLocator::instance();
  if (l.is_registered<AppTooltipNotifier>())
    l.get<AppTooltipNotifier>().show_error_from_exception(error, fallback);
}

// Dresses a message key as an ApiException with status 0, so that a problem found on this side
// takes the same path through show_error as a thrown one.
std::exception_ptr client_error(const std::string& key) {
  return std::make_exception_ptr(
      ApiException(0, std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, key));
}

const char* icon_for(const std::string& name, const std::string& content_type) {
  // A name and type without a preview kind get the plain file icon; a kind not singled out below
  // falls through to the document icon.
  const auto kind = document_preview_kind(name, content_type);
  if (!kind) return "text-x-generic-symbolic";
  const std::string_view k = to_string(*kind);
  if (k == "sheet") return "x-office-spreadsheet-symbolic";
  if (k == "image") return "image-x-generic-symbolic";
  if (k == "archive") return "package-x-generic-symbolic";
  return "x-office-document-symbolic";
}

// Null when the service is not registered. The callers turn that into an exception inside their
// own error handling instead of dereferencing it.
IssuesUseCases* use_cases() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<IssuesUseCases>() ? &l.get<IssuesUseCases>() : nullptr;
}

// Answers false when nothing was saved and throws when no saver is registered, so a caller can
// tell the user's own choice from a failure. The name is reduced by safe_file_base_name before it
// reaches the saver.
Task<bool> save_bytes(std::string name, SharedBytes bytes) {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<LegalFileSaver>()) throw std::runtime_error("no save dialog");
  auto save = l.get<LegalFileSaver>().save(safe_file_base_name(name), std::move(bytes));
  const bool saved = co_await std::move(save);
  co_return saved;
}

// The preview takes a copy of its own, made on a worker.
Task<std::vector<std::uint8_t>> held_bytes(SharedBytes bytes) {
  // The lambda holds its own SharedBytes handle, so the buffer stays alive while the worker reads
  // it, whatever happens to the draft meanwhile.
  std::function<std::vector<std::uint8_t>()> copy = [bytes] { return bytes.to_vector(); };
  auto copying = run_blocking(std::move(copy));
  std::vector<std::uint8_t> own = co_await std::move(copying);
  co_return own;
}

// File and id are taken by value because the coroutine still needs them after the caller's
// statement has ended.
Task<std::vector<std::uint8_t>> fetched_bytes(IssueFile file, std::string issue_id) {
  IssuesUseCases* uc = use_cases();
  if (!uc) throw std::runtime_error("The issues service is not available.");
  auto fetch = fetch_issue_file(*uc, std::move(file), std::move(issue_id));
  IssueLogFile got = co_await std::move(fetch);
  co_return std::move(got.data);
}

// The loader keeps a handle on the bytes and not on the draft, so an open preview does not depend
// on the draft's place in the list.
PreviewLoader draft_loader(SharedBytes bytes) {
  return [bytes] { return held_bytes(bytes); };
}

// Nothing is fetched until the loader is called, and each call fetches anew. It carries copies of
// the file and the issue id and so needs nothing from the dialog.
PreviewLoader remote_loader(IssueFile file, std::string issue_id) {
  return [file, issue_id] { return fetched_bytes(file, issue_id); };
}

}  // namespace

// --- IssueFileActionsTile ----------------------------------------------------

IssueFileActionsTile::IssueFileActionsTile(Options o) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8) {
  set_border_width(6);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  // The icon is chosen from name and type together; drafts leave the type empty, so for them the
  // name has to do.
  icon->set_from_icon_name(icon_for(o.name, o.content_type), Gtk::ICON_SIZE_LARGE_TOOLBAR);
  pack_start(*icon, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* name =
      Gtk::make_managed<MyText>(UiText::plain(o.name), MyTextOptions{.font_weight = 600, .ellipsis = true});
  name->set_xalign(0);
  column->pack_start(*name, Gtk::PACK_SHRINK);
  std::string line = format_byte_size(o.size);
  // The time is added only when there is one. Draft rows set none and show the size alone.
  if (o.created_at) line += " \u00B7 " + format_issue_date(o.created_at);
  auto* meta = Gtk::make_managed<MyText>(UiText::plain(line), MyTextOptions{.muted = true});
  meta->set_xalign(0);
  column->pack_start(*meta, Gtk::PACK_SHRINK);
  pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  // A busy row gets a spinner in place of its buttons and returns here, so buttons_ stays empty,
  // button() answers null and the same row cannot start a second download.
  if (o.busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(18, 18);
    spinner->start();
    pack_start(*spinner, Gtk::PACK_SHRINK);
    return;
  }
  // An empty callback means the action is not offered: no button is made and button() answers null
  // for its key. This is how remote rows come without rename and delete.
  auto add = [this](const char* key, const char* icon_name, const std::function<void()>& run, bool red) {
    if (!run) return;
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_image_from_icon_name(icon_name);
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_tooltip_text(tr(TrKey(key)));
    if (red) set_widget_css(*button, "color: #D32F2F;");
    // The slot keeps its own copy of the callback, since the options end with the constructor.
    button->signal_clicked().connect(run);
    pack_start(*button, Gtk::PACK_SHRINK);
    buttons_.emplace_back(key, button);
  };
  add("ws_document_preview", "document-print-preview-symbolic", o.preview, false);
  add("ws_document_download", "document-save-symbolic", o.download, false);
  add("ws_document_rename", "document-edit-symbolic", o.rename, false);
  add("delete", "user-trash-symbolic", o.remove, true);
}

Gtk::Button* IssueFileActionsTile::button(const std::string& tooltip_key) {
  for (auto& [key, button] : buttons_)
    if (key == tooltip_key) return button;
  return nullptr;
}

// --- IssueFilesDialogContent -------------------------------------------------

IssueFilesDialogContent::IssueFilesDialogContent(bool draft_mode, std::vector<IssueAttachment> attachments,
                                                 std::vector<IssueFile> files, std::string issue_id,
                                                 UiText title,
                                                 DialogHandle<std::vector<IssueAttachment>> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      draft_mode_(draft_mode),
      remote_(std::move(files)),
      issue_id_(std::move(issue_id)),
      dialog_(std::move(dialog)),
      primary_(FormButtonOptions{.label = UiText::key(draft_mode ? "ws_document_continue" : "cancel"),
                                 .width = 260}) {
  // Moves name and data into the drafts. Other fields of the attachment are not carried through
  // the dialog.
  for (auto& a : attachments) drafts_.push_back(Draft{std::move(a.filename), std::move(a.data)});
  body_.set_border_width(16);

  download_all_.set_relief(Gtk::RELIEF_NONE);
  download_all_.signal_clicked().connect([this] { scope_.spawn(download_all()); });
  top_.pack_start(download_all_, Gtk::PACK_SHRINK);
  // The add button is packed in draft mode only, and rebuild() leaves it alone in remote mode as
  // well.
  if (draft_mode_) {
    add_.set_relief(Gtk::RELIEF_NONE);
    add_.signal_clicked().connect([this] { scope_.spawn(attach_files()); });
    top_.pack_start(add_, Gtk::PACK_SHRINK);
  }
  body_.pack_start(top_, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(list_);
  body_.pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

  closing_.set_halign(Gtk::ALIGN_CENTER);
  closing_.pack_start(primary_, Gtk::PACK_SHRINK);
  // cancel_ exists in draft mode only. It must be made before the first rebuild(), which
  // dereferences it in that mode.
  if (draft_mode_) {
    cancel_ =
        std::make_unique<FormOutlinedButton>(FormButtonOptions{.label = UiText::key("cancel"), .width = 260});
    closing_.pack_start(*cancel_, Gtk::PACK_SHRINK);
  }
  body_.pack_start(closing_, Gtk::PACK_SHRINK);

  ReportModalOptions options;
  options.title = std::move(title);
  options.sizing =
      ReportModalSizing{.width = 580, .height = 560, .min_width = 580, .min_height = 420, .fill_phone = true};
  // The frame is given body_ by reference, so body_ is declared ahead of frame_ and outlives it.
  frame_ = std::make_unique<ReportModalTemplate>(body_, options);
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);
  // The first rebuild() supplies the button captions, the rows and the press handlers, none of
  // which are set above.
  rebuild();
  show_all();
}

// Defined here and not in the header, where ReportModalTemplate is only forward declared: the
// unique_ptr needs the complete type to destroy it.
IssueFilesDialogContent::~IssueFilesDialogContent() = default;

bool IssueFilesDialogContent::is_empty() const {
  return draft_mode_ ? drafts_.empty() : remote_.empty();
}

// Brings the widgets in line with the lists and flags by discarding the rows and making new ones.
// Call it after changing drafts_, downloading_, attaching_ or downloading_all_; otherwise rows
// keep stale indexes and buttons keep stale handlers.
void IssueFilesDialogContent::rebuild() {
  // Picking files and packing the archive exclude each other: either one locks both top buttons
  // and the closing buttons. The download of a single file does not lock them.
  const bool locked = attaching_ || downloading_all_;
  auto label_row = [](Gtk::Button& button, const char* icon, const char* key, bool spinning) {
    // A Gtk::Button holds a single child, so the old caption has to leave before the new row is
    // added.
    if (button.get_child()) button.remove();
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    if (spinning) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      row->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else {
      auto* image = Gtk::make_managed<Gtk::Image>();
      image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
      row->pack_start(*image, Gtk::PACK_SHRINK);
    }
    row->pack_start(*Gtk::make_managed<Gtk::Label>(tr(TrKey(key))), Gtk::PACK_SHRINK);
    row->show_all();
    button.add(*row);
  };
  label_row(download_all_, "folder-download-symbolic", "ws_document_download_all", downloading_all_);
  download_all_.set_sensitive(!is_empty() && !locked);
  if (draft_mode_) {
    label_row(add_, "list-add-symbolic", "add", attaching_);
    add_.set_sensitive(!locked);
  }

  // The rows are managed widgets that the list owns, so removing them can destroy them. tiles_
  // holds bare pointers to the same rows and is cleared right after.
  for (Gtk::Widget* child : list_.get_children()) list_.remove(*child);
  tiles_.clear();
  if (is_empty()) {
    list_.pack_start(*Gtk::make_managed<MyText>(UiText::key("issue_files_empty")), Gtk::PACK_EXPAND_WIDGET);
  } else if (draft_mode_) {
    for (std::size_t i = 0; i < drafts_.size(); ++i) {
      const Draft& d = drafts_[i];
      IssueFileActionsTile::Options o;
      o.name = d.name;
      o.size = static_cast<std::int64_t>(d.bytes.size());
      if (is_document_previewable(d.name)) {
        // Row callbacks carry an index, which is good only until the list changes. With three
        // drafts, deleting index 1 moves the last one from 2 to 1, and the rebuild() that follows
        // makes rows for 0 and 1. The bounds check covers a callback that still carries the old 2.
        o.preview = [this, i] {
          if (i < drafts_.size()) scope_.spawn(preview_draft(drafts_[i].name, drafts_[i].bytes));
        };
      }
      o.download = [this, i] {
        // Name and bytes are passed by value, so a save under way is not touched by a later rename
        // or deletion.
        if (i < drafts_.size())
          scope_.spawn(save(drafts_[i].name, drafts_[i].bytes, "issues.file_download.failed"));
      };
      o.rename = [this, i] { scope_.spawn(rename_draft(i)); };
      o.remove = [this, i] { scope_.spawn(delete_draft(i)); };
      auto* tile = Gtk::make_managed<IssueFileActionsTile>(std::move(o));
      list_.pack_start(*tile, Gtk::PACK_SHRINK);
      tiles_.push_back(tile);
    }
  } else {
    for (const auto& f : remote_) {
      IssueFileActionsTile::Options o;
      o.name = f.filename;
      o.content_type = f.content_type;
      o.size = f.size;
      o.created_at = f.created_at;
      // Busy is looked up by file id, so the spinner survives a rebuild() caused by something
      // else, such as another download ending.
      o.busy = downloading_.count(f.id) > 0;
      if (is_document_previewable(f.filename, f.content_type)) {
        // The callback owns a copy of the file, as it outlives this loop.
        o.preview = [this, f] { scope_.spawn(preview_remote(f)); };
      }
      o.download = [this, f] { scope_.spawn(download_remote(f)); };
      auto* tile = Gtk::make_managed<IssueFileActionsTile>(std::move(o));
      list_.pack_start(*tile, Gtk::PACK_SHRINK);
      tiles_.push_back(tile);
    }
  }
  list_.show_all();

  if (draft_mode_) {
    // While locked, the handlers are empty functions, so a press on these buttons can neither
    // complete nor dismiss the dialog in the middle of picking or packing. The rebuild() at the
    // end of those tasks puts the real ones back.
    primary_.set_on_pressed(locked ? std::function<void()>() : [this] { continue_with_drafts(); });
    cancel_->set_on_pressed(locked ? std::function<void()>() : [this] { dialog_.dismiss(); });
  } else {
    // In remote mode there is nothing to hand back, so the primary button dismisses and the result
    // is none.
    primary_.set_on_pressed(locked ? std::function<void()>() : [this] { dialog_.dismiss(); });
  }
}

// An empty draft list still completes, with an empty vector. The caller can thus tell "all files
// removed" from a dismissal, which answers none.
void IssueFilesDialogContent::continue_with_drafts() {
  std::vector<IssueAttachment> out;
  for (const auto& d : drafts_) out.push_back(IssueAttachment{d.name, d.bytes, std::nullopt});
  dialog_.complete(std::move(out));
}

Task<void> IssueFilesDialogContent::attach_files() {
  // The flags are tested and set before the first wait, so a second press while the picker is open
  // returns here.
  if (attaching_ || downloading_all_) co_return;
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<IssueFilePicker>()) co_return;
  attaching_ = true;
  rebuild();
  std::vector<IssueAttachment> held;
  for (const auto& d : drafts_) held.push_back(IssueAttachment{d.name, d.bytes, std::nullopt});
  // The failure is carried out of the catch block, so that the flag and the buttons are reset in
  // one place for success, an empty pick and an error alike.
  std::exception_ptr failure;
  std::optional<IssueAttachmentMerge> merge;
  try {
    auto pick = l.get<IssueFilePicker>().pick();
    std::vector<PickedIssueFile> picked = co_await std::move(pick);
    // Nothing picked leaves merge empty; the drafts then stay as they are and no message appears.
    if (!picked.empty()) {
      auto add = add_picked_issue_files(std::move(held), std::move(picked));
      merge = co_await std::move(add);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  attaching_ = false;
  if (failure) {
    show_error(failure, "documents.file_read.failed");
  } else if (merge) {
    // The merge was given the held drafts along with the picked files, so its list replaces the
    // old one; appending it would double the drafts.
    drafts_.clear();
    for (auto& a : merge->attachments) drafts_.push_back(Draft{std::move(a.filename), std::move(a.data)});
    // An error key can come together with a usable list: the files are taken over first, then the
    // message is shown.
    if (merge->error_key) show_error(client_error(*merge->error_key), "common.unknown_error");
  }
  rebuild();
}

// Closing the question and answering no both leave the draft in place. The index is checked after
// the wait, because the list may have become shorter while the question was open.
Task<void> IssueFilesDialogContent::delete_draft(std::size_t index) {
  auto ask = show_delete_confirm_dialog(*this, UiText::key("ws_document_delete_title"),
                                        UiText::key("ws_document_delete_warning"));
  std::optional<bool> yes = co_await std::move(ask);
  if (!yes || !*yes || index >= drafts_.size()) co_return;
  drafts_.erase(drafts_.begin() + static_cast<std::ptrdiff_t>(index));
  rebuild();
}

Task<void> IssueFilesDialogContent::rename_draft(std::size_t index) {
  if (index >= drafts_.size()) co_return;
  // A copy, because it is needed after the wait, when a reference into drafts_ might no longer
  // hold.
  const std::string old = drafts_[index].name;
  auto ask = show_issue_file_rename_dialog(*this, old);
  std::optional<std::string> stem = co_await std::move(ask);
  if (!stem || index >= drafts_.size()) co_return;
  // The dialog answers the stem alone and the old extension is put back: "report.pdf" with the
  // answer "summary" becomes "summary.pdf". A rename therefore keeps the file's type.
  drafts_[index].name = *stem + document_filename_extension(old);
  rebuild();
}

// Catches whatever the save throws, so the spawned task ends normally. The fallback is a bare
// pointer read after the wait; pass a literal or something else that outlives the task.
Task<void> IssueFilesDialogContent::save(std::string name, SharedBytes bytes, const char* fallback) {
  try {
    auto run = save_bytes(std::move(name), std::move(bytes));
    const bool saved = co_await std::move(run);
    (void)saved;  // a cancelled save dialog is no error
  } catch (...) {
    show_error(std::current_exception(), fallback);
  }
}

// Works on its own name and bytes, not on an index, so the draft list may change while the preview
// is open.
Task<void> IssueFilesDialogContent::preview_draft(std::string name, SharedBytes bytes) {
  auto shown = show_document_bytes_preview_dialog(*this, std::move(name), draft_loader(std::move(bytes)));
  co_await std::move(shown);
}

Task<void> IssueFilesDialogContent::preview_remote(IssueFile file) {
  // Name and type are copied first, because the file is moved into the loader in the same call
  // that needs them, and the order in which arguments are evaluated is not fixed.
  std::string name = file.filename;
  std::string type = file.content_type;
  auto shown = show_document_bytes_preview_dialog(*this, std::move(name),
                                                  remote_loader(std::move(file), issue_id_), std::move(type));
  co_await std::move(shown);
}

Task<void> IssueFilesDialogContent::download_remote(IssueFile file) {
  // Marking the id before the rebuild() swaps this row's buttons for the spinner.
  downloading_.insert(file.id);
  rebuild();
  // Chosen while the file is still whole; it is moved into the fetch below. A log attachment has a
  // failure message of its own.
  const char* fallback =
      is_issue_log_attachment(file) ? "issues.download.failed" : "issues.file_download.failed";
  // The id is needed to clear the mark at the end, after the file has been moved away.
  const std::string id = file.id;
  try {
    IssuesUseCases* uc = use_cases();
    if (!uc) throw std::runtime_error("The issues service is not available.");
    const std::string own_name = file.filename;
    auto fetch = fetch_issue_file(*uc, std::move(file), issue_id_);
    IssueLogFile got = co_await std::move(fetch);
    // The name listed with the issue wins; the name that came with the fetched data is used when
    // the listed one is empty.
    auto run = save_bytes(own_name.empty() ? got.filename : own_name, std::move(got.data));
    const bool saved = co_await std::move(run);
    (void)saved;
  } catch (...) {
    show_error(std::current_exception(), fallback);
  }
  // Reached after a save, a cancelled save dialog and an error alike, as the catch above lets
  // nothing through. Without it the row would keep its spinner and offer no buttons.
  downloading_.erase(id);
  rebuild();
}

// Gathers the files in memory, packs them into one archive and saves it. Drafts are already at
// hand; stored files are fetched one after another. A single failed fetch leaves the loop by
// exception, so no partial archive is offered.
Task<void> IssueFilesDialogContent::download_all() {
  if (is_empty() || downloading_all_ || attaching_) co_return;
  downloading_all_ = true;
  rebuild();
  try {
    std::vector<NamedBytes> entries;
    if (draft_mode_) {
      // Adds handles on the drafts' bytes, so the entries stay valid while the worker packs them.
      for (const auto& d : drafts_) entries.push_back(NamedBytes{d.bytes, d.name});
    } else {
      IssuesUseCases* uc = use_cases();
      if (!uc) throw std::runtime_error("The issues service is not available.");
      for (const auto& f : remote_) {
        auto fetch = fetch_issue_file(*uc, f, issue_id_);
        IssueLogFile got = co_await std::move(fetch);
        entries.push_back(NamedBytes{std::move(got.data), f.filename.empty() ? got.filename : f.filename});
      }
    }
    auto packing = zip_named_files_on_worker(std::move(entries));
    Bytes zip = co_await std::move(packing);
    auto run = save_bytes(tr("issue_files_archive_filename"), std::move(zip));
    const bool saved = co_await std::move(run);
    (void)saved;
  } catch (...) {
    show_error(std::current_exception(), "issues.file_download.failed");
  }
  // Clears the lock on each way out of the block above; the rebuild() then restores the closing
  // buttons.
  downloading_all_ = false;
  rebuild();
}

// --- dialogs -----------------------------------------------------------------

UiText issue_attach_label(std::size_t count) {
  if (count == 0) return UiText::key("issue_attach_files");
  return UiText::key("issue_files_count", {{"count", static_cast<std::int64_t>(count)}});
}

Task<std::optional<std::vector<IssueAttachment>>> show_issue_attachments_dialog(
    Gtk::Widget& context, std::vector<IssueAttachment> attachments, std::optional<UiText> title) {
  // The field that had the focus lets go first, and the loop turns once.
  if (auto* window = dynamic_cast<Gtk::Window*>(context.get_toplevel())) window->unset_focus();
  UiText shown_title = title ? *title : UiText::key("issue_files_title");
  ModalBuilder<std::vector<IssueAttachment>> build =
      [attachments, shown_title](DialogHandle<std::vector<IssueAttachment>> dialog) {
        // The content edits its own list of drafts, and only complete() hands one back, so a
        // cancelled dialog leaves the caller's files as they were.
        return std::unique_ptr<Gtk::Widget>(std::make_unique<IssueFilesDialogContent>(
            true, attachments, std::vector<IssueFile>{}, "", shown_title, dialog));
      };
  auto shown = show_modal<std::vector<IssueAttachment>>(context, std::move(build));
  std::optional<std::vector<IssueAttachment>> result = co_await std::move(shown);
  co_return result;
}

Task<void> show_issue_remote_files_dialog(Gtk::Widget& context, std::vector<IssueFile> files,
                                          std::string issue_id) {
  // Uses the attachment result type because both modes share one content class. The value is of no
  // use here: the remote mode's closing button dismisses.
  ModalBuilder<std::vector<IssueAttachment>> build = [files, issue_id](
                                                         DialogHandle<std::vector<IssueAttachment>> dialog) {
    return std::unique_ptr<Gtk::Widget>(std::make_unique<IssueFilesDialogContent>(
        false, std::vector<IssueAttachment>{}, files, issue_id, UiText::key("issue_files_title"), dialog));
  };
  auto shown = show_modal<std::vector<IssueAttachment>>(context, std::move(build));
  std::optional<std::vector<IssueAttachment>> ignored = co_await std::move(shown);
  (void)ignored;
}

namespace {

// The small rename form: the stem in a field, the extension fixed after it.
class RenameIssueFileForm : public Gtk::Box {
 public:
  RenameIssueFileForm(std::string name, DialogHandle<std::string> dialog)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
        name_(std::move(name)),
        dialog_(std::move(dialog)),
        save_(FormButtonOptions{.label = UiText::key("save")}),
        cancel_(FormButtonOptions{.label = UiText::key("cancel")}) {
    set_border_width(16);
    // Taken from the original name and shown beside the field, outside the text that can be
    // edited. A name without an extension gets neither the suffix nor the help line.
    const std::string ext = document_filename_extension(name_);
    auto* label =
        Gtk::make_managed<MyText>(UiText::key("ws_document_rename_label"), MyTextOptions{.font_weight = 600});
    label->set_xalign(0);
    pack_start(*label, Gtk::PACK_SHRINK);
    if (!ext.empty()) suffix_.set_text(ext);
    // The field receives the address of suffix_, which is declared before field_ and therefore
    // destroyed after it. Typing clears an earlier error, so the message does not linger over
    // corrected text.
    field_ = std::make_unique<QuenloTextField>(
        QuenloTextFieldOptions{.hint = UiText::key("ws_document_rename_hint"),
                               .controller = std::make_shared<TextController>(document_filename_stem(name_)),
                               .on_changed = [this](const std::string&) { field_->set_error(std::nullopt); },
                               .suffix = ext.empty() ? nullptr : &suffix_,
                               .autofocus = true});
    pack_start(*field_, Gtk::PACK_SHRINK);
    if (!ext.empty()) {
      auto* help = Gtk::make_managed<MyText>(UiText::key("ws_document_rename_extension", {{"ext", ext}}),
                                             MyTextOptions{.muted = true});
      help->set_xalign(0);
      pack_start(*help, Gtk::PACK_SHRINK);
    }
    // Save and the callback given to FormDialog both end in submit(), so the two ways of
    // confirming apply the same check.
    save_.set_on_pressed([this] { submit(); });
    cancel_.set_on_pressed([this] { dialog_.dismiss(); });
    pack_start(save_, Gtk::PACK_SHRINK);
    pack_start(cancel_, Gtk::PACK_SHRINK);
  }

  void submit() {
    // The typed text is checked against the original name. Without a usable stem the form stays
    // open with an error and the dialog is not completed, so a caller receives either an accepted
    // stem or none.
    std::optional<std::string> stem = document_filename_update_payload(field_->text(), name_);
    if (!stem) {
      field_->set_error(tr("ws_document_rename_invalid_ext"));
      return;
    }
    dialog_.complete(*stem);
  }

 private:
  std::string name_;
  DialogHandle<std::string> dialog_;
  Gtk::Label suffix_;
  std::unique_ptr<QuenloTextField> field_;
  FormPrimaryButton save_;
  FormOutlinedButton cancel_;
};

}  // namespace

Task<std::optional<std::string>> show_issue_file_rename_dialog(Gtk::Widget& context, std::string name) {
  ModalBuilder<std::string> build = [name](DialogHandle<std::string> dialog) {
    // A managed widget, owned by the container it is put in. The callback below keeps a bare
    // pointer to it and relies on the form living as long as the FormDialog around it.
    auto* form = Gtk::make_managed<RenameIssueFileForm>(name, dialog);
    FormModalOptions options;
    options.title = UiText::key("ws_document_rename_title");
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<FormDialog>(*form, std::move(options), [form] { form->submit(); }));
  };
  auto shown = show_modal<std::string>(context, std::move(build));
  std::optional<std::string> stem = co_await std::move(shown);
  co_return stem;
}

}  // namespace app
