// The member list's account dialogs: creating a user (name, e-mail, roles),
// editing one (the same fields, the account's dates, its avatar, its legal
// consents and a new password), and the administrator's password dialog.
// Every change goes through the MemberListController; a dialog opened
// while the controller goes away does nothing more.
#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/controller/apps/admin/edited_user_avatar.h"
#include "app/controller/apps/admin/member_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/acl_roles_selector_box.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/form_submit_scope.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/round_icon_chip.h"
#include "app/helpers/widgets/tracked.h"
#include "app/helpers/widgets/width_switch.h"

namespace app {

// The create dialog (no user) or the edit dialog of `user`.
class UserFormContent : public FormSubmitScope {
 public:
  UserFormContent(MemberListController& controller, DialogHandle<bool> dialog, std::optional<User> user,
                  Glib::RefPtr<Gtk::Adjustment> roles_scroll);
  ~UserFormContent() override;

  QuenloTextField& name_field() { return *name_; }
  QuenloTextField& email_field() { return *email_; }
  AclRolesSelectorBox& roles() { return *roles_; }
  FormPrimaryButton& save_button() { return *save_; }
  FormOutlinedButton& cancel_button() { return *cancel_; }
  // Edit dialog only (null in the create dialog).
  FormTextActionButton* consents_button() { return consents_; }
  FormTextActionButton* password_button() { return password_; }
  RoundIconChip* avatar_upload_button() { return avatar_upload_; }
  RoundIconChip* avatar_delete_button() { return avatar_delete_; }
  const std::set<int>& ticked() const noexcept { return ticked_; }
  // The avatar column beside the form (else above it).
  bool side_by_side() const;
  Gtk::Box& avatar_column_box() noexcept { return avatar_box_; }
  // Save and cancel in one row (else stacked).
  bool buttons_in_a_row() const { return !buttons_layout_ || buttons_layout_->wide(); }

  static constexpr int kWideFrom = 560;
  static constexpr int kButtonsInARowFrom = 360;

  void submit_form();
  void open_password_dialog();
  void open_consents();
  void pick_avatar();
  void delete_avatar();

 private:
  bool busy() const;
  void follow_controller();
  Gtk::Widget* avatar_column();
  void arrange(bool wide);
  void rebuild_avatar();
  Task<void> save();
  Task<void> load_avatar(std::string user_id, std::string avatar_id, Generation::Ticket version);
  Task<void> upload_picked();
  Task<void> remove_avatar();

  Tracked<MemberListController> controller_;
  DialogHandle<bool> dialog_;
  std::optional<User> user_;
  std::set<int> ticked_;
  EditedUserAvatar avatar_;
  bool saving_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box columns_{Gtk::ORIENTATION_HORIZONTAL, 24};
  Gtk::Box avatar_box_{Gtk::ORIENTATION_VERTICAL, 12};  // in columns_
  std::unique_ptr<WidthSwitch> layout_;
  Gtk::Box* buttons_ = nullptr;
  std::unique_ptr<WidthSwitch> buttons_layout_;
  QuenloTextField* name_ = nullptr;
  QuenloTextField* email_ = nullptr;
  AclRolesSelectorBox* roles_ = nullptr;
  FormPrimaryButton* save_ = nullptr;
  FormOutlinedButton* cancel_ = nullptr;
  FormTextActionButton* consents_ = nullptr;
  FormTextActionButton* password_ = nullptr;
  RoundIconChip* avatar_upload_ = nullptr;
  RoundIconChip* avatar_delete_ = nullptr;
  std::unique_ptr<FormModalTemplate> frame_;
  sigc::connection updates_;
  UiScope scope_;  // last: dies first
};

// Completes when the dialog closes.
Task<void> show_user_create_dialog(Gtk::Widget& context, MemberListController& controller,
                                   Glib::RefPtr<Gtk::Adjustment> roles_scroll = {});
Task<void> show_user_edit_dialog(Gtk::Widget& context, MemberListController& controller, User user,
                                 Glib::RefPtr<Gtk::Adjustment> roles_scroll = {});
Task<void> show_admin_password_dialog(Gtk::Widget& context, MemberListController& controller,
                                      std::string user_id);

}  // namespace app
