// The sign-in screens with one form each: registration
// ("/auth/register_account"), e-mail verification ("/auth/verify_email")
// and password reset ("/auth/forgot_password"), all inside the
// authentication layout. Each renders its controller's state; Enter in a
// field submits, a focused button takes Enter itself.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <memory>

#include "app/controller/auth/forgot_password_controller.h"
#include "app/controller/auth/sign_up_controller.h"
#include "app/controller/auth/verify_email_controller.h"
#include "app/helpers/theme/theme_rebuild_mixin.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/auth/auth_layout.h"

namespace app {

// A one-field screen with a send button and a link back to log in. The accessors return references
// into members that are created in the constructor.
class ForgotPasswordScreen : public Gtk::Box, private ThemeRebuildMixin {
 public:
  explicit ForgotPasswordScreen(FrameContext& frame);
  ~ForgotPasswordScreen() override;

  ForgotPasswordController& controller() noexcept { return controller_; }
  QuenloTextField& email_field() noexcept { return *email_; }
  FormPrimaryButton& send_button() noexcept { return *send_; }
  Gtk::Button& back_link() noexcept { return back_; }

 private:
  void rebuild_for_theme() override;
  void refresh_submit();

  // Held by the frame's registry, not by the screen; it must stay alive as long as the screen
  // does.
  ForgotPasswordController& controller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Label title_;
  Gtk::Label subtitle_;
  Gtk::Label email_label_;
  std::unique_ptr<QuenloTextField> email_;
  std::unique_ptr<QuenloForm> form_view_;
  std::unique_ptr<FormPrimaryButton> send_;
  Gtk::Button back_;
  // Declared after column_, which it shows but doesn't own, so the layout is destroyed first.
  std::unique_ptr<AuthLayout> layout_;
  sigc::connection updated_;
};

class VerifyEmailScreen : public Gtk::Box, private ThemeRebuildMixin {
 public:
  explicit VerifyEmailScreen(FrameContext& frame);
  ~VerifyEmailScreen() override;

  VerifyEmailController& controller() noexcept { return controller_; }
  QuenloTextField& code_field() noexcept { return *code_; }
  // Returns the label's text, so it is "-" when the controller has no e-mail address.
  std::string shown_address() const { return address_.get_text(); }
  FormPrimaryButton& verify_button() noexcept { return *verify_; }
  FormTextActionButton& resend_button() noexcept { return *resend_; }

 private:
  void rebuild_for_theme() override;
  // Rebinds the buttons whose region is named in the ids; rebuild_for_theme passes an empty list.
  void refresh(const std::vector<std::string>& ids);

  VerifyEmailController& controller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Label title_;
  Gtk::Label subtitle_;
  Gtk::Label sent_to_;
  Gtk::Label address_;
  Gtk::Label code_label_;
  std::unique_ptr<QuenloTextField> code_;
  std::unique_ptr<QuenloForm> form_view_;
  std::unique_ptr<FormTextActionButton> resend_;
  std::unique_ptr<FormPrimaryButton> verify_;
  std::unique_ptr<AuthLayout> layout_;
  sigc::connection updated_;
};

class SignUpScreen : public Gtk::Box, private ThemeRebuildMixin {
 public:
  explicit SignUpScreen(FrameContext& frame);
  ~SignUpScreen() override;

  SignUpController& controller() noexcept { return controller_; }
  // Takes the form field name, such as "confirm_password", and throws std::out_of_range for an
  // unknown one.
  QuenloTextField& field(const std::string& name);
  FormPrimaryButton& register_button() noexcept { return *submit_; }
  // Reads the label's own visible flag, which refresh_form sets; it doesn't tell whether the
  // window is on screen.
  bool shows_closed_notice() const { return closed_.get_visible(); }
  // Null while no box is wanted or the slot gives none. Don't keep the pointer: refresh_form
  // replaces the box when the documents change.
  Gtk::Widget* legal_box() noexcept { return legal_box_.get(); }

 private:
  void rebuild_for_theme() override;
  void refresh(const std::vector<std::string>& ids);
  void refresh_form();
  void refresh_submit();

  // Kept because refresh_form asks the frame's slot for a new legal box long after construction,
  // so the frame must outlive the screen.
  FrameContext& frame_;
  SignUpController& controller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Label title_;
  Gtk::Label closed_;
  Gtk::Box fields_{Gtk::ORIENTATION_VERTICAL, 8};
  // Owns the label rows, which fields_ shows by reference.
  std::vector<std::unique_ptr<Gtk::Widget>> parts_;
  // Keyed by form field name, while labels_ below is keyed by translation key. The two match by
  // index, so entries must be added to both in the same order.
  std::vector<std::pair<std::string, std::unique_ptr<QuenloTextField>>> inputs_;
  std::vector<std::pair<std::string, Gtk::Label*>> labels_;
  std::vector<Gtk::Button*> hints_;
  Gtk::Button eye_;
  Gtk::Button confirm_eye_;
  std::unique_ptr<QuenloForm> form_view_;
  Gtk::Box legal_holder_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<Gtk::Widget> legal_box_;
  // The documents legal_box_ was built for. Comparing them with the current ones lets a refresh
  // keep the box and its tick.
  std::vector<LegalDocument> legal_documents_;
  std::unique_ptr<FormPrimaryButton> submit_;
  Gtk::Button login_link_;
  std::unique_ptr<AuthLayout> layout_;
  sigc::connection updated_;
};

}  // namespace app
