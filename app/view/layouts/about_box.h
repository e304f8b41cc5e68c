// The about box: the product, what it does, this client's and the server's
// versions, and how to reach the operator. A form dialog of the kit on the
// window's modal layer; its cross, Escape or a click beside it close it.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include "app/controller/layout/about_controller.h"
#include "app/core/async/task.h"
#include "app/view/layouts/frame_context.h"

namespace app {

// The dialog's body: a progress ring while the server's version loads
// (asked anew each time the box opens), then the text.
class AboutBox : public Gtk::Box {
 public:
  explicit AboutBox(FrameContext& frame);
  ~AboutBox() override;

  AboutController& controller() noexcept { return controller_; }
  bool loading() const { return stack_.get_visible_child_name() == "loading"; }
  // The server version as shown ("" while loading).
  std::string server_version_text() const { return server_version_.get_text(); }

 private:
  void build_body();
  void refresh();

  AboutController controller_;
  Gtk::Stack stack_;
  Gtk::Box loading_box_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Spinner spinner_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label client_version_;
  Gtk::Label server_version_;
  sigc::connection updated_;
};

// Opens the about box and completes when it is closed. Without a modal
// layer in the frame it completes at once.
Task<void> show_about_program_modal(FrameContext& frame);

}  // namespace app
