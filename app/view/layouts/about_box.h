// The about box: the product, what it does, this client's and the server's
// versions, and how to reach the operator. It opens on the window's modal
// layer; the cross, Escape or a click beside it close it.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <functional>

#include "app/controller/layout/about_controller.h"
#include "app/core/async/task.h"
#include "app/view/layouts/frame_context.h"

namespace app {

class AboutBox : public Gtk::Box {
 public:
  AboutBox(FrameContext& frame, std::function<void()> close, int max_height);
  ~AboutBox() override;

  AboutController& controller() noexcept { return controller_; }
  bool loading() const { return stack_.get_visible_child_name() == "loading"; }
  // The server version as shown ("" while loading).
  std::string server_version_text() const { return server_version_.get_text(); }
  Gtk::Button& close_button() noexcept { return close_; }

 private:
  void build_body();
  void refresh();

  FrameContext& frame_;
  AboutController controller_;
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button close_;
  Gtk::Stack stack_;
  Gtk::Box loading_box_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Spinner spinner_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label client_version_;
  Gtk::Label server_version_;
  sigc::connection updated_;
};

// Opens the about box and completes when it is closed. Without a modal
// layer in the frame it completes at once.
Task<void> show_about_program_modal(FrameContext& frame);

}  // namespace app
