// The issue compose dialogs: a label, a text field that fills the dialog and,
// when files may be attached, an attach button beside (or, on a portrait
// phone, above) the OK button. Enter submits, Shift+Enter breaks the line.
// Used for the bulk comment and resolution of the administrators' list and
// for the resolution and withdrawal in the issue card.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/apps/support/issues/issue_compose.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/ui_text.h"

namespace app {

class ModalKeyboardScroll;
class MyText;
class ReportModalTemplate;
class ShiftEnterTextField;
class TextController;

struct IssueComposeOptions {
  UiText label;
  UiText title;
  bool enable_attach = true;
  bool require_content = false;
  // Edits the attached files, answering the new list or none; default the
  // issue files dialog.
  std::function<Task<std::optional<std::vector<IssueAttachment>>>(Gtk::Widget& context,
                                                                  std::vector<IssueAttachment> files)>
      edit_files;
};

class IssueComposeDialogContent : public Gtk::Box {
 public:
  IssueComposeDialogContent(IssueComposeOptions options, std::shared_ptr<TextController> text, bool stacked,
                            DialogHandle<IssueComposeResult> dialog);
  ~IssueComposeDialogContent() override;

  ShiftEnterTextField& field() { return *field_; }
  FormPrimaryButton& ok_button() { return ok_; }
  // None without attaching.
  FormOutlinedButton* attach_button() { return attach_.get(); }
  Gtk::Box& actions() { return actions_; }
  const std::vector<IssueAttachment>& attachments() const { return attachments_; }
  bool can_submit() const;
  void submit();

 private:
  Task<void> attach();
  void refresh();

  IssueComposeOptions options_;
  std::shared_ptr<TextController> text_;
  DialogHandle<IssueComposeResult> dialog_;
  std::vector<IssueAttachment> attachments_;
  bool attaching_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  std::unique_ptr<ShiftEnterTextField> field_;
  Gtk::Box actions_;
  std::unique_ptr<FormOutlinedButton> attach_;
  MyText* attach_text_ = nullptr;
  FormPrimaryButton ok_;
  sigc::connection focus_on_show_;
  std::unique_ptr<ModalKeyboardScroll> keyboard_;
  std::unique_ptr<ReportModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

// The general form; none when dismissed.
Task<std::optional<IssueComposeResult>> show_issue_compose_dialog(Gtk::Widget& context,
                                                                  IssueComposeOptions options);
// The administrators' comment on the selected issues: text or files required.
Task<std::optional<IssueComposeResult>> show_issue_bulk_comment_dialog(Gtk::Widget& context);
// The resolution note of one issue, or of the selected ones with `bulk`.
Task<std::optional<IssueComposeResult>> show_issue_resolve_note_dialog(Gtk::Widget& context,
                                                                       bool bulk = false);
// A text alone (no files), such as the withdrawal reason.
Task<std::optional<std::string>> show_issue_note_dialog(Gtk::Widget& context, UiText label, UiText title);

}  // namespace app
