// LoginScreen ("/auth/login"): the e-mail and password form inside the
// authentication layout, the remember-me row, the ways to password reset
// and registration, the OAuth provider buttons and the legal line. It
// renders LoginController's state and hands every action to it.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>

#include "app/controller/auth/login_controller.h"
#include "app/helpers/theme/theme_rebuild_mixin.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/auth/auth_layout.h"
#include "app/view/auth/auth_screen_support.h"

namespace app {

// The screen owns its widgets but neither the frame nor the controller, and both must outlive it.
// Members are destroyed in reverse order of declaration, so layout_ goes before the column it was
// built around, and column_ goes after the widgets packed into it.
class LoginScreen : public Gtk::Box, private ThemeRebuildMixin {
 public:
  explicit LoginScreen(FrameContext& frame);
  ~LoginScreen() override;

  // This and the accessors below return references into the screen, or to its controller, so they
  // must not be kept after the screen is destroyed.
  LoginController& controller() noexcept { return controller_; }
  AuthLayout& layout() noexcept { return *layout_; }
  QuenloTextField& email_field() noexcept { return *email_; }
  QuenloTextField& password_field() noexcept { return *password_; }
  Gtk::Button& eye_button() noexcept { return eye_; }
  Gtk::CheckButton& remember_box() noexcept { return remember_; }
  FormPrimaryButton& login_button() noexcept { return *login_; }
  Gtk::Button& register_link() noexcept { return register_; }
  Gtk::Button& forgot_link() noexcept { return forgot_; }
  Gtk::Button& yandex_button() noexcept { return yandex_; }
  Gtk::Button& vk_button() noexcept { return vk_; }
  // The providers' marks on their buttons.
  Gtk::Image& yandex_mark() noexcept { return yandex_mark_; }
  Gtk::Image& vk_mark() noexcept { return vk_mark_; }
  Gtk::Label& legal_line() noexcept { return legal_line_; }

 private:
  void rebuild_for_theme() override;
  void refresh(const std::vector<std::string>& ids);
  void refresh_form();
  void refresh_button();
  void submit();

  FrameContext& frame_;
  // Lives in the frame's registry, which is why the destructor disconnects from it instead of
  // deleting it.
  LoginController& controller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Label title_;
  Gtk::Label email_label_;
  Gtk::Label password_label_;
  Gtk::Button eye_;
  Gtk::Image eye_glyph_;
  std::unique_ptr<QuenloTextField> email_;
  std::unique_ptr<QuenloTextField> password_;
  // Declared after the two fields because it was given pointers to them.
  std::unique_ptr<QuenloForm> form_view_;
  Gtk::Box remember_row_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::CheckButton remember_;
  Gtk::Button remember_label_;
  Gtk::Button forgot_;
  std::unique_ptr<FormPrimaryButton> login_;
  Gtk::Box divider_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label or_label_;
  Gtk::Image yandex_mark_;
  Gtk::Image vk_mark_;
  Gtk::Button yandex_;
  Gtk::Button vk_;
  Gtk::Button register_;
  Gtk::Label legal_line_;
  std::unique_ptr<AuthLayout> layout_;
  // The subscription to the controller's updates. Its handler captures the screen, so it must not
  // outlast it.
  sigc::connection updated_;
  // True only while refresh_form writes the remember box, so that the toggled handler ignores that
  // change.
  bool applying_ = false;
};

}  // namespace app
