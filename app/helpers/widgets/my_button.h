// The kit's button in its three kinds. Without an action the button is
// disabled. Colours, radius, padding and elevation are the caller's; states
// (hover, press, disabled) follow the kind's rules.
#pragma once

#include <gtkmm/button.h>

#include <functional>
#include <optional>

#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/kit_geometry.h"
#include "app/helpers/widgets/my_container.h"

namespace app {

enum class MyButtonType { outlined, elevated, text };

struct MyButtonOptions {
  MyButtonType type = MyButtonType::elevated;
  std::function<void()> on_pressed;  // none: disabled
  bool block = false;                // stretched over the row's width
  std::optional<EdgeInsets> padding;
  double elevation = 4;
  double border_radius_all = kMyConstant.button_radius;
  std::optional<CssColor> background_color;  // default the primary colour
  std::optional<CssColor> border_color;
  double border_width = 1;
  std::optional<CssColor> shadow_color;
  std::optional<CssColor> splash_color;
  // A complete style sheet for the button's nodes; when given, the kind's
  // rules are skipped.
  std::optional<std::string> style;
};

class MyButton : public Gtk::Button {
 public:
  explicit MyButton(Gtk::Widget* child = nullptr, MyButtonOptions options = {});

  void set_options(MyButtonOptions options);
  const MyButtonOptions& options() const { return options_; }
  void set_on_pressed(std::function<void()> on_pressed);

  // Elevation of the elevated kind by state.
  static double elevation_for(double elevation, bool disabled, bool pressed, bool hovered);
  // The kind's style sheet (what apply() installs), for tests and callers
  // that extend it.
  static std::string style_sheet(const MyButtonOptions& options);

 private:
  void apply();
  void on_clicked() override;

  MyButtonOptions options_;
};

}  // namespace app
