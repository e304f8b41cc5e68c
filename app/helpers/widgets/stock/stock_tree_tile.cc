/*
 * Builds the rows of a stock tree and a small icon button. A tile is put together once, in its
 * constructor, from the node and the options it is given, and does not follow later changes: a new
 * state means a new tile. It does not change the tree itself but reports presses through
 * callbacks, which may be empty. StockToolbarButton, in contrast, is changed in place by its
 * setters.
 */
#include "app/helpers/widgets/stock/stock_tree_tile.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <cmath>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

// The same blue is written as rgba(30, 136, 229, ...) for the row tints below: 0x1E, 0x88 and 0xE5
// are 30, 136 and 229. Change them together.
constexpr const char* kBlue = "#1E88E5";

// The row's background: blue at 20 % when selected, at 13 % for a checked
// row of the multi picker.
Gtk::Box* tile_row(Gtk::EventBox& tile, int left, int vertical, const char* background) {
  // An event box without a visible window of its own does not paint the background set next.
  tile.set_visible_window(true);
  set_widget_css(tile, std::string("border-bottom: 1px solid alpha(currentColor, 0.05); background-color: ") +
                           background + ";");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->set_margin_start(left);
  row->set_margin_end(8);
  row->set_margin_top(vertical);
  row->set_margin_bottom(vertical);
  tile.add(*row);
  return row;
}

Gtk::Image* stock_icon(const std::string& name, const std::string& css) {
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(name, Gtk::ICON_SIZE_MENU);
  icon->set_pixel_size(18);
  set_widget_css(*icon, css);
  return icon;
}

}  // namespace

StockTreeTile::StockTreeTile(const StockTreeNode& node, StockTreeTileOptions options)
    : options_(std::move(options)), stock_id_(node.stock.id) {
  const Stock& stock = node.stock;
  // Decides on the bold name and the blue icon. A tick counts here only with checked_emphasis;
  // otherwise the check box alone shows it.
  const bool strong = options_.selected || (options_.checked_emphasis && options_.checked);
  const char* background = options_.selected                               ? "rgba(30, 136, 229, 0.2)"
                           : options_.checked_emphasis && options_.checked ? "rgba(30, 136, 229, 0.133)"
                                                                           : "transparent";
  // Level 0 starts at 8 pixels, level 2 at 56.
  auto* row = tile_row(*this, node.level() * 24 + 8, options_.vertical_padding, background);

  if (options_.show_expander) {
    // The 28 pixel cell is packed even if it stays empty, so a leaf's icon lines up with those of
    // its siblings. Loading is tested first: while the spinner turns there is no button to toggle
    // again.
    auto* cell = Gtk::make_managed<Gtk::Box>();
    cell->set_size_request(28, 28);
    if (node.loading) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_size_request(14, 14);
      spinner->start();
      cell->set_center_widget(*spinner);
    } else if (node.has_children()) {
      expander_ = Gtk::make_managed<Gtk::Button>();
      expander_->set_image_from_icon_name(node.expanded ? "pan-down-symbolic" : "pan-end-symbolic");
      if (auto* chevron = dynamic_cast<Gtk::Image*>(expander_->get_image())) chevron->set_pixel_size(16);
      set_widget_css(*expander_, "color: alpha(currentColor, 0.63);");
      expander_->set_relief(Gtk::RELIEF_NONE);
      expander_->set_can_focus(false);
      expander_->set_tooltip_text(tr(TrKey(node.expanded ? "ws_stock_collapse" : "ws_stock_expand")));
      expander_->signal_clicked().connect([this] {
        if (options_.on_toggle) options_.on_toggle();
      });
      cell->set_center_widget(*expander_);
    }
    row->pack_start(*cell, Gtk::PACK_SHRINK);
    // An empty box with padding 2 on both sides makes a gap of 4 pixels.
    row->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_SHRINK, 2);
  }
  if (options_.show_check) {
    check_ = Gtk::make_managed<Gtk::CheckButton>();
    check_->set_active(options_.checked);
    // Without focus the space key cannot flip the box past on_check.
    check_->set_can_focus(false);
    check_->set_size_request(28, 28);
    // The box's mark is a node of its own inside the button: a light-blue
    // mark in a clear box with a blue border.
    set_widget_style_sheet(*check_, std::string("check { color: #03A9F4; background-color: transparent; "
                                                "background-image: none; border: 1.5px solid ") +
                                        kBlue + "; }");
    // The box shows the state it is given; a press is the tick action.
    check_->signal_button_press_event().connect(
        [this](GdkEventButton* event) {
          // Returning true ends the event here, so the box does not toggle itself and the press
          // does not reach the row as a tap.
          if (event->button == GDK_BUTTON_PRIMARY && options_.on_check) options_.on_check();
          return true;
        },
        false);
    row->pack_start(*check_, Gtk::PACK_SHRINK);
    row->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_SHRINK, 2);
  }

  // The organisation icon and the INN belong to a level-0 stock (an empty
  // path) only.
  const bool level_zero = node.level() == 0;
  // Level 0 wins over is_provider: a provider at the top gets the organisation icon, and just the
  // chip, if shown, tells it apart.
  const std::string icon_name = level_zero          ? "system-users-symbolic"
                                : stock.is_provider ? "mail-send-receive-symbolic"
                                                    : "folder-symbolic";
  std::string icon_css = "color: alpha(currentColor, 0.55);";
  // Blocked is tested before strong, so a selected blocked stock keeps its red icon when
  // show_blocked is set.
  if (options_.show_blocked && stock.is_blocked) {
    icon_css = "color: rgba(244, 67, 54, 0.55);";
  } else if (strong) {
    icon_css = std::string("color: ") + kBlue + ";";
  }
  row->pack_start(*stock_icon(icon_name, icon_css), Gtk::PACK_SHRINK);

  std::string name = stock.name;
  MyTextOptions name_style{.font_weight = strong ? 700 : 500, .ellipsis = true};
  if (options_.show_blocked && stock.is_blocked) {
    name += tr("ws_stock_blocked_suffix");
    name_style.color = CssColor(options_.blocked_color);
  }
  auto* label = Gtk::make_managed<MyText>(UiText::plain(name), name_style);
  label->set_margin_start(8);
  label->set_xalign(0);
  // The name takes the spare width and is cut with an ellipsis, which keeps the INN and the chip
  // at the right edge.
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  if (level_zero && !stock.inn.empty()) {
    auto* inn = Gtk::make_managed<MyText>(
        UiText::plain(stock.inn),
        MyTextOptions{.type = MyTextType::bodySmall, .color = css_alpha(kit_color::on_surface, 100)});
    inn->set_margin_start(8);
    row->pack_start(*inn, Gtk::PACK_SHRINK);
  }
  if (options_.show_provider_chip && stock.is_provider) {
    auto* chip = Gtk::make_managed<MyText>(
        UiText::key("ws_stock_provider"),
        MyTextOptions{.font_weight = 600, .color = CssColor("#FB8C00"), .font_size = 10});
    set_widget_css(*chip,
                   "background-color: rgba(251, 140, 0, 0.12); border: 1px solid rgba(251, 140, 0, 0.6);"
                   " border-radius: 4px; padding: 1px 6px;");
    chip->set_margin_start(8);
    row->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  show_all();
}

void StockTreeTile::tap() {
  if (options_.on_tap) options_.on_tap();
}

// Gdk reports a double click as two plain presses and then a GDK_2BUTTON_PRESS. Checking the type
// leaves that third event out, so a double click makes two taps, not three. Other buttons go on to
// the parent.
bool StockTreeTile::on_button_press_event(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return false;
  tap();
  return true;
}

RootTreeTile::RootTreeTile(bool selected, std::function<void()> on_tap) : on_tap_(std::move(on_tap)) {
  auto* row = tile_row(*this, 8, 6, selected ? "rgba(30, 136, 229, 0.2)" : "transparent");
  auto* slot = Gtk::make_managed<Gtk::Box>();
  // As wide as a stock row's expander cell, with the same gap after it: 8 + 28 + 4 puts the icon
  // where a level-0 stock has its own.
  slot->set_size_request(28, -1);
  row->pack_start(*slot, Gtk::PACK_SHRINK);
  row->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_SHRINK, 2);
  row->pack_start(*stock_icon("folder-symbolic", selected ? std::string("color: ") + kBlue + ";"
                                                          : "color: alpha(currentColor, 0.55);"),
                  Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<MyText>(
      UiText::key("ws_nav_warehouses"), MyTextOptions{.font_weight = selected ? 700 : 500, .ellipsis = true});
  label->set_margin_start(8);
  label->set_xalign(0);
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

bool RootTreeTile::on_button_press_event(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return false;
  tap();
  return true;
}

// The click handler reads action_ at the time of the click, so set_action can swap it without
// connecting again.
StockToolbarButton::StockToolbarButton(std::string icon_name, std::string color, std::string tooltip) {
  set_relief(Gtk::RELIEF_NONE);
  set_look(std::move(icon_name), std::move(color), std::move(tooltip));
  signal_clicked().connect([this] {
    if (action_) action_();
  });
}

// Setting the icon by name makes a new image without the pixel size, so the current scale is
// applied again.
void StockToolbarButton::set_look(std::string icon_name, std::string color, std::string tooltip) {
  set_image_from_icon_name(icon_name);
  set_tooltip_text(tooltip);
  color_ = std::move(color);
  set_scale(scale_);
  restyle();
}

// Rounds to whole pixels and never goes below 1: at 0.6 the side is 21.6, so 22, and the icon 12.
void StockToolbarButton::set_scale(double scale) {
  scale_ = scale;
  const int side = std::max(1, static_cast<int>(std::lround(36 * scale)));
  set_size_request(side, side);
  if (auto* image = dynamic_cast<Gtk::Image*>(get_image()))
    image->set_pixel_size(std::max(1, static_cast<int>(std::lround(20 * scale))));
}

// An empty function greys the button out and makes it insensitive; color_ is kept, so a later
// action brings the colour back.
void StockToolbarButton::set_action(std::function<void()> action) {
  action_ = std::move(action);
  set_sensitive(static_cast<bool>(action_));
  restyle();
}

void StockToolbarButton::restyle() {
  // No inner inset: the button is its icon's square, down to a scaled size.
  const std::string frame = "padding: 0; min-width: 0; min-height: 0; ";
  set_widget_css(*this, frame + (action_ ? "color: " + color_ + ";" : "color: alpha(currentColor, 0.235);"));
}

}  // namespace app
