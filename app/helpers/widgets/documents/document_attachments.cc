/*
 * Connects forms and tables to the documents dialog. The attach button keeps the current ids in
 * options_, passes them to the dialog as its starting list and reports a changed list through
 * on_changed. The note widget puts that button above a text field and switches both on and off
 * together. The journal functions turn a row's count into a table cell and pass taps on it back to
 * the caller.
 */
#include "app/helpers/widgets/documents/document_attachments.h"

#include <gtkmm/image.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/shift_enter_text_field.h"

namespace app {

DocumentsAttachButton::DocumentsAttachButton(DocumentsAttachButtonOptions options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0), options_(std::move(options)) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* clip = Gtk::make_managed<Gtk::Image>();
  clip->set_from_icon_name("mail-attachment-symbolic", Gtk::ICON_SIZE_BUTTON);
  clip->set_pixel_size(14);
  row->pack_start(*clip, Gtk::PACK_SHRINK);
  label_ = Gtk::make_managed<MyText>(UiText::plain(""),
                                     MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 700});
  row->pack_start(*label_, Gtk::PACK_SHRINK);
  button_ = Gtk::make_managed<FormTextActionButton>(FormButtonOptions{.child = row});
  button_->set_halign(Gtk::ALIGN_START);
  pack_start(*button_, Gtk::PACK_SHRINK);
  // Needs label_ and button_ to be set already, as it writes to both.
  refresh();
  show_all();
}

DocumentsAttachButton::~DocumentsAttachButton() = default;

// With no ids the label is the plain title; with three ids it is the draft text with count 3.
std::string DocumentsAttachButton::label_text() const {
  if (options_.document_ids.empty()) return tr("ws_document_title");
  return tr("ws_document_draft_count", {{"count", options_.document_ids.size()}});
}

void DocumentsAttachButton::refresh() {
  label_->set_value(UiText::plain(label_text()));
  // A disabled button gets an empty callback, so open() cannot be started from it.
  button_->set_on_pressed(options_.enabled ? std::function<void()>([this] { scope_.spawn(open()); })
                                           : std::function<void()>());
}

// Does not call on_changed, so a form may pass back the ids it was just given without causing a
// loop.
void DocumentsAttachButton::set_document_ids(std::vector<std::string> ids) {
  options_.document_ids = std::move(ids);
  refresh();
}

void DocumentsAttachButton::set_enabled(bool enabled) {
  options_.enabled = enabled;
  refresh();
}

// Works on a copy of the ids, so nothing changes until the dialog gives a result. No result means
// the user left without continuing, and the old ids stay. A result that holds the same ids in
// another order counts as a change.
Task<void> DocumentsAttachButton::open() {
  DocumentsDialogArgs args;
  args.initial_document_ids = options_.document_ids;
  args.product_model = options_.product.model;
  args.product_article = options_.product.article;
  args.product_name = options_.product.name;
  args.show_continue = true;
  auto shown = show_documents_dialog(*this, std::move(args));
  std::optional<std::vector<std::string>> ids = co_await std::move(shown);
  // Unchanged ids (same length, same id at each place) call nothing.
  if (!ids || *ids == options_.document_ids) co_return;
  options_.document_ids = *ids;
  refresh();
  // Comes last, so a callback that reads document_ids() or the label finds the new state; ids is
  // moved from here on.
  if (options_.on_changed) options_.on_changed(std::move(*ids));
}

// Only the ids, the callback and the product are moved out of options here; the body still reads
// the other fields.
OperationNoteWithDocuments::OperationNoteWithDocuments(OperationNoteWithDocumentsOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      attach_(DocumentsAttachButtonOptions{.document_ids = std::move(options.document_ids),
                                           .on_changed = std::move(options.on_documents_changed),
                                           .product = std::move(options.product),
                                           .enabled = options.enabled}) {
  attach_.set_halign(Gtk::ALIGN_START);
  pack_start(attach_, Gtk::PACK_SHRINK);
  auto* caption = Gtk::make_managed<MyText>(
      options.label_key ? UiText::key(*options.label_key) : UiText::key("ws_stock_note"),
      MyTextOptions{.font_weight = 700});
  caption->set_halign(Gtk::ALIGN_START);
  caption->set_margin_top(12);
  caption->set_margin_bottom(8);
  pack_start(*caption, Gtk::PACK_SHRINK);
  // Exactly one of single_ and multi_ is set, for the life of the widget: a max_lines of 1 or less
  // gives the single-line field, 3 gives the multi-line one.
  if (options.max_lines <= 1) {
    single_ = Gtk::make_managed<QuenloTextField>(
        QuenloTextFieldOptions{.hint = UiText::key("ws_stock_note_placeholder"), .controller = options.note});
    pack_start(*single_, Gtk::PACK_SHRINK);
  } else {
    multi_ = Gtk::make_managed<ShiftEnterTextField>(
        ShiftEnterTextFieldOptions{.controller = options.note,
                                   .min_lines = options.min_lines,
                                   .max_lines = options.max_lines,
                                   .hint = UiText::key("ws_stock_note_placeholder")});
    multi_->get_style_context()->add_class("operation-note-field");
    pack_start(*multi_, Gtk::PACK_SHRINK);
  }
  // Runs after the field exists, since the attach button already got its flag from its options but
  // the field did not.
  set_enabled(options.enabled);
  show_all();
}

void OperationNoteWithDocuments::set_enabled(bool enabled) {
  attach_.set_enabled(enabled);
  if (single_) single_->entry().set_sensitive(enabled);
  if (multi_) multi_->set_enabled(enabled);
}

Task<std::optional<std::vector<std::string>>> show_bulk_operation_documents_dialog(Gtk::Widget& context,
                                                                                   std::string title) {
  DocumentsDialogArgs args;
  args.title = std::move(title);
  // No initial ids are set: a bulk operation starts with an empty draft.
  args.show_continue = true;
  auto shown = show_documents_dialog(context, std::move(args));
  std::optional<std::vector<std::string>> ids = co_await std::move(shown);
  co_return ids;
}

TableDocuments journal_documents_cell(int count) {
  return TableDocuments{.count = count, .tooltip = tr("ws_document_title")};
}

// Both callbacks are copied into the column, so whatever they capture must live as long as the
// column does.
TableColumn journal_documents_column(std::string field, std::string title,
                                     std::function<std::optional<int>(const TableRow&)> count,
                                     std::function<void(const TableRow&)> on_tap) {
  TableColumn column;
  column.field = std::move(field);
  column.title = std::move(title);
  column.width = 90;
  column.min_width = 70;
  column.renderer = DocumentsCell{[count](const TableCellContext& c) -> std::optional<TableDocuments> {
    auto n = count(c.row);
    // An unknown count gives an empty cell, while a count of 0 still gives a cell with the paper
    // clip.
    if (!n) return std::nullopt;
    return journal_documents_cell(*n);
  }};
  column.on_action = [on_tap](const TableCellContext& c, std::string_view action) {
    // Other actions reported by the cell are ignored.
    if (action == kTableDocumentsAction) on_tap(c.row);
  };
  return column;
}

}  // namespace app
