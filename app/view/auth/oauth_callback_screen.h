// OAuthCallbackScreen ("/auth/oauth/yandex", "/auth/oauth/vk"): the end of
// an OAuth sign-in inside the authentication layout. While the completion
// runs it shows progress; a failure shows its text and the way back to the
// sign-in; a pending registration shows the legal acceptance box and the
// continue button.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <memory>

#include "app/controller/auth/oauth_callback_controller.h"
#include "app/helpers/theme/theme_rebuild_mixin.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/view/auth/auth_layout.h"

namespace app {

class OAuthCallbackScreen : public Gtk::Box, private ThemeRebuildMixin {
 public:
  OAuthCallbackScreen(FrameContext& frame, std::string provider);
  ~OAuthCallbackScreen() override;

  OAuthCallbackController& controller() noexcept { return controller_; }
  bool shows_progress() const { return spinner_.get_visible(); }
  bool shows_error() const { return error_.get_visible(); }
  std::string error_text() const { return error_.get_text(); }
  FormPrimaryButton& back_button() noexcept { return *back_; }
  FormPrimaryButton& continue_button() noexcept { return *continue_; }
  Gtk::Widget* legal_box() noexcept { return legal_box_.get(); }

 private:
  void rebuild_for_theme() override;
  void refresh(const std::vector<std::string>& ids);
  void refresh_page();
  void refresh_form();
  void refresh_submit();

  FrameContext& frame_;
  std::string provider_;
  OAuthCallbackController& controller_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Label title_;
  Gtk::Spinner spinner_;
  Gtk::Label error_;
  std::unique_ptr<FormPrimaryButton> back_;
  Gtk::Box form_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<Gtk::Widget> legal_box_;
  std::vector<LegalDocument> legal_documents_;
  std::unique_ptr<FormPrimaryButton> continue_;
  std::unique_ptr<AuthLayout> layout_;
  sigc::connection updated_;
};

}  // namespace app
