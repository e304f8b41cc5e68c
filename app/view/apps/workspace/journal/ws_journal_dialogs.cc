/*
 * Formats a stock journal entry for display and runs the dialogs that show it, list its documents
 * and reverse it. The card dialog turns the entry into label and value pairs and lays them out in
 * a grid, and its buttons open the documents of the entry itself or of its operation. The reversal
 * form gathers a note and document ids, hands them to the controller and closes once the
 * controller reports success. Its busy state lives in the controller, keyed by entry id, so the
 * form redraws itself from controller updates and keeps no flag of its own.
 */
#include "app/view/apps/workspace/journal/ws_journal_dialogs.h"

#include <gtkmm/grid.h>
#include <gtkmm/image.h>

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/apps/workspace/journal/journal_entry_status.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/documents/document_attachments.h"
#include "app/helpers/widgets/documents/documents_dialog.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/journal/journal_entry_status_label.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

// The icon and text go in as one child row instead of a plain label. The row is shown here, so
// callers need not show its parts themselves.
Gtk::Widget* documents_button(const char* label_key, std::function<void()> run) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  row->pack_start(*Gtk::make_managed<Gtk::Image>("text-x-generic-symbolic", Gtk::ICON_SIZE_BUTTON),
                  Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<MyText>(UiText::key(label_key), MyTextOptions{.font_weight = 600}),
                  Gtk::PACK_SHRINK);
  row->show_all();
  return Gtk::make_managed<FormTextActionButton>(
      FormButtonOptions{.on_pressed = std::move(run), .child = row});
}

}  // namespace

// Type and size are appended only when known: "a.pdf" with type "application/pdf" and size 0 gives
// "a.pdf · application/pdf".
std::string journal_document_line(const Document& d) {
  std::string line = d.filename;
  if (!d.content_type.empty()) line += " · " + d.content_type;
  if (d.size > 0) line += " · " + format_byte_size(d.size);
  return line;
}

// The order of the returned pairs is the order of the rows on the card. Labels come back already
// translated, so a caller must show them as plain text, not as keys. Absent optional values become
// empty strings and keep their row.
std::vector<std::pair<std::string, std::string>> journal_entry_card_lines(const StockJournalFull& e) {
  std::string documents;
  // The line break goes before each document except the first, so two documents give
  // "first\nsecond" with nothing trailing.
  for (const auto& d : e.documents) documents += (documents.empty() ? "" : "\n") + journal_document_line(d);
  const auto line = [](const char* key, std::string value) {
    return std::pair<std::string, std::string>(tr(TrKey(key)), std::move(value));
  };
  // Only the text of the status label is used here; its styling is dropped.
  const std::string status =
      journal_entry_status_label(journal_entry_status_key(e.is_cancelled, e.is_inventory, e.storno_id), 13)
          .text;
  return {line("admin_journal_created_at", unit_table_time(e.created_at)),
          line("admin_journal_storno", status),
          line("admin_journal_product_name", e.product_name),
          line("admin_journal_product_full_name", e.product_full_name),
          line("admin_journal_product_model", e.product_model),
          line("admin_journal_product_article", e.product_article),
          line("admin_journal_manufacturer_name", e.manufacturer_short_name),
          line("admin_journal_manufacturer_inn", e.manufacturer_inn),
          line("admin_journal_product_units", e.product_units ? e.product_units->base.name : ""),
          line("admin_journal_quantity", e.quantity),
          line("admin_journal_is_active", e.is_active ? "+" : "-"),
          line("admin_journal_stock_dt", e.stock_dt_name.value_or("")),
          line("admin_journal_stock_dt_org", e.stock_dt_org_name.value_or("")),
          line("admin_journal_stock_dt_inn", e.stock_dt_inn.value_or("")),
          line("admin_journal_stock_kt", e.stock_kt_name.value_or("")),
          line("admin_journal_stock_kt_org", e.stock_kt_org_name.value_or("")),
          line("admin_journal_stock_kt_inn", e.stock_kt_inn.value_or("")),
          line("admin_journal_user_name", e.user_name),
          line("admin_journal_user_email", e.user_email),
          line("admin_journal_note", e.note.value_or("")),
          line("ws_document_title", documents.empty() ? "-" : documents)};
}

// The entry is taken by value because the coroutine outlives the call that starts it; context is a
// reference and must stay alive until the dialog ends.
Task<void> open_journal_documents(Gtk::Widget& context, StockJournalFull entry, bool operation,
                                  std::function<void()> stored) {
  DocumentsDialogArgs args;
  args.stored = std::move(stored);
  // Type and id must switch together, since the id is only meaningful within its type. An entry
  // without an operation would give an empty id here, so the card offers the operation button only
  // when the id is present and not empty.
  args.entity_type = operation ? "stock_operation" : "stock_journal";
  args.entity_id = operation ? entry.operation_id.value_or("") : entry.id;
  args.product_model = entry.product_model;
  args.product_article = entry.product_article;
  args.product_name = entry.product_name;
  auto shown = show_documents_dialog(context, std::move(args));
  auto ids = co_await std::move(shown);
  (void)ids;
}

Task<void> show_journal_view_dialog(Gtk::Widget& context, StockJournalFull entry) {
  // The builder holds its own copy of the entry, and each button callback copies it again, so the
  // card does not depend on the caller's object.
  ModalBuilder<bool> build = [entry](DialogHandle<bool>) -> std::unique_ptr<Gtk::Widget> {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    // Held by the two buttons: the documents dialogs they open end with
    // the card.
    auto scope = std::make_shared<UiScope>();
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->set_column_spacing(8);
    grid->set_row_spacing(8);
    int row = 0;
    for (auto& [label, value] : journal_entry_card_lines(entry)) {
      auto* l = Gtk::make_managed<MyText>(
          UiText::plain(label),
          MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600, .muted = true});
      // A fixed minimum width keeps the value column starting at the same place for short labels,
      // and top alignment keeps a label beside the first line of a value with several lines, such
      // as the documents list.
      l->set_size_request(160, -1);
      l->set_valign(Gtk::ALIGN_START);
      grid->attach(*l, 0, row);
      auto* v = Gtk::make_managed<MyText>(UiText::plain(value),
                                          MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 500});
      v->set_hexpand(true);
      grid->attach(*v, 1, row);
      ++row;
    }
    body->pack_start(*grid, Gtk::PACK_SHRINK);
    if (entry.operation_id && !entry.operation_id->empty()) {
      auto* operation = documents_button("ws_document_operation_btn", [body, scope, entry] {
        scope->spawn(open_journal_documents(*body, entry, true));
      });
      operation->set_halign(Gtk::ALIGN_START);
      operation->set_margin_top(8);
      body->pack_start(*operation, Gtk::PACK_SHRINK);
    }
    body->show_all();
    FormModalOptions options;
    options.title = UiText::key("admin_journal_view_title");
    // Unlike the operation button this one is present for every entry, because it lists documents
    // under the journal entry's own id.
    options.header_action = documents_button("admin_journal_documents_btn", [body, scope, entry] {
      scope->spawn(open_journal_documents(*body, entry, false));
    });
    options.sizing = FormModalSizing{.max_width = 600, .min_width = 480, .min_height = 500};
    return std::make_unique<FormDialog>(*body, std::move(options));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

// --- reversal ------------------------------------------------------------------

JournalStornoContent::JournalStornoContent(DialogCloser dialog, WsJournalListController& controller,
                                           StockJournalFull entry)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      dialog_(std::move(dialog)),
      controller_(controller),
      entry_(std::move(entry)) {
  pack_start(*Gtk::make_managed<MyText>(UiText::key("admin_journal_storno_warning")), Gtk::PACK_SHRINK);
  OperationNoteWithDocumentsOptions note;
  // The note object is shared with the view: the user types into it there, and run() reads the
  // text back from it.
  note.note = note_;
  // Each change delivers the whole list, which replaces the stored one instead of being added to
  // it.
  note.on_documents_changed = [this](std::vector<std::string> ids) { document_ids_ = std::move(ids); };
  note.product = ProductLabelParts{entry_.product_model, entry_.product_article, entry_.product_name};
  note.label_key = "admin_journal_note";
  note.min_lines = 3;
  note.max_lines = 3;
  note_view_ = Gtk::make_managed<OperationNoteWithDocuments>(std::move(note));
  note_view_->set_margin_top(12);
  pack_start(*note_view_, Gtk::PACK_SHRINK);
  storno_ = Gtk::make_managed<FormTextActionButton>(
      FormButtonOptions{.label = UiText::key("admin_journal_cancel_entry"),
                        .color = CssColor("#DC3545"),
                        .label_color = CssColor("#DC3545")});
  storno_->set_halign(Gtk::ALIGN_END);
  storno_->set_margin_top(20);
  pack_start(*storno_, Gtk::PACK_SHRINK);
  cancel_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.label = UiText::key("cancel"), .width = 260, .label_color = CssColor("#FFFFFF")});
  cancel_->set_halign(Gtk::ALIGN_CENTER);
  cancel_->set_margin_top(10);
  pack_start(*cancel_, Gtk::PACK_SHRINK);
  // Updates for other regions are ignored. The buttons follow the busy state only through this
  // subscription, so a change of that state must be announced for the table region.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, WsJournalListController::kTableRegion)) refresh();
  });
  // The buttons were built without callbacks and get them here. It also covers a form opened while
  // this entry is already being reversed, which then starts out locked.
  refresh();
  show_all();
}

JournalStornoContent::~JournalStornoContent() {
  // The slot captures a bare this, so a connection left open would call into a destroyed form on
  // the next update.
  updates_.disconnect();
}

bool JournalStornoContent::busy() const {
  return controller_.is_busy(entry_.id);
}

void JournalStornoContent::refresh() {
  const bool b = busy();
  storno_->set_loading(b);
  // While busy both callbacks are empty, so a press can neither start a second reversal nor close
  // the form through the cancel button.
  storno_->set_on_pressed(b ? std::function<void()>() : [this] { run(); });
  // The closer is copied into the callback, so closing does not reach back into this object.
  cancel_->set_on_pressed(b ? std::function<void()>() : [d = dialog_] { d.close(); });
  note_view_->set_enabled(!b);
}

void JournalStornoContent::run() {
  // Checked again because the dialog's own action calls run() directly, without passing through
  // the button that refresh() locks.
  if (busy()) return;
  // The note is trimmed first, so one made only of spaces is sent as absent, while " wrong item "
  // is sent as "wrong item". An empty document list is likewise sent as absent, not as an empty
  // list.
  const std::string note = text::trim(note_->text());
  std::optional<std::vector<std::string>> ids;
  if (!document_ids_.empty()) ids = document_ids_;
  scope_.spawn(run_storno(
      this, controller_.storno_entry(entry_.id, std::move(ids),
                                     note.empty() ? std::nullopt : std::optional<std::string>(note))));
}

// Closes the dialog only on success; after a failure it stays open with the note and documents in
// place for another try. The dialog may have been closed during the wait, hence the is_open()
// check. self is used after the await, so the form must still exist then.
Task<void> JournalStornoContent::run_storno(JournalStornoContent* self, Task<bool> storno) {
  const bool done = co_await std::move(storno);
  if (done && self->dialog_.is_open()) self->dialog_.close();
}

// The controller is captured by reference and must outlive the dialog. The modal's result is
// dropped, so a caller learns that the dialog ended, not whether the entry was reversed.
Task<void> show_journal_storno_dialog(Gtk::Widget& context, WsJournalListController& controller,
                                      StockJournalFull entry) {
  ModalBuilder<bool> build = [&controller, entry](DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* content = Gtk::make_managed<JournalStornoContent>(dialog.closer(), controller, entry);
    FormModalOptions options;
    options.title = UiText::key("admin_journal_storno_title");
    options.sizing = FormModalSizing{.max_width = 380, .min_width = 320, .min_height = 420};
    return std::make_unique<FormDialog>(*content, std::move(options), [content] { content->run(); });
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
