// The legal documents' dialogs, driven only by the caller's callbacks (each
// shows its own failures and answers false, which keeps the dialog open):
// - the upload dialog writes a new draft: its kind and its Markdown source;
// - the details dialog shows one document, with its file and signature
//   links, the next version for a document in force, and for a draft the
//   source in the Markdown editor, the date the new version takes effect,
//   sign and publish, and deletion.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/legal_document.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class BroadcastLabeledCheckbox;
class BroadcastMarkdownField;

// Saves `source` (trimmed, never empty) as the draft of `kind`.
using LegalUploadSubmit = std::function<Task<bool>(std::string kind, std::string source)>;

class LegalDocumentUploadContent : public Gtk::Box {
 public:
  LegalDocumentUploadContent(LegalUploadSubmit submit, DialogHandle<bool> dialog);
  ~LegalDocumentUploadContent() override;

  const std::string& kind() const noexcept { return kind_; }
  bool busy() const noexcept { return busy_; }
  TextController& source() { return *source_; }
  BroadcastMarkdownField& source_field() { return *source_field_; }
  // "offer", "privacy", "pdn", "tariffs", in this order.
  BroadcastLabeledCheckbox& kind_box(std::size_t index) { return *kind_boxes_.at(index); }
  FormPrimaryButton& save_button() { return save_; }
  FormOutlinedButton& cancel_button() { return cancel_; }

  void submit();

 private:
  void refresh();
  static Task<void> run_submit(LegalDocumentUploadContent* self, std::string source);

  LegalUploadSubmit submit_;
  DialogHandle<bool> dialog_;
  std::string kind_ = "offer";
  bool busy_ = false;
  std::shared_ptr<TextController> source_ = std::make_shared<TextController>();
  std::vector<BroadcastLabeledCheckbox*> kind_boxes_;
  BroadcastMarkdownField* source_field_ = nullptr;
  FormPrimaryButton save_;
  FormOutlinedButton cancel_;
  UiScope scope_;  // last: dies first
};

Task<void> show_legal_document_upload_dialog(Gtk::Widget& context, LegalUploadSubmit submit);

struct LegalDocumentCallbacks {
  std::function<Task<std::optional<std::string>>()> load_source;
  std::function<Task<bool>()> remove;
  std::function<Task<bool>()> next_version;
  // Saves the source, then signs and publishes it (one operation).
  std::function<Task<bool>(DateTime effective_at, std::string source)> publish;
};

class LegalDocumentDetailsContent : public Gtk::Box {
 public:
  LegalDocumentDetailsContent(LegalDocument document, LegalDocumentCallbacks callbacks,
                              DialogHandle<bool> dialog);
  ~LegalDocumentDetailsContent() override;

  bool busy() const noexcept { return busy_; }
  const std::optional<DateTime>& effective_at() const noexcept { return effective_at_; }
  void set_effective_at(std::optional<DateTime> at);
  TextController& source() { return *source_; }
  // Null when the document's state offers no such control.
  BroadcastMarkdownField* source_field() { return source_field_; }
  FormOutlinedButton* date_button() { return date_.get(); }
  FormPrimaryButton* publish_button() { return publish_.get(); }
  FormOutlinedButton* next_version_button() { return next_version_.get(); }
  FormTextActionButton& delete_button() { return delete_; }

  void pick_date();
  void publish();
  void next_version();
  void remove();

 private:
  void refresh();
  static Task<void> run_load(LegalDocumentDetailsContent* self);
  static Task<void> run_pick_date(LegalDocumentDetailsContent* self);
  static Task<void> run_remove(LegalDocumentDetailsContent* self);
  static Task<void> run_closing(LegalDocumentDetailsContent* self, std::function<Task<bool>()> action);

  LegalDocument document_;
  LegalDocumentCallbacks callbacks_;
  DialogHandle<bool> dialog_;
  bool busy_ = false;
  std::optional<DateTime> effective_at_;
  std::shared_ptr<TextController> source_ = std::make_shared<TextController>();
  BroadcastMarkdownField* source_field_ = nullptr;
  std::unique_ptr<FormOutlinedButton> date_;
  std::unique_ptr<FormPrimaryButton> publish_;
  std::unique_ptr<FormOutlinedButton> next_version_;
  std::vector<FormTextActionButton*> links_;
  FormTextActionButton delete_;
  UiScope scope_;  // last: dies first
};

Task<void> show_legal_document_details_dialog(Gtk::Widget& context, LegalDocument document,
                                              LegalDocumentCallbacks callbacks);

}  // namespace app
