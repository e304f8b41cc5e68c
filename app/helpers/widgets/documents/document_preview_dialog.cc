/*
 * Shows a document's bytes in a modal dialog, with a view chosen by the document's kind. The
 * controller holds the loaded data and the view state; the content widget listens to its update
 * signal and rebuilds the named region from it, so the widgets hold little state of their own.
 * Rebuilds wait for an idle callback, because an update can start in a widget that the rebuild
 * destroys. Archive entries open in a further preview dialog through the same entry function, and
 * locked archives go through the password dialog, whose result returns to the controller.
 */
#include "app/helpers/widgets/documents/document_preview_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/textview.h>

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/core/logs/quenlo_log_format.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/documents_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/documents/archive_password_dialog.h"
#include "app/helpers/widgets/documents/document_icons.h"
#include "app/helpers/widgets/documents/picture_preview.h"
#include "app/helpers/widgets/documents/sheet_preview.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/generic_table/steady_scroller.h"
#include "app/helpers/widgets/markdown/broadcast_markdown_body.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

constexpr const char* kDanger = "#DC3545";
// Long archive listings are cut: a widget per entry of a hostile archive
// with a hundred thousand names would stall the window.
constexpr std::size_t kMaxListedEntries = 2000;

// get_children() returns its own list, so removing while looping is fine. Managed children are
// destroyed once nothing else holds them, so raw pointers to them must be reset by the caller.
void clear(Gtk::Box& box) {
  for (auto* child : box.get_children()) box.remove(*child);
}

Gtk::Widget* spinner() {
  auto* s = Gtk::make_managed<Gtk::Spinner>();
  s->set_size_request(32, 32);
  s->set_halign(Gtk::ALIGN_CENTER);
  s->set_valign(Gtk::ALIGN_CENTER);
  s->set_vexpand(true);
  // A Gtk::Spinner stays still until it is started.
  s->start();
  return s;
}

Gtk::Image* icon(const char* name, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  // The pixel size overrides the named icon size passed above.
  image->set_pixel_size(size);
  return image;
}

FormOutlinedButton* icon_button(const char* icon_name, const char* tooltip_key,
                                std::function<void()> action) {
  auto* button = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
      .on_pressed = std::move(action), .child = icon(icon_name, 16), .width = 28, .height = 28});
  // The text is translated once, when the button is made.
  button->set_tooltip_text(tr(TrKey(tooltip_key)));
  return button;
}

// Packs the widget's text colour as 0xAARRGGBB with full alpha. Each channel is clamped to 0..1,
// scaled to 255 and rounded: 0.5 gives 127.5 + 0.5 = 128, or 0x80.
std::uint32_t text_argb(Gtk::Widget& widget) {
  const auto c = widget.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return 0xFF000000u | (byte(c.get_red()) << 16) | (byte(c.get_green()) << 8) | byte(c.get_blue());
}

// Takes the entry by value, so the coroutine has its own copy however long the reading lasts.
Task<std::vector<std::uint8_t>> load_entry(DocumentArchiveEntry entry) {
  auto read = read_archive_entry_off_thread(std::move(entry));
  std::vector<std::uint8_t> bytes = co_await std::move(read);
  co_return bytes;
}

// Holds only a pointer to the use cases, which must outlive the download.
Task<std::vector<std::uint8_t>> download_bytes(DocumentsUseCases* use_cases, std::string id) {
  auto fetch = use_cases->download(std::move(id));
  DocumentContent content = co_await std::move(fetch);
  co_return std::move(content.bytes);
}

// The coroutine's own shared pointer keeps the controller alive until its load has finished.
Task<void> run_load(std::shared_ptr<DocumentPreviewController> controller) {
  auto load = controller->load();
  co_await std::move(load);
}

}  // namespace

DocumentPreviewDialogContent::DocumentPreviewDialogContent(
    std::shared_ptr<DocumentPreviewController> controller)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), controller_(std::move(controller)) {
  region_.set_vexpand(true);
  pack_start(region_, Gtk::PACK_EXPAND_WIDGET);
  // One update may name several regions, and each is checked by itself. The order of the checks is
  // also the order in which the rebuilds are queued.
  updates_ = controller_->signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, DocumentPreviewController::kRegion))
      later(&DocumentPreviewDialogContent::rebuild);
    if (Controller::targets(ids, DocumentPreviewController::kArchiveRegion)) {
      later(&DocumentPreviewDialogContent::rebuild_archive);
    }
    if (Controller::targets(ids, DocumentPreviewController::kViewRegion)) {
      // A turned picture is updated in place, without building its widget again. Other views, such
      // as Markdown switching between source and rendered text, need a full rebuild.
      if (picture_) {
        picture_->set_quarter_turns(controller_->quarter_turns());
      } else {
        later(&DocumentPreviewDialogContent::rebuild);
      }
    }
  });
  rebuild();
  show_all();
  // Started last, so the signal is connected and the first view stands before the load can report
  // anything.
  scope_.spawn(run_load(controller_));
}

// Updates are cut off first, so nothing the controller does from here on can queue a rebuild. The
// region is emptied while pdf_ still exists, since that member holds the view whose widget may be
// in it.
DocumentPreviewDialogContent::~DocumentPreviewDialogContent() {
  updates_.disconnect();
  controller_->detach();
  clear(region_);
}

// Queues a step for the next idle moment, when the handler that asked for it has returned. A
// button inside the region may be that handler's source, and removing it at once would destroy it
// in the middle of its own signal. Calls are not merged: two requests run two steps, in order.
// pending_ counts the steps still waiting, and track_obj drops them if this widget is destroyed
// first.
void DocumentPreviewDialogContent::later(void (DocumentPreviewDialogContent::*step)()) {
  ++pending_;
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this, step] {
        --pending_;
        (this->*step)();
      },
      *this));
}

// Throws the whole region away and builds it from the controller's state. The widget must leave
// the region before pdf_ is reset. All the raw pointers refer to children just removed, so they
// are nulled before anything new is made; the update handler and rebuild_archive() test them to
// learn which view is up. Loading wins over an error, and an error over the content.
void DocumentPreviewDialogContent::rebuild() {
  clear(region_);
  pdf_.reset();
  picture_ = nullptr;
  sheet_ = nullptr;
  archive_box_ = nullptr;
  archive_list_ = nullptr;
  rotate_cw_ = rotate_ccw_ = nullptr;
  markdown_modes_.clear();
  entry_rows_.clear();
  unlock_ = nullptr;
  Gtk::Widget* content = nullptr;
  if (controller_->loading()) {
    content = spinner();
  } else if (controller_->error_key()) {
    content = centered_text(UiText::key(*controller_->error_key()), true);
  } else {
    content = body();
  }
  region_.pack_start(*content, Gtk::PACK_EXPAND_WIDGET);
  region_.show_all();
}

Gtk::Widget* DocumentPreviewDialogContent::centered_text(UiText text, bool danger) {
  MyTextOptions options;
  options.text_align = Gtk::JUSTIFY_CENTER;
  if (danger) options.color = CssColor(kDanger);
  auto* label = Gtk::make_managed<MyText>(std::move(text), options);
  label->set_halign(Gtk::ALIGN_CENTER);
  label->set_valign(Gtk::ALIGN_CENTER);
  label->set_vexpand(true);
  return label;
}

// Chooses the view by kind. Missing or empty bytes are reported as empty before the kind is looked
// at, so an empty file of an unknown kind is called empty, not unsupported. Kinds that fall out of
// the switch end at the unsupported text.
Gtk::Widget* DocumentPreviewDialogContent::body() {
  const auto& bytes = controller_->bytes();
  if (!bytes || bytes->empty()) return centered_text(UiText::key("ws_document_preview_empty"));
  const auto kind = controller_->kind();
  if (!kind) return centered_text(UiText::key("ws_document_preview_unsupported"));
  switch (*kind) {
    case DocumentPreviewKind::pdf: {
      auto& l = ServiceLocator::instance();
      // PDF viewing is optional: with no factory registered, or a factory that creates no view,
      // the user sees the unsupported text.
      if (!l.is_registered<PdfViewFactory>())
        return centered_text(UiText::key("ws_document_preview_unsupported"));
      pdf_ = l.get<PdfViewFactory>().create(*bytes);
      if (!pdf_) return centered_text(UiText::key("ws_document_preview_unsupported"));
      // The handler captures nothing, so it does not depend on this widget still being there; the
      // failure appears as a notification and the view stays as it is.
      pdf_->signal_load_failed().connect([](const std::string&) {
        ServiceLocator::instance().get<AppTooltipNotifier>().show_error_text(
            tr("ws_document_preview_failed"));
      });
      pdf_->widget().set_hexpand(true);
      pdf_->widget().set_vexpand(true);
      return &pdf_->widget();
    }
    case DocumentPreviewKind::image:
      return picture_view();
    case DocumentPreviewKind::word: {
      const auto& word = controller_->word_text();
      // A document holding only white space counts as empty.
      if (!word || text::trim(*word).empty()) return centered_text(UiText::key("ws_document_preview_empty"));
      return text_view(*word, false, false);
    }
    case DocumentPreviewKind::sheet: {
      const auto& sheets = controller_->sheets();
      // One sheet with rows is enough; the preview then gets all the sheets, the empty ones
      // included.
      const bool any_rows = std::any_of(sheets.begin(), sheets.end(),
                                        [](const OfficeSheetPreview& s) { return !s.rows.empty(); });
      if (!any_rows) return centered_text(UiText::key("ws_document_preview_empty"));
      sheet_ = Gtk::make_managed<SheetPreview>(sheets);
      return sheet_;
    }
    case DocumentPreviewKind::archive:
      return archive_view();
    case DocumentPreviewKind::markdown:
      return markdown_view();
    case DocumentPreviewKind::text:
      // Highlighting is decided from the text itself, not from the file name.
      return text_view(controller_->text(), true, is_quenlo_highlightable_log(controller_->text()));
  }
  return centered_text(UiText::key("ws_document_preview_unsupported"));
}

Gtk::Widget* DocumentPreviewDialogContent::text_view(const std::string& text, bool monospace,
                                                     bool highlight) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  // Only source-like text carries the note that it was cut; Word text, shown in the proportional
  // font, goes without it.
  if (controller_->text_cut() && monospace) {
    auto* note = Gtk::make_managed<MyText>(UiText::key("ws_document_preview_text_truncated"),
                                           MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
    note->set_halign(Gtk::ALIGN_START);
    column->pack_start(*note, Gtk::PACK_SHRINK);
  }
  auto* view = Gtk::make_managed<Gtk::TextView>();
  view->set_editable(false);
  view->set_cursor_visible(false);
  view->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  view->set_monospace(monospace);
  view->set_pixels_below_lines(monospace ? 3 : 4);
  view->get_style_context()->add_class(monospace ? "document-preview-source" : "document-preview-text");
  auto buffer = view->get_buffer();
  if (highlight) {
    // The palette is derived from the current text colour, so the log colours are chosen to go
    // with the theme in use at this moment.
    const auto palette = QuenloLogPalette::from_text_color(text_argb(*this));
    auto tags = buffer->get_tag_table();
    // One tag for each pair of colour and weight, shared by the runs that have it. The same red at
    // weights 400 and 700 makes two tags, however many runs use them.
    std::map<std::pair<std::uint32_t, int>, Glib::RefPtr<Gtk::TextTag>> made;
    for (const auto& run : highlight_quenlo_log(text, palette)) {
      // Runs without a colour keep the view's own text colour and need no tag.
      if (!run.color) {
        buffer->insert(buffer->end(), run.text);
        continue;
      }
      auto& tag = made[{*run.color, run.weight}];
      if (!tag) {
        tag = Gtk::TextTag::create();
        Gdk::RGBA rgba;
        // Gdk takes 16-bit channels. Multiplying by 257 maps 0 to 0 and 255 to 65535 exactly;
        // 0x80, which is 128, becomes 32896.
        rgba.set_rgba_u(((*run.color >> 16) & 0xFF) * 257, ((*run.color >> 8) & 0xFF) * 257,
                        (*run.color & 0xFF) * 257, ((*run.color >> 24) & 0xFF) * 257);
        tag->property_foreground_rgba() = rgba;
        tag->property_weight() = run.weight;
        tags->add(tag);
      }
      buffer->insert_with_tag(buffer->end(), run.text, tag);
    }
  } else {
    buffer->set_text(text);
  }
  auto* scroller = Gtk::make_managed<SteadyScroller>();
  // The vertical bar is always present, so its coming and going cannot change the width at which
  // lines wrap.
  scroller->set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_ALWAYS);
  scroller->add(*view);
  scroller->set_vexpand(true);
  column->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  return column;
}

Gtk::Widget* DocumentPreviewDialogContent::picture_view() {
  // Once decoding has failed the flag stays set, so later rebuilds show the text instead of trying
  // the same bytes again.
  if (picture_failed_) return centered_text(UiText::key("ws_document_preview_unsupported"));
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  row->set_halign(Gtk::ALIGN_END);
  auto* ccw = icon_button("object-rotate-left-symbolic", "ws_document_preview_rotate_ccw",
                          [this] { controller_->rotate_counter_clockwise(); });
  auto* cw = icon_button("object-rotate-right-symbolic", "ws_document_preview_rotate_cw",
                         [this] { controller_->rotate_clockwise(); });
  rotate_ccw_ = ccw;
  rotate_cw_ = cw;
  row->pack_start(*ccw, Gtk::PACK_SHRINK);
  row->pack_start(*cw, Gtk::PACK_SHRINK);
  column->pack_start(*row, Gtk::PACK_SHRINK);
  picture_ = Gtk::make_managed<PicturePreview>(controller_->bytes(), [this] {
    picture_failed_ = true;
    // Deferred because the callback comes from the PicturePreview that the rebuild will destroy.
    later(&DocumentPreviewDialogContent::rebuild);
  });
  // The turns live in the controller, so a rebuilt picture keeps its rotation.
  picture_->set_quarter_turns(controller_->quarter_turns());
  column->pack_start(*picture_, Gtk::PACK_EXPAND_WIDGET);
  return column;
}

Gtk::Widget* DocumentPreviewDialogContent::markdown_view() {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* modes = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  modes->set_homogeneous(true);
  const bool source = controller_->markdown_source();
  // The order is fixed: markdown_modes_ holds the rendered view's button first and the source
  // button second. The current mode gets the filled button and the other one the outlined button.
  for (bool mode_source : {false, true}) {
    FormButtonOptions o{
        .on_pressed = [this, mode_source] { controller_->set_markdown_source(mode_source); },
        .label = UiText::key(mode_source ? "markdown_editor_source" : "markdown_editor_view")};
    // The cast gives both branches a common base type, which the conditional operator needs.
    FormButtonBase* button = mode_source == source
                                 ? static_cast<FormButtonBase*>(Gtk::make_managed<FormPrimaryButton>(o))
                                 : Gtk::make_managed<FormOutlinedButton>(o);
    markdown_modes_.push_back(button);
    modes->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
  }
  column->pack_start(*modes, Gtk::PACK_SHRINK);
  const std::string& text = controller_->text();
  if (source) {
    column->pack_start(*text_view(text, true, false), Gtk::PACK_EXPAND_WIDGET);
  } else if (text::trim(text).empty()) {
    column->pack_start(
        *Gtk::make_managed<MyText>(UiText::key("markdown_editor_empty"), MyTextOptions{.muted = true}),
        Gtk::PACK_SHRINK);
  } else {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*Gtk::make_managed<BroadcastMarkdownBody>(text));
    scroller->set_vexpand(true);
    column->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  }
  return column;
}

Gtk::Widget* DocumentPreviewDialogContent::archive_view() {
  archive_box_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  archive_box_->set_vexpand(true);
  rebuild_archive();
  return archive_box_;
}

// Redraws only the archive box. It does nothing when another view has replaced the archive, which
// can happen between queueing and running. The state is read in order: decoding, then an error,
// then the entries; with none of them the box stays empty.
void DocumentPreviewDialogContent::rebuild_archive() {
  if (!archive_box_) return;
  clear(*archive_box_);
  archive_list_ = nullptr;
  entry_rows_.clear();
  unlock_ = nullptr;
  const auto& state = controller_->archive();
  if (state.decoding) {
    archive_box_->pack_start(*spinner(), Gtk::PACK_EXPAND_WIDGET);
  } else if (state.error_key) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column->set_valign(Gtk::ALIGN_CENTER);
    column->set_vexpand(true);
    column->pack_start(*centered_text(UiText::key(*state.error_key), true), Gtk::PACK_SHRINK);
    // Only an error that a password can cure offers the unlock button; other errors show their
    // text alone.
    if (state.password_required) {
      auto* unlock = Gtk::make_managed<FormPrimaryButton>(
          FormButtonOptions{.on_pressed = [this] { scope_.spawn(unlock_archive()); },
                            .label = UiText::key("ws_document_preview_archive_unlock"),
                            .width = 220});
      unlock->set_halign(Gtk::ALIGN_CENTER);
      unlock_ = unlock;
      column->pack_start(*unlock, Gtk::PACK_SHRINK);
    }
    archive_box_->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  } else if (state.entries) {
    archive_list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    std::size_t shown = 0;
    for (const auto& entry : *state.entries) {
      // The test runs before the increment, so 2000 rows are built and the 2001st entry ends the
      // loop.
      if (shown++ == kMaxListedEntries) break;
      const std::string name = entry.name();
      const bool previewable = is_document_previewable(name);
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
      row->pack_start(*icon(document_kind_icon(document_preview_kind(name)), 20), Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      auto* path = Gtk::make_managed<MyText>(UiText::plain(entry.path()), MyTextOptions{.ellipsis = true});
      path->set_halign(Gtk::ALIGN_START);
      auto* size =
          Gtk::make_managed<MyText>(UiText::plain(format_byte_size(static_cast<std::int64_t>(entry.size()))),
                                    MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
      size->set_halign(Gtk::ALIGN_START);
      texts->pack_start(*path, Gtk::PACK_SHRINK);
      texts->pack_start(*size, Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      Gtk::Widget* button = nullptr;
      if (previewable) {
        // The lambdas copy the entry, because the controller's list may be replaced while the row
        // is still on screen.
        button = icon_button("document-open-symbolic", "ws_document_preview",
                             [this, entry] { open_entry(entry); });
        row->pack_start(*button, Gtk::PACK_SHRINK);
      }
      auto* tap = Gtk::make_managed<Gtk::EventBox>();
      tap->add(*row);
      if (previewable) {
        tap->signal_button_release_event().connect(
            [this, entry](GdkEventButton*) {
              open_entry(entry);
              return true;
            },
            false);
      }
      // Every listed entry has a pair here, with a null button when it cannot be previewed.
      entry_rows_.emplace_back(tap, button);
      archive_list_->pack_start(*tap, Gtk::PACK_SHRINK);
    }
    // With 2003 entries the note counts 3; with exactly 2000 there is no note.
    if (state.entries->size() > kMaxListedEntries) {
      archive_list_->pack_start(
          *Gtk::make_managed<MyText>(
              UiText::key("ws_document_preview_archive_more",
                          {{"count", std::to_string(state.entries->size() - kMaxListedEntries)}}),
              MyTextOptions{.type = MyTextType::bodySmall, .muted = true}),
          Gtk::PACK_SHRINK);
    }
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*archive_list_);
    scroller->set_vexpand(true);
    archive_box_->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  }
  archive_box_->show_all();
  // Asked after the box is built, so the password dialog opens over a finished view. It takes the
  // same path as the unlock button, and unlocking_ keeps the two from opening it twice.
  if (controller_->take_password_prompt()) scope_.spawn(unlock_archive());
}

void DocumentPreviewDialogContent::open_entry(const DocumentArchiveEntry& entry) {
  scope_.spawn(preview_entry(entry));
}

// The entry is taken by value because the row that held it may be gone while the dialog is open.
// An entry that is itself an archive gets the same treatment one dialog further in.
Task<void> DocumentPreviewDialogContent::preview_entry(DocumentArchiveEntry entry) {
  PreviewLoader loader = [entry] { return load_entry(entry); };
  auto shown = show_document_bytes_preview_dialog(*this, entry.name(), std::move(loader));
  co_await std::move(shown);
}

Task<void> DocumentPreviewDialogContent::unlock_archive() {
  if (unlocking_) co_return;
  unlocking_ = true;
  // The unlock function holds the controller and not this widget, so a password attempt does not
  // rely on the widget's life.
  std::shared_ptr<DocumentPreviewController> controller = controller_;
  std::function<Task<std::vector<DocumentArchiveEntry>>(std::string)> unlock =
      [controller](std::string password) { return controller->unlock(std::move(password)); };
  auto shown = show_archive_password_dialog<std::vector<DocumentArchiveEntry>>(*this, std::move(unlock));
  std::optional<std::vector<DocumentArchiveEntry>> entries = co_await std::move(shown);
  // Cleared before the controller is told, so that an update it sends in reply can lead to a new
  // prompt. A cancelled dialog passes on no entries.
  unlocking_ = false;
  controller_->unlock_finished(std::move(entries));
}

Task<void> show_document_bytes_preview_dialog(Gtk::Widget& context, std::string file_name,
                                              PreviewLoader loader, std::string content_type) {
  // Takes the keyboard focus away from the window behind before the dialog opens.
  if (auto* window = dynamic_cast<Gtk::Window*>(context.get_toplevel())) window->unset_focus();
  // The builder copies the name, the type and the loader, so it depends on none of this function's
  // locals. Each call makes a controller of its own, shared with the content widget. The bool
  // result carries no meaning and is ignored.
  ModalBuilder<bool> build = [file_name, loader, content_type](DialogHandle<bool>) {
    auto controller = std::make_shared<DocumentPreviewController>(file_name, content_type, loader,
                                                                  document_preview_environment());
    auto* content = Gtk::make_managed<DocumentPreviewDialogContent>(controller);
    return std::unique_ptr<Gtk::Widget>(std::make_unique<ReportDialog>(
        *content,
        ReportModalOptions{.title = UiText::key("ws_document_preview_title", {{"name", file_name}}),
                           .sizing = {.width = 920, .height = 680, .min_width = 480, .min_height = 360}}));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  co_await std::move(shown);
}

Task<void> show_document_preview_dialog(Gtk::Widget& context, Document document,
                                        DocumentsUseCases& use_cases) {
  // The loader keeps a plain pointer, so the use cases must live as long as the dialog may load.
  // The id is copied, which leaves the loader independent of the document.
  DocumentsUseCases* cases = &use_cases;
  const std::string id = document.id;
  PreviewLoader loader = [cases, id] { return download_bytes(cases, id); };
  auto shown = show_document_bytes_preview_dialog(context, document.filename, std::move(loader),
                                                  document.content_type);
  co_await std::move(shown);
}

}  // namespace app
