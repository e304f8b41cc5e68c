// The account self-deletion form: the warning, the request of a code, the
// challenge's details (owned workspaces, code, password, re-authentication)
// and the confirmation. Shown in a dialog over the profile, or on the page
// "/app/account-deletion" where the user lands after a re-authentication.
#pragma once

#include <gtkmm/box.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controller/profile/profile_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/self_deletion.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/view/layouts/layout.h"

namespace app {

class QuenloTextField;
struct FrameContext;

// Sends the user through an OAuth sign-in with the provider ("yandex" or
// "vk"); the deletion state has been marked before.
using DeletionReauth = std::function<Task<void>(std::string provider)>;

// The production re-authentication: a login controller of its own starts
// the OAuth sign-in.
Task<void> reauthenticate_for_deletion(std::string provider);

class AccountDeletionForm : public Gtk::Box {
 public:
  AccountDeletionForm(ProfileController& controller, std::function<void()> close, bool on_page,
                      DeletionReauth reauth = reauthenticate_for_deletion);
  ~AccountDeletionForm() override;

  const std::optional<SelfDeletionChallenge>& challenge() const noexcept { return challenge_; }
  bool holds_challenge() const noexcept { return holds_challenge_; }
  // True once a confirmation succeeded.
  bool deleted() const noexcept { return deleted_; }
  DeleteConfirmContent& content() { return *content_; }
  QuenloTextField* code_field() { return code_field_; }
  QuenloTextField* password_field() { return password_field_; }

  // Enter and the confirm button: the request without a challenge, the
  // confirmation with one.
  void submit();
  void start_reauth(std::string provider);

 private:
  void rebuild();
  void schedule_rebuild();
  Gtk::Widget* challenge_details();
  Task<void> send_code();
  Task<void> confirm(std::string code, std::string password);
  Task<void> run_reauth(std::string provider);

  ProfileController& controller_;
  std::function<void()> close_;
  bool on_page_;
  DeletionReauth reauth_;
  std::optional<SelfDeletionChallenge> challenge_;
  bool holds_challenge_ = false;
  std::uint64_t owner_token_ = 0;  // this form's claim on the pending request
  bool deleted_ = false;
  std::shared_ptr<TextController> code_ = std::make_shared<TextController>();
  std::shared_ptr<TextController> password_ = std::make_shared<TextController>();
  std::unique_ptr<DeleteConfirmContent> content_;
  QuenloTextField* code_field_ = nullptr;
  QuenloTextField* password_field_ = nullptr;
  sigc::connection updates_;
  sigc::connection pending_rebuild_;
  UiScope scope_;  // last: dies first
};

// The dialog over the profile with the profile's controller; answers true
// when the account was deleted.
Task<bool> show_account_deletion_dialog(Gtk::Widget& context, ProfileController& controller);

// The page of "/app/account-deletion": a controller of its own under the tag
// "account_deletion", taking the pending challenge over.
class AccountDeletionScreen : public Gtk::Box {
 public:
  explicit AccountDeletionScreen(FrameContext& frame);
  ~AccountDeletionScreen() override;

  AccountDeletionForm& form() { return *form_; }
  ProfileController& controller() { return controller_; }

 private:
  ProfileController& controller_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 16};
  std::unique_ptr<AccountDeletionForm> form_;
  std::unique_ptr<Layout> layout_;
};

}  // namespace app
