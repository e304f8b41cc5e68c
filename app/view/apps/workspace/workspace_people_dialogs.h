// The members and invitations of one workspace: the two server-searched
// lists, adding a member, a member's card (roles, removal), creating an
// invitation and an invitation's card (token, state, deactivation). Every
// change goes through the caller's actions, which report their own notices.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/workspace.h"
#include "app/helpers/widgets/acl_roles_selector_box.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/utils/acl/acl_role_bits.h"
#include "app/view/apps/workspace/workspace_card_parts.h"

namespace app {

struct WorkspaceMemberActions {
  std::function<Task<bool>(std::string email, std::int64_t acl)> add;
  std::function<Task<std::vector<WorkspaceMember>>(std::optional<std::string> search)> load;
  std::function<Task<bool>(std::string user_id)> remove;
  std::function<Task<bool>(std::string user_id, std::int64_t acl)> update_acl;
  std::vector<AclRole> roles;
};

struct WorkspaceInviteActions {
  std::function<Task<bool>(std::int64_t acl, std::optional<int> max_uses,
                           std::optional<std::string> expires_at)>
      create;
  std::function<Task<bool>(std::string invite_id)> deactivate;
  std::function<Task<std::vector<WorkspaceInvite>>(std::optional<std::string> search)> load;
  std::vector<AclRole> roles;
};

// The workspace role names: the localized texts, else the server's.
std::string ws_role_bit_name(int bit);
PermText ws_role_texts(const AclRole& role);

// The body of both list dialogs: the searched list above "add" and
// "cancel"; "add" and Enter open the caller's add dialog and reload after
// a change.
class WorkspacePeopleList : public Gtk::Box {
 public:
  WorkspacePeopleList(ServerSearchList::Load load, std::function<Task<bool>(Gtk::Widget& over)> add,
                      DialogHandle<bool> dialog);
  void add();
  ServerSearchList& list() { return *list_; }
  FormPrimaryButton& add_button() { return *add_; }

 private:
  static Task<void> run_add(WorkspacePeopleList* self);

  std::function<Task<bool>(Gtk::Widget&)> add_action_;
  ServerSearchList* list_ = nullptr;
  FormPrimaryButton* add_ = nullptr;
  UiScope scope_;  // last: dies first
};

// The add-member dialog's body: e-mail, roles, save.
class MemberAddForm : public Gtk::Box {
 public:
  MemberAddForm(WorkspaceMemberActions actions, DialogHandle<bool> dialog);
  void save();
  QuenloTextField& email_field() { return *email_; }
  AclRolesSelectorBox& roles() { return *roles_; }
  FormPrimaryButton& save_button();

 private:
  static Task<void> run(MemberAddForm* self, std::string email, std::int64_t acl);

  WorkspaceMemberActions actions_;
  DialogHandle<bool> dialog_;
  std::set<int> bits_;
  bool saving_ = false;
  QuenloTextField* email_ = nullptr;
  AclRolesSelectorBox* roles_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  UiScope scope_;  // last: dies first
};

// The invitation create dialog's body: roles, maximum uses, expiry.
class InviteCreateForm : public Gtk::Box {
 public:
  InviteCreateForm(WorkspaceInviteActions actions, DialogHandle<bool> dialog);
  void save();
  QuenloTextField& max_uses_field() { return *max_uses_; }
  QuenloTextField& expiry_field() { return *expiry_; }
  AclRolesSelectorBox& roles() { return *roles_; }
  FormPrimaryButton& save_button();
  void set_expiry(std::optional<std::tuple<int, int, int>> day);

 private:
  static Task<void> run(InviteCreateForm* self, std::int64_t acl, std::optional<int> max_uses,
                        std::optional<std::string> expires_at);
  static Task<void> pick_date(InviteCreateForm* self);

  WorkspaceInviteActions actions_;
  DialogHandle<bool> dialog_;
  std::set<int> bits_;
  std::optional<std::tuple<int, int, int>> expiry_day_;
  bool saving_ = false;
  QuenloTextField* max_uses_ = nullptr;
  QuenloTextField* expiry_ = nullptr;
  Gtk::Button* clear_expiry_ = nullptr;
  AclRolesSelectorBox* roles_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  UiScope scope_;  // last: dies first
};

// Completes when the list dialog closes.
Task<void> show_workspace_members_dialog(Gtk::Widget& context, WorkspaceMemberActions actions);
Task<void> show_workspace_invitations_dialog(Gtk::Widget& context, WorkspaceInviteActions actions);

}  // namespace app
