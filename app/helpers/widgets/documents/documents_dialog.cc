/*
 * Shows a modal list of documents that can be downloaded, previewed, attached, renamed and
 * deleted, and a smaller modal that asks for a new file name. The controller holds the state. Its
 * update signal queues a rebuild, which throws away most of the widgets and makes new ones from
 * what the controller says at that moment. Button presses start coroutines that call the
 * controller, so changes come back to the screen through that same signal. The controller is
 * shared between the dialog's content and the coroutine that opened it, which reads the resulting
 * ids from it once the modal has closed.
 */
#include "app/helpers/widgets/documents/documents_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/di/keep_work.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/archive/document_filename.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/documents/document_icons.h"
#include "app/helpers/widgets/documents/document_preview_dialog.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/shift_enter_text_field.h"

namespace app {
namespace {

constexpr const char* kDanger = "#DC3545";

Gtk::Image* icon(const char* name, int size = 16) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  // A pixel size takes precedence over the named icon size passed above, so `size` decides how
  // large the icon is drawn.
  image->set_pixel_size(size);
  return image;
}

// An icon followed by a key's text.
Gtk::Widget* icon_label(const char* icon_name, const char* key) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_CENTER);
  row->pack_start(*icon(icon_name), Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<MyText>(UiText::key(key), MyTextOptions{.font_weight = 600}),
                  Gtk::PACK_SHRINK);
  return row;
}

// Without a colour the button keeps its default look; the delete button passes one. The tooltip is
// translated here, when the button is made, so a later rebuild translates it afresh.
FormOutlinedButton* tile_button(const char* icon_name, const char* tooltip_key, std::function<void()> action,
                                std::optional<CssColor> color = std::nullopt) {
  auto* button = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
      .on_pressed = std::move(action), .child = icon(icon_name), .width = 32, .height = 32, .color = color});
  button->set_tooltip_text(tr(TrKey(tooltip_key)));
  return button;
}

// Takes the shared pointer by value, so the coroutine's own frame keeps the controller alive while
// the load is suspended.
Task<void> run_load(std::shared_ptr<DocumentsDialogController> controller) {
  auto load = controller->load();
  co_await std::move(load);
}

}  // namespace

DocumentsDialogContent::DocumentsDialogContent(std::shared_ptr<DocumentsDialogController> controller,
                                               DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      controller_(std::move(controller)),
      dialog_(std::move(dialog)) {
  // Equal widths for the children: with the attach button present each takes half of the row,
  // without it the download button fills the row.
  top_.set_homogeneous(true);
  pack_start(top_, Gtk::PACK_SHRINK);
  list_area_.set_vexpand(true);
  pack_start(list_area_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(note_box_, Gtk::PACK_SHRINK);
  footer_.set_halign(Gtk::ALIGN_CENTER);
  footer_.set_size_request(260, -1);
  pack_start(footer_, Gtk::PACK_SHRINK);
  set_margin_bottom(8);
  // The ids sent with the signal are ignored, as a rebuild redraws the whole list anyway.
  // Connected before the load starts, so that updates raised by the load reach the dialog.
  updates_ =
      controller_->signal_update().connect([this](const std::vector<std::string>&) { schedule_rebuild(); });
  // Run directly rather than queued, so the dialog has its buttons and list area before it is
  // first shown.
  rebuild();
  show_all();
  spawn(run_load(controller_));
}

// The controller can outlive this widget, since show_documents_dialog holds it too. Both
// connections call lambdas that capture `this`, and sigc does not track lambdas, so they must be
// cut here or a late update or idle turn would reach a destroyed object.
DocumentsDialogContent::~DocumentsDialogContent() {
  updates_.disconnect();
  pending_.disconnect();
  controller_->detach();
}

void DocumentsDialogContent::spawn(Task<void> work) {
  scope_.spawn(std::move(work));
}

// Merges bursts of updates: while one rebuild is waiting, further calls return at once. Three
// updates in the same main-loop turn therefore give one rebuild, which reads the state as it is
// after the third.
void DocumentsDialogContent::schedule_rebuild() {
  // Rebuilt on a later turn: an update may come from a button being pressed.
  if (pending_.connected()) return;
  // Returning false removes the idle source, so it runs once per request.
  pending_ = Glib::signal_idle().connect([this] {
    rebuild();
    return false;
  });
}

// Recreates everything except the note field. It destroys the buttons it replaces, so handlers
// must go through schedule_rebuild instead of calling it. The widget pointers kept as members are
// valid until the next run.
void DocumentsDialogContent::rebuild() {
  // Drops the waiting request first, so an update raised during the rebuild can queue a new one
  // instead of being turned away by the check in schedule_rebuild.
  pending_.disconnect();
  const auto& c = *controller_;
  const bool busy = c.busy();
  const bool can_attach = c.can_attach();

  for (auto* child : top_.get_children()) top_.remove(*child);
  // With an empty list or a busy controller, on_pressed is an empty function, so there is no
  // action to start. The other buttons below use the same form for the busy case.
  download_all_ = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
      .on_pressed = c.documents().empty() || busy ? std::function<void()>() : std::function<void()>([this] {
        spawn(controller_->download_all());
      }),
      .child = icon_label("document-save-symbolic", "ws_document_download_all"),
      .is_loading = c.downloading_all()});
  top_.pack_start(*download_all_, Gtk::PACK_EXPAND_WIDGET);
  // The old button went away with the row's children. The pointer stays null when attaching is not
  // allowed.
  add_ = nullptr;
  if (can_attach) {
    add_ = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
        .on_pressed = busy ? std::function<void()>() : std::function<void()>([this] { spawn(attach()); }),
        .child = icon_label("mail-attachment-symbolic", "add"),
        .is_loading = c.attaching()});
    top_.pack_start(*add_, Gtk::PACK_EXPAND_WIDGET);
  }

  for (auto* child : list_area_.get_children()) list_area_.remove(*child);
  // These entries point to buttons in the rows just removed, so they must go before tile() adds
  // new ones.
  tiles_.clear();
  // Loading is tested before emptiness; otherwise the "empty" text would show while the first load
  // is still running.
  if (c.loading()) {
    auto* s = Gtk::make_managed<Gtk::Spinner>();
    s->set_size_request(32, 32);
    s->set_halign(Gtk::ALIGN_CENTER);
    s->set_valign(Gtk::ALIGN_CENTER);
    s->start();
    list_area_.pack_start(*s, Gtk::PACK_EXPAND_WIDGET);
  } else if (c.documents().empty()) {
    auto* empty = Gtk::make_managed<MyText>(UiText::key("ws_document_empty"), MyTextOptions{.muted = true});
    empty->set_valign(Gtk::ALIGN_CENTER);
    list_area_.pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
  } else {
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    // tile() also appends to tiles_, so its entries follow the order of the documents.
    for (const auto& document : c.documents()) list->pack_start(*tile(document), Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(*list);
    // Kept at the bottom, where new uploads appear.
    auto adjustment = scroller->get_vadjustment();
    // This signal fires when the range changes, not when the value does, so set_value does not
    // call it again and the user's own scrolling is left alone. With an upper bound of 600 and a
    // page of 400, the value becomes 200, the lowest position.
    adjustment->signal_changed().connect(
        [adjustment] { adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size()); });
    list_area_.pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  }

  // The note field lives across rebuilds so that typing is never lost.
  if (can_attach && !note_field_) {
    // Runs the first time attaching is allowed and not again, because note_field_ is then set and
    // note_box_ is never emptied here.
    note_box_.pack_start(
        *Gtk::make_managed<MyText>(UiText::key("ws_document_note"),
                                   MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600}),
        Gtk::PACK_SHRINK);
    // The text lives in note_, which attach() reads and clears without touching the widget.
    note_field_ = Gtk::make_managed<ShiftEnterTextField>(
        ShiftEnterTextFieldOptions{.controller = note_,
                                   .min_lines = 1,
                                   .max_lines = 2,
                                   .hint = UiText::key("ws_document_note_placeholder")});
    note_box_.pack_start(*note_field_, Gtk::PACK_SHRINK);
  }
  // attach() empties the note after a successful upload, which would wipe out anything typed in
  // the meantime.
  if (note_field_) note_field_->set_enabled(!busy);
  note_box_.set_visible(can_attach);

  for (auto* child : footer_.get_children()) footer_.remove(*child);
  continue_ = nullptr;
  auto close = [this] { dialog_.dismiss(); };
  // Continue is the one button that completes the dialog with true; Cancel dismisses it in both
  // layouts. When Cancel stands alone it takes the primary style.
  if (c.args().show_continue) {
    continue_ = Gtk::make_managed<FormPrimaryButton>(
        FormButtonOptions{.on_pressed = busy ? std::function<void()>()
                                             : std::function<void()>([this] { dialog_.complete(true); }),
                          .label = UiText::key("ws_document_continue"),
                          .width = 260});
    footer_.pack_start(*continue_, Gtk::PACK_SHRINK);
    cancel_ = Gtk::make_managed<FormOutlinedButton>(
        FormButtonOptions{.on_pressed = busy ? std::function<void()>() : std::function<void()>(close),
                          .label = UiText::key("cancel"),
                          .width = 260});
  } else {
    cancel_ = Gtk::make_managed<FormPrimaryButton>(
        FormButtonOptions{.on_pressed = busy ? std::function<void()>() : std::function<void()>(close),
                          .label = UiText::key("cancel"),
                          .width = 260});
  }
  footer_.pack_start(*cancel_, Gtk::PACK_SHRINK);
  show_all();
  // show_all has just made the note box visible again, so the setting has to be repeated after it.
  note_box_.set_visible(can_attach);
}

// Builds one row and records its buttons in tiles_. The handlers copy the id or the whole
// document, because they run later, when the reference passed in may no longer be valid.
Gtk::Widget* DocumentsDialogContent::tile(const Document& document) {
  const auto& c = *controller_;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  row->get_style_context()->add_class("document-tile");
  row->set_margin_start(4);
  row->set_margin_end(4);
  row->pack_start(
      *icon(document_kind_icon(document_preview_kind(document.filename, document.content_type)), 22),
      Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* name = Gtk::make_managed<MyText>(UiText::plain(document.filename), MyTextOptions{.ellipsis = true});
  name->set_halign(Gtk::ALIGN_START);
  texts->pack_start(*name, Gtk::PACK_SHRINK);
  auto* sub = Gtk::make_managed<MyText>(
      UiText::plain(format_byte_size(document.size) + " \u00B7 " + document_upload_time(document.created_at)),
      MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
  sub->set_halign(Gtk::ALIGN_START);
  texts->pack_start(*sub, Gtk::PACK_SHRINK);
  // An empty note is treated like a missing one, so no blank line appears in the row.
  if (document.note && !document.note->empty()) {
    auto* note = Gtk::make_managed<MyText>(UiText::plain(*document.note),
                                           MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
    note->set_halign(Gtk::ALIGN_START);
    texts->pack_start(*note, Gtk::PACK_SHRINK);
  }
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  DocumentTileButtons buttons{.id = document.id};
  // A document with work in progress shows a spinner in place of its buttons, which prevents a
  // second action on it. Its entry in tiles_ then carries just the id.
  if (c.is_busy(document.id)) {
    auto* s = Gtk::make_managed<Gtk::Spinner>();
    s->start();
    row->pack_start(*s, Gtk::PACK_SHRINK);
  } else {
    const std::string id = document.id;
    if (is_document_previewable(document.filename, document.content_type)) {
      buttons.preview = tile_button("document-open-symbolic", "ws_document_preview",
                                    [this, document] { spawn(preview(document)); });
      row->pack_start(*buttons.preview, Gtk::PACK_SHRINK);
    }
    buttons.download = tile_button("document-save-symbolic", "ws_document_download",
                                   [this, id] { spawn(controller_->download(id)); });
    row->pack_start(*buttons.download, Gtk::PACK_SHRINK);
    // Renaming and deleting depend on the same permission as attaching; without it a row still
    // offers download and, where possible, preview.
    if (c.can_attach()) {
      buttons.rename =
          tile_button("document-edit-symbolic", "ws_document_rename", [this, id] { spawn(rename(id)); });
      row->pack_start(*buttons.rename, Gtk::PACK_SHRINK);
      buttons.remove = tile_button(
          "user-trash-symbolic", "delete", [this, id] { spawn(confirm_delete(id)); }, CssColor(kDanger));
      row->pack_start(*buttons.remove, Gtk::PACK_SHRINK);
    }
  }
  tiles_.push_back(buttons);
  return row;
}

// Clears the note only when the controller reports an upload, so after a false result the user's
// text is still there for another try.
Task<void> DocumentsDialogContent::attach() {
  auto run = controller_->attach(note_->text());
  const bool uploaded = co_await std::move(run);
  if (uploaded) note_->set_text("");
}

// The id is taken by value because the coroutine needs it after the modal closes. It does nothing
// if the document is no longer listed.
Task<void> DocumentsDialogContent::rename(std::string id) {
  const Document* doc = controller_->find(id);
  if (!doc) co_return;
  // Copied before the wait: the list may change while the modal is open, and `doc` must not be
  // used after that.
  const std::string current = doc->filename;
  auto ask = show_rename_document_dialog(*this, current);
  std::optional<std::string> stem = co_await std::move(ask);
  // Ends quietly both when the modal is cancelled and when the name is saved unchanged.
  if (!stem || *stem == document_filename_stem(current)) co_return;
  auto run = controller_->rename(id, *stem);
  co_await std::move(run);
}

Task<void> DocumentsDialogContent::confirm_delete(std::string id) {
  auto ask = show_delete_confirm_dialog(*this, UiText::key("ws_document_delete_title"),
                                        UiText::key("ws_document_delete_warning"));
  std::optional<bool> confirmed = co_await std::move(ask);
  // Covers an explicit no as well as a modal closed without an answer, since an empty optional
  // also differs from true.
  if (confirmed != true) co_return;
  auto run = controller_->remove(id);
  co_await std::move(run);
}

// Works on its own copy of the document, so changes to the list do not affect an open preview.
Task<void> DocumentsDialogContent::preview(Document document) {
  auto shown =
      show_document_preview_dialog(*this, std::move(document), controller_->environment().use_cases());
  co_await std::move(shown);
}

// Gives the ids after closing, or nothing if Continue was offered and not chosen. A caller that
// sets show_continue can thus tell backing out from going on with an empty list.
Task<std::optional<std::vector<std::string>>> show_documents_dialog(Gtk::Widget& context,
                                                                    DocumentsDialogArgs args,
                                                                    DocumentsDialogEnvironment env) {
  if (auto* window = dynamic_cast<Gtk::Window*>(context.get_toplevel())) window->unset_focus();
  // The title and the flag are read before `args` is moved into the controller below.
  const std::string title = documents_dialog_title(args, tr("ws_document_title"));
  const bool show_continue = args.show_continue;
  auto controller = std::make_shared<DocumentsDialogController>(std::move(args), std::move(env));
  ModalBuilder<bool> build = [controller, title](DialogHandle<bool> dialog) {
    auto* content = Gtk::make_managed<DocumentsDialogContent>(controller, std::move(dialog));
    return std::unique_ptr<Gtk::Widget>(std::make_unique<ReportDialog>(
        *content,
        ReportModalOptions{.title = UiText::plain(title),
                           .sizing = {.width = 580, .height = 560, .min_width = 580, .min_height = 420}}));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> closed_with = co_await std::move(shown);
  // A snapshot taken at closing: changes from work that finishes later are not in the returned
  // vector.
  std::vector<std::string> ids = controller->reported_ids().value_or(std::vector<std::string>{});
  // An attach, rename or delete the user started still runs: kept until it
  // ends, so its failure is told and the owner's list learns of it.
  keep_until_done(controller);
  // With show_continue set, Cancel gives nothing and Continue gives the ids. With it unset,
  // closing by Cancel still gives the ids.
  if (show_continue && closed_with != true) co_return std::nullopt;
  co_return ids;
}

// Asks for a new stem and returns it without the extension, or nothing when dismissed. The
// extension is shown beside the field as fixed text and cannot be edited there.
Task<std::optional<std::string>> show_rename_document_dialog(Gtk::Widget& context, std::string current_name) {
  ModalBuilder<std::string> build = [current_name](DialogHandle<std::string> dialog) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    const std::string extension = document_filename_extension(current_name);
    Gtk::Widget* suffix = nullptr;
    if (!extension.empty())
      suffix = Gtk::make_managed<MyText>(UiText::plain(extension), MyTextOptions{.muted = true});
    auto* label = Gtk::make_managed<MyText>(UiText::key("ws_document_rename_label"),
                                            MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600});
    label->set_halign(Gtk::ALIGN_START);
    body->pack_start(*label, Gtk::PACK_SHRINK);
    auto* field = Gtk::make_managed<QuenloTextField>(QuenloTextFieldOptions{
        .hint = UiText::key("ws_document_rename_hint"), .suffix = suffix, .autofocus = true});
    field->controller()->set_text(document_filename_stem(current_name));
    // Typing clears a shown error.
    field->entry().signal_changed().connect([field] {
      if (field->error()) field->set_error(std::nullopt);
    });
    body->pack_start(*field, Gtk::PACK_SHRINK);
    if (!extension.empty()) {
      auto* note =
          Gtk::make_managed<MyText>(UiText::key("ws_document_rename_extension", {{"ext", extension}}),
                                    MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
      note->set_halign(Gtk::ALIGN_START);
      body->pack_start(*note, Gtk::PACK_SHRINK);
    }
    // Shared by the Save button and the FormDialog, so both use the same check. A rejected name
    // shows an error and leaves the modal open. It captures copies, as it runs after this builder
    // has returned.
    auto submit = [field, dialog, current_name] {
      auto stem = document_filename_update_payload(field->text(), current_name);
      if (!stem) {
        field->set_error(tr("ws_document_rename_invalid_ext"));
        return;
      }
      dialog.complete(*stem);
    };
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    buttons->set_halign(Gtk::ALIGN_CENTER);
    buttons->pack_start(*Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
                            .on_pressed = submit, .label = UiText::key("save"), .width = 260}),
                        Gtk::PACK_SHRINK);
    buttons->pack_start(
        *Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
            .on_pressed = [dialog] { dialog.dismiss(); }, .label = UiText::key("cancel"), .width = 260}),
        Gtk::PACK_SHRINK);
    body->pack_start(*buttons, Gtk::PACK_SHRINK);
    body->show_all();
    return std::unique_ptr<Gtk::Widget>(std::make_unique<FormDialog>(
        *body,
        FormModalOptions{.title = UiText::key("ws_document_rename_title"),
                         .sizing = FormModalSizing{.max_width = 440, .min_width = 380, .min_height = 280}},
        submit));
  };
  auto shown = show_modal<std::string>(context, std::move(build));
  std::optional<std::string> stem = co_await std::move(shown);
  co_return stem;
}

}  // namespace app
