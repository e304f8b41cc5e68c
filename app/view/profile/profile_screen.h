// The signed-in user's own profile as a modal dialog over any page: name,
// e-mail with its verification by code, avatar with upload and deletion,
// the roles held, the password dialog and the way to the account's
// deletion. All logic is in ProfileController, registered under a tag of
// the view's own ("profile_controller#...") while the dialog is open.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/spinner.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/profile/profile_controller.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/navigation/controller_registry.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/round_avatar.h"

namespace app {

class QuenloTextField;
class TextController;

// A field whose text can be shown and hidden by an eye at its end (260 wide).
QuenloTextField* password_field(const char* hint_key, std::shared_ptr<TextController> text);

// The session user's avatar in a circle, or a person glyph.
class ProfileAvatar : public RoundAvatar {
 public:
  explicit ProfileAvatar(int radius);
  // The session user's picture through `kept` (see RoundAvatar).
  ProfileAvatar(int radius, std::shared_ptr<KeptRoundPicture> kept);
  // Another account's picture (empty: the glyph).
  ProfileAvatar(int radius, const std::vector<std::uint8_t>& picture);
};

class ProfileView : public Gtk::Box {
 public:
  ProfileView(ControllerRegistry& registry, DialogHandle<bool> dialog);
  ~ProfileView() override;

  ProfileController& controller() { return *controller_; }
  // Enter: saves unless loading or saving.
  void submit();

  // The widgets of the last build (null while loading).
  QuenloTextField* name_field() { return name_field_; }
  FormPrimaryButton* save_button() { return save_; }
  FormOutlinedButton* password_button() { return password_; }
  FormButtonBase* verify_button() { return verify_; }
  FormOutlinedButton* delete_account_button() { return delete_account_; }
  FormOutlinedButton* avatar_upload_button() { return avatar_upload_; }
  FormOutlinedButton* avatar_delete_button() { return avatar_delete_; }
  bool shows_progress() const { return loading_shown_; }
  // A rebuild waits for the next idle turn (it replaces every field and button).
  bool rebuild_pending() const { return pending_rebuild_.connected(); }
  bool shows_verified_pill() const { return verified_pill_; }
  // The avatar of the last build (null while loading).
  RoundAvatar* avatar() { return avatar_; }

  void pick_avatar();
  void open_password_dialog();
  void open_verification();
  void open_account_deletion();

 private:
  // False once the controller is gone (its registry went with the window's
  // root while this view still waits for its deletion): the view then
  // neither builds nor acts.
  bool controller_alive() const { return updates_.connected(); }
  void rebuild();
  void schedule_rebuild();
  Gtk::Widget* avatar_block(int radius);
  Gtk::Widget* form_column();
  Gtk::Widget* email_block();
  Gtk::Widget* access_rights_block();
  Task<void> save();
  Task<void> upload_picked();
  Task<void> delete_avatar();
  Task<void> verify_email();
  Task<void> password_dialog();
  Task<void> deletion_dialog();

  ControllerRegistry& registry_;
  DialogHandle<bool> dialog_;
  // A profile closed a moment ago may still wait for its deletion: sharing
  // its tag, a new view would be handed that view's controller and lose it
  // when the old view goes.
  std::string tag_;
  ProfileController* controller_ = nullptr;
  Gtk::Box region_{Gtk::ORIENTATION_VERTICAL};
  bool wide_ = true;
  bool loading_shown_ = false;
  bool verified_pill_ = false;
  QuenloTextField* name_field_ = nullptr;
  FormPrimaryButton* save_ = nullptr;
  FormOutlinedButton* password_ = nullptr;
  FormButtonBase* verify_ = nullptr;
  FormOutlinedButton* delete_account_ = nullptr;
  FormOutlinedButton* avatar_upload_ = nullptr;
  FormOutlinedButton* avatar_delete_ = nullptr;
  RoundAvatar* avatar_ = nullptr;
  // The decoded picture, kept across rebuilds: a busy mark or a failed
  // password attempt rebuilds the view, and its avatar would show the
  // glyph until its picture was decoded again.
  std::shared_ptr<KeptRoundPicture> kept_avatar_ = std::make_shared<KeptRoundPicture>();
  sigc::connection updates_;
  sigc::connection session_changed_;
  sigc::connection pending_rebuild_;
  UiScope scope_;  // last: dies first
};

// Opens the profile over `context`; completes when it closes.
Task<void> show_profile_modal(Gtk::Widget& context, ControllerRegistry& registry);

}  // namespace app
