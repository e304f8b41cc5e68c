// HomeScreen ("/"): hands over to the landing navigation after its first
// frame and, when the user stays here, welcomes them.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include <memory>

#include "app/controller/layout/home_controller.h"
#include "app/helpers/theme/theme_rebuild_mixin.h"
#include "app/view/layouts/layout.h"

namespace app {

class HomeScreen : public Gtk::Box, private ThemeRebuildMixin {
 public:
  explicit HomeScreen(FrameContext& frame);
  ~HomeScreen() override;

  HomeController& controller() noexcept { return controller_; }
  Layout& layout() noexcept { return layout_; }
  bool shows_welcome() const { return welcome_.get_visible(); }
  std::string welcome_text() const { return welcome_.get_text(); }

 private:
  void rebuild_for_theme() override;
  void refresh();

  FrameContext& frame_;
  HomeController& controller_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Spinner spinner_;
  Gtk::Label welcome_;
  Layout layout_;
  sigc::connection updated_;
  bool start_posted_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
