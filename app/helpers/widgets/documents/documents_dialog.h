// The documents dialog: the one place where the files attached to a record
// are listed, attached, renamed, downloaded (one, or all as one ZIP file),
// previewed and deleted. Bound to a record by entity type and id, or in draft
// mode for a record still being created (see DocumentsDialogArgs and
// docs/documents.md).
//
//   DocumentsDialogArgs args;
//   args.entity_type = "stock_journal";
//   args.entity_id = entry.id;
//   co_await show_documents_dialog(widget, args);
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/documents/documents_dialog_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/quenlo_text_field.h"

namespace app {

class ShiftEnterTextField;

// One document's row: its buttons, for the view and its tests.
struct DocumentTileButtons {
  std::string id;
  Gtk::Widget* preview = nullptr;
  Gtk::Widget* download = nullptr;
  Gtk::Widget* rename = nullptr;
  Gtk::Widget* remove = nullptr;
};

class DocumentsDialogContent : public Gtk::Box {
 public:
  DocumentsDialogContent(std::shared_ptr<DocumentsDialogController> controller, DialogHandle<bool> dialog);
  ~DocumentsDialogContent() override;

  DocumentsDialogController& controller() { return *controller_; }
  FormOutlinedButton& download_all_button() { return *download_all_; }
  // Null for a member who cannot attach.
  FormOutlinedButton* add_button() { return add_; }
  ShiftEnterTextField* note_field() { return note_field_; }
  const std::vector<DocumentTileButtons>& tiles() const { return tiles_; }
  FormPrimaryButton* continue_button() { return continue_; }
  FormButtonBase& cancel_button() { return *cancel_; }
  // Whether a rebuild is waiting for the next main-loop turn.
  bool rebuild_pending() const { return pending_.connected(); }

 private:
  void rebuild();
  void schedule_rebuild();
  Gtk::Widget* tile(const Document& document);
  void spawn(Task<void> work);
  Task<void> attach();
  Task<void> rename(std::string id);
  Task<void> confirm_delete(std::string id);
  Task<void> preview(Document document);

  std::shared_ptr<DocumentsDialogController> controller_;
  DialogHandle<bool> dialog_;
  std::shared_ptr<TextController> note_ = std::make_shared<TextController>();
  Gtk::Box top_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box list_area_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Box note_box_{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Box footer_{Gtk::ORIENTATION_VERTICAL, 10};
  FormOutlinedButton* download_all_ = nullptr;
  FormOutlinedButton* add_ = nullptr;
  ShiftEnterTextField* note_field_ = nullptr;
  FormPrimaryButton* continue_ = nullptr;
  FormButtonBase* cancel_ = nullptr;
  std::vector<DocumentTileButtons> tiles_;
  sigc::connection updates_;
  sigc::connection pending_;
  UiScope scope_;  // last: dies first
};

// Opens the dialog; gives the listed document ids (see DocumentsDialogArgs:
// with show_continue only after "continue", otherwise always), or nothing.
Task<std::optional<std::vector<std::string>>> show_documents_dialog(
    Gtk::Widget& context, DocumentsDialogArgs args,
    DocumentsDialogEnvironment env = documents_dialog_environment());

// The new name's stem, or nothing when the dialog was closed.
Task<std::optional<std::string>> show_rename_document_dialog(Gtk::Widget& context, std::string current_name);

}  // namespace app
