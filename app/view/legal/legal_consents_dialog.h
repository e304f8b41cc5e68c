// The legal consents dialog: the accepted documents (each downloadable),
// and the cookie consent's history, with the toggle for the own account.
// Opened from the account menu for the own consents and by administrators
// for another user's (read-only for the cookie consent).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/spinner.h>

#include <memory>
#include <optional>
#include <string>

#include "app/controller/legal/legal_consents_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class FormModalTemplate;

// Where the dialog's work runs, so that a load, download or cookie change
// started before the dialog closed still finishes.
struct LegalWorkScope {
  UiScope scope;
};

class LegalConsentsDialogContent : public Gtk::Box {
 public:
  LegalConsentsDialogContent(std::shared_ptr<LegalConsentsController> controller, DialogHandle<bool> dialog);
  ~LegalConsentsDialogContent() override;

  LegalConsentsController& controller() { return *controller_; }
  // The rebuilt region (cards, or the progress indicator).
  Gtk::Box& region() { return region_; }
  // The download buttons of the consent cards, in order.
  const std::vector<FormOutlinedButton*>& download_buttons() const { return downloads_; }
  // The cookie toggle; null for another user's consents.
  FormOutlinedButton* cookie_toggle() { return cookie_toggle_; }

 private:
  void rebuild();
  void schedule_rebuild();
  Gtk::Widget* consent_card(const UserLegalConsent& consent);
  Gtk::Widget* cookie_card();
  void spawn(Task<void> work);

  std::shared_ptr<LegalConsentsController> controller_;
  DialogHandle<bool> dialog_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Box region_{Gtk::ORIENTATION_VERTICAL, 10};
  FormPrimaryButton close_;
  std::unique_ptr<FormModalTemplate> frame_;
  std::vector<FormOutlinedButton*> downloads_;
  FormOutlinedButton* cookie_toggle_ = nullptr;
  sigc::connection updates_;
  sigc::connection pending_rebuild_;
  UiScope scope_;  // last: dies first
};

// Completes when the dialog closes. Without `user_id` the own consents.
Task<void> show_legal_consents_dialog(Gtk::Widget& context,
                                      std::optional<std::string> user_id = std::nullopt);
// With a controller of the caller's (tests).
Task<void> show_legal_consents_dialog_with(Gtk::Widget& context,
                                           std::shared_ptr<LegalConsentsController> controller);

}  // namespace app
