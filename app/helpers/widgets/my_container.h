// Boxes of the kit: MyContainer (a padded, optionally bordered box in the
// card colour) and MyCard (the same with a shadow). With a tap action the
// whole box is a click target with the hand cursor.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/gesturemultipress.h>

#include <functional>
#include <optional>
#include <string>

#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/kit_geometry.h"

namespace app {

// The process-wide corner radii of containers, cards and buttons.
struct MyConstantData {
  double container_radius = 4;
  double card_radius = 4;
  double button_radius = 4;
};
inline constexpr MyConstantData kMyConstant{};

enum class MyShadowPosition {
  topLeft,
  top,
  topRight,
  centerLeft,
  center,
  centerRight,
  bottomLeft,
  bottom,
  bottomRight,
};

struct MyShadow {
  int alpha = 25;
  double elevation = 0;
  double spread_radius = 0;
  double blur_radius = 0;
  Offset offset;
  MyShadowPosition position = MyShadowPosition::bottom;
  std::optional<CssColor> color;
  bool dark_shadow = false;

  // Spread, blur and offset follow the elevation and the position.
  static MyShadow make(double elevation, MyShadowPosition position = MyShadowPosition::bottom,
                       int alpha = 25);
  static Offset offset_for(MyShadowPosition position, double elevation);

  // "MyShadow(alpha: 25, elevation: 0.5, ...)", fields in declaration order.
  std::string to_string() const;
  // The CSS box-shadow value: the shadow colour at `alpha`, offset, blur, spread.
  std::string css() const;
};

enum class MyShape { rectangle, circle };

struct MyContainerOptions {
  double border_radius_all = kMyConstant.container_radius;
  double padding_all = 16;
  std::optional<EdgeInsets> padding;  // wins over padding_all
  std::optional<EdgeInsets> margin;
  std::optional<CssColor> color;         // default the card colour
  std::optional<CssColor> border_color;  // default the divider colour
  bool bordered = false;
  std::optional<std::string> border;  // a full CSS border value
  bool clip = false;
  MyShape shape = MyShape::rectangle;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<Gtk::Align> alignment;  // of the child inside the box
  std::function<void()> on_tap;
  std::optional<MyShadow> shadow;  // MyCard only
};

class MyContainer : public Gtk::EventBox {
 public:
  // `child` is packed into the box (managed or owned by the caller).
  explicit MyContainer(Gtk::Widget* child = nullptr, MyContainerOptions options = {})
      : MyContainer(child, std::move(options), "my-container") {}

  void set_child(Gtk::Widget& child);
  void set_options(MyContainerOptions options);
  const MyContainerOptions& options() const { return options_; }
  Gtk::Box& frame() { return frame_; }

  // What a click on the box does (for keyboard activation and tests).
  bool tap();

 protected:
  MyContainer(Gtk::Widget* child, MyContainerOptions options, const char* frame_class);

 private:
  void apply();

  MyContainerOptions options_;
  Gtk::Box frame_{Gtk::ORIENTATION_VERTICAL};
  Glib::RefPtr<Gtk::GestureMultiPress> press_;
};

// A card: a container without margin, shape, width or alignment, with one
// shadow in the theme's shadow colour.
class MyCard : public MyContainer {
 public:
  explicit MyCard(Gtk::Widget* child = nullptr, MyContainerOptions options = {});
};

}  // namespace app
