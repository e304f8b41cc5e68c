// The widgets through which a user accepts legal documents:
// - LegalAcceptanceLine: the sentence naming the documents, each phrase
//   with a public page a link to it;
// - LegalAcceptanceCheckbox: a check box with the line beside it, for the
//   registration and OAuth registration forms (shown there only when the
//   cached current set is ready for registration, with all its documents);
// - show_legal_accept_dialog: the acceptance dialog of the legal gate and of
//   sign-in, answering the acceptance to send or nothing.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/legal_acceptance.h"
#include "app/domain/entities/legal_current_set.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_submit_scope.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

class FormModalTemplate;

// Opens a link of the legal texts (a public page path or a mailto: address)
// through the URL service.
void open_legal_link(UiScope& scope, std::string target);

class LegalAcceptanceLine : public Gtk::Label {
 public:
  explicit LegalAcceptanceLine(std::vector<LegalDocument> documents = {});
  void set_documents(std::vector<LegalDocument> documents);
  // Runs what a tap on the link to `page` runs.
  bool activate_page(const std::string& page);

 private:
  UiScope scope_;
};

class LegalAcceptanceCheckbox : public Gtk::Box {
 public:
  LegalAcceptanceCheckbox(std::vector<LegalDocument> documents, bool value,
                          std::function<void(bool)> on_changed);
  void set_value(bool value);
  Gtk::CheckButton& check() { return check_; }
  LegalAcceptanceLine& line() { return line_; }

 private:
  Gtk::CheckButton check_;
  LegalAcceptanceLine line_;
  std::function<void(bool)> on_changed_;
  bool updating_ = false;
};

// The dialog's content: the line, the upcoming date, the check box and the
// submit button inside the standard frame.
class LegalAcceptDialogContent : public FormSubmitScope {
 public:
  LegalAcceptDialogContent(LegalCurrentSet set, DialogHandle<LegalAcceptance> dialog);
  ~LegalAcceptDialogContent() override;

  void submit();
  Gtk::CheckButton& check() { return check_; }
  FormPrimaryButton& submit_button() { return submit_button_; }
  // The upcoming date line; null when no document comes into force later.
  MyText* upcoming() { return upcoming_.get(); }
  FormModalTemplate& frame() { return *frame_; }

 private:
  void set_accepted(bool accepted);

  LegalCurrentSet set_;
  DialogHandle<LegalAcceptance> dialog_;
  bool accepted_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 12};
  LegalAcceptanceLine line_;
  std::unique_ptr<MyText> upcoming_;
  Gtk::CheckButton check_;
  FormPrimaryButton submit_button_;
  std::unique_ptr<FormModalTemplate> frame_;
};

// Over `context` (any widget of the window, or the modal layer itself).
// Escape and a click outside close it only when not `mandatory`; its close
// control always closes it with no result.
Task<std::optional<LegalAcceptance>> show_legal_accept_dialog(Gtk::Widget& context, LegalCurrentSet set,
                                                              bool mandatory);

}  // namespace app
