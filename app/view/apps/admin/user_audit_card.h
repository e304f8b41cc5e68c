// The user audit card: what the service reports about one account: the
// row's summary, the way to the user's legal consents, who deleted it (the
// origin banner), the proof of a self-deletion code, the consents, the
// billing transactions and subscriptions, and the deletion journal.
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/user_audit.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class FormModalTemplate;

struct UserAuditCardData {
  std::string user_id;
  std::string kind;
  std::string when;
  std::string actor;
  std::string reason;
  std::vector<UserConsentAuditItem> consents;
  std::optional<UserBillingAudit> billing;
  std::vector<DeletionJournalEntry> journal;
};

// The banner's text key ("admin_audit_origin_self" or
// "admin_audit_origin_admin"), none without a banner.
std::optional<std::string> audit_origin_key(const std::vector<DeletionJournalEntry>& journal);

class UserAuditCard : public Gtk::Box {
 public:
  UserAuditCard(UserAuditCardData data, DialogHandle<bool> dialog);
  ~UserAuditCard() override;

  FormTextActionButton& consents_button() { return *consents_; }
  FormPrimaryButton& close_button() { return *close_; }

 private:
  Gtk::Widget* section(const char* title_key, std::vector<Gtk::Widget*> cards);

  UserAuditCardData data_;
  DialogHandle<bool> dialog_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  FormTextActionButton* consents_ = nullptr;
  FormPrimaryButton* close_ = nullptr;
  std::unique_ptr<FormModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

// Completes when the card closes.
Task<void> show_user_audit_card_dialog(Gtk::Widget& context, UserAuditCardData data);

}  // namespace app
