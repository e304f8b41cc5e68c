// An on/off switch drawn as a rounded track with a round thumb. It keeps no
// state of its own: a click calls on_changed with the opposite of the value
// it shows, and the owner sets the new value.
#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/gesturemultipress.h>

#include <functional>

namespace app {

struct CustomSwitchOptions {
  bool value = false;
  std::function<void(bool)> on_changed;
  double width = 56;
  double height = 28;
  double thumb_size = 22;
  double padding = 4;
};

class CustomSwitch : public Gtk::DrawingArea {
 public:
  explicit CustomSwitch(CustomSwitchOptions options = {});

  void set_value(bool value);
  bool value() const { return options_.value; }
  // What a click does.
  void toggle();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  CustomSwitchOptions options_;
  Glib::RefPtr<Gtk::GestureMultiPress> press_;
};

}  // namespace app
