// The small pieces through which forms and tables attach documents without
// knowing the documents dialog's insides:
//
// - DocumentsAttachButton: opens the dialog in draft mode for a record still
//   being filled in and hands the chosen ids back (the form owns the ids and
//   sends document_ids_or_null(ids) with its create request);
// - OperationNoteWithDocuments: that button above an operation's note field;
// - show_bulk_operation_documents_dialog: draft documents asked for before a
//   CSV import (nothing: the user cancelled, do not import);
// - journal_documents_column: the paper-clip count of journal-like tables,
//   whose tap opens the row's documents.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/generic_table/table_column.h"

namespace app {

class MyText;
class QuenloTextField;
class ShiftEnterTextField;

struct ProductLabelParts {
  std::optional<std::string> model;
  std::optional<std::string> article;
  std::optional<std::string> name;
};

struct DocumentsAttachButtonOptions {
  std::vector<std::string> document_ids;
  std::function<void(std::vector<std::string>)> on_changed;
  ProductLabelParts product;
  bool enabled = true;
};

class DocumentsAttachButton : public Gtk::Box {
 public:
  explicit DocumentsAttachButton(DocumentsAttachButtonOptions options);
  ~DocumentsAttachButton() override;

  // The form's ids changed (the label follows).
  void set_document_ids(std::vector<std::string> ids);
  void set_enabled(bool enabled);
  const std::vector<std::string>& document_ids() const { return options_.document_ids; }
  FormTextActionButton& button() { return *button_; }
  // The label as shown.
  std::string label_text() const;

 private:
  void refresh();
  Task<void> open();

  DocumentsAttachButtonOptions options_;
  FormTextActionButton* button_ = nullptr;
  MyText* label_ = nullptr;
  UiScope scope_;  // last: dies first
};

struct OperationNoteWithDocumentsOptions {
  std::shared_ptr<TextController> note;  // owned by the form
  std::vector<std::string> document_ids;
  std::function<void(std::vector<std::string>)> on_documents_changed;
  bool enabled = true;
  ProductLabelParts product;
  std::optional<std::string> label_key;  // default "ws_stock_note"
  int min_lines = 3;
  int max_lines = 3;
};

class OperationNoteWithDocuments : public Gtk::Box {
 public:
  explicit OperationNoteWithDocuments(OperationNoteWithDocumentsOptions options);

  void set_document_ids(std::vector<std::string> ids) { attach_.set_document_ids(std::move(ids)); }
  void set_enabled(bool enabled);
  DocumentsAttachButton& attach_button() { return attach_; }
  // One of the two is set: a single-line field when max_lines is 1.
  QuenloTextField* single_line() { return single_; }
  ShiftEnterTextField* multi_line() { return multi_; }

 private:
  DocumentsAttachButton attach_;
  QuenloTextField* single_ = nullptr;
  ShiftEnterTextField* multi_ = nullptr;
};

// The documents dialog in draft mode with the continue button; the ids of the
// listed documents after "continue", nothing otherwise.
Task<std::optional<std::vector<std::string>>> show_bulk_operation_documents_dialog(Gtk::Widget& context,
                                                                                   std::string title);

// The documents cell of a journal-like table: a paper clip, with the count in
// the accent colour above 0 (grey icon alone otherwise), tooltip
// "ws_document_title".
TableDocuments journal_documents_cell(int count);
// A column of such cells; `count` reads a row's count (none: an empty cell,
// the row's record is unknown) and `on_tap` opens the row's documents (the
// caller opens show_documents_dialog in bound mode and reloads afterwards).
TableColumn journal_documents_column(std::string field, std::string title,
                                     std::function<std::optional<int>(const TableRow&)> count,
                                     std::function<void(const TableRow&)> on_tap);

}  // namespace app
