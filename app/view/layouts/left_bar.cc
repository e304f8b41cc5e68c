#include "app/view/layouts/left_bar.h"

#include <glib.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cmath>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {
namespace {

std::string to_upper(std::string text) {
  // Headings are translated texts; g_utf8_strup handles Cyrillic as well.
  gchar* up = g_utf8_strup(text.c_str(), static_cast<gssize>(text.size()));
  std::string out = up ? up : text;
  g_free(up);
  return out;
}

double ease_in_out(double t) {
  return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

// A click on an entry leaves the keyboard focus where it is. Taking it
// would scroll the menu: the scrolled window's viewport brings its focused
// child whole into view, so an entry partly shown at the bar's end moved
// under the pointer between press and release and the click was lost. The
// keyboard still moves the focus along the entries (and the menu with it).
void keep_focus_on_click(Gtk::Button& entry) {
  entry.set_focus_on_click(false);
}

// An entry's title: one line, cut at the entry's end without an ellipsis.
// The holder asks for no width of its own; the label keeps its whole line
// and is drawn only within the holder.
class MenuTitleLine : public Gtk::Box {
 public:
  explicit MenuTitleLine(Gtk::Label& line) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL) {
    line.set_ellipsize(Pango::ELLIPSIZE_NONE);
    line.set_line_wrap(false);
    line.set_single_line_mode(true);
    pack_start(line, Gtk::PACK_EXPAND_WIDGET);
  }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_width_vfunc(minimum, natural);
    minimum = 0;
  }
  void get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_height_vfunc(minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::Box::on_size_allocate(allocation);
    Gtk::Widget* line = get_children().empty() ? nullptr : get_children().front();
    if (!line) return;
    int minimum = 0, natural = 0;
    line->get_preferred_width(minimum, natural);
    Gtk::Allocation inner = allocation;
    inner.set_width(std::max(allocation.get_width(), minimum));
    line->size_allocate(inner);
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
    cr->clip();
    return Gtk::Box::on_draw(cr);
  }
};

}  // namespace

LeftBar::LeftBar(FrameContext& frame, bool condensed) : frame_(frame), condensed_(condensed) {
  add_classes(*this, {"frame-left-bar"});
  width_ = target_width();
  set_size_request(width_, -1);
  set_hexpand(false);

  brand_.set_relief(Gtk::RELIEF_NONE);
  brand_.set_size_request(-1, 60);
  add_classes(brand_, {"frame-brand"});
  use_hand_cursor(brand_);
  brand_.signal_clicked().connect([this] { frame_.actions.brand_action(roles_); });

  // The list never widens the bar: while the width animates, entries are
  // clipped rather than pushing it open.
  scroller_.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_AUTOMATIC);
  scroller_.set_overlay_scrolling(true);
  scroller_.set_vexpand(true);
  scroller_.add(list_);

  column_.pack_start(brand_, Gtk::PACK_SHRINK);
  column_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  add(column_);

  workspace_changed_ = frame_.session().signal_workspace_changed().connect(
      [this] { menu_later_.post([this] { rebuild_menu(); }); });
  route_changed_ = frame_.navigation().navigator().signal_changed().connect([this] { mark_current(); });
  follow_menu_scroll();
  rebuild();
  show_all();
}

void LeftBar::follow_menu_scroll() {
  auto adjustment = scroller_.get_vadjustment();
  // The kept offset is taken up at the list's first layout; from then on
  // every move is kept.
  scroll_range_ = adjustment->signal_changed().connect([this] { restore_menu_scroll(); });
  scroll_moved_ = adjustment->signal_value_changed().connect([this] {
    // A bar on its way out (unmapped first) may still see its range fall.
    if (!restoring_ && scroller_.get_mapped())
      frame_.left_menu_offset = scroller_.get_vadjustment()->get_value();
  });
}

void LeftBar::restore_menu_scroll() {
  if (!restoring_) return;
  auto adjustment = scroller_.get_vadjustment();
  const double wanted = frame_.left_menu_offset;
  const double reach = adjustment->get_upper() - adjustment->get_page_size();
  if (adjustment->get_page_size() <= 0) return;  // not laid out yet
  // The whole list is built before its first layout: the first range is
  // its whole height.
  restoring_ = false;
  adjustment->set_value(std::min(wanted, std::max(0.0, reach)));
}

LeftBar::~LeftBar() {
  workspace_changed_.disconnect();
  route_changed_.disconnect();
  scroll_moved_.disconnect();
  scroll_range_.disconnect();
  // Destroyed through its container, the widget has already dropped its
  // tick callbacks and the C++ object no longer has its GTK half.
  if (tick_ && gobj()) remove_tick_callback(tick_);
}

void LeftBar::set_condensed(bool condensed) {
  if (condensed == condensed_) return;
  condensed_ = condensed;
  if (get_mapped()) {
    animate_width(width_, target_width());
  } else {
    width_ = target_width();
    set_size_request(width_, -1);
  }
  rebuild();
}

void LeftBar::rebuild() {
  build_header();
  build_menu();
}

void LeftBar::rebuild_menu() {
  build_menu();
}

void LeftBar::build_header() {
  if (brand_.get_child()) brand_.remove();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->set_halign(Gtk::ALIGN_CENTER);
  auto logo = frame_.assets.image(FrameAssets::kLogo, 26, 26);
  if (!logo) logo = frame_.assets.image(FrameAssets::kLogoFallback, 26, 26);
  row->pack_start(*Gtk::make_managed<RoundedImage>(logo, 26, 26, 6, "Q"), Gtk::PACK_SHRINK);
  if (!condensed_) {
    row->pack_start(*make_gap(8), Gtk::PACK_SHRINK);
    auto* name = make_label(tr("app_name"), {"frame-brand-name"});
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    row->pack_start(*name, Gtk::PACK_SHRINK);
  }
  brand_.add(*row);
  row->show_all();
}

void LeftBar::build_menu() {
  roles_ = frame_.roles();
  menu_ = build_left_menu(roles_, frame_.session().workspace_connected());
  clear_children(list_);
  buttons_.clear();
  routes_.clear();
  exit_ = nullptr;

  for (const auto& section : menu_.sections) {
    if (section.gap_before > 0)
      list_.pack_start(*make_gap(section.gap_before, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    if (!condensed_) {
      auto* heading = make_label(to_upper(tr(TrKey(section.heading_key))), {"frame-menu-heading"});
      heading->set_xalign(0);
      heading->set_ellipsize(Pango::ELLIPSIZE_END);
      list_.pack_start(*heading, Gtk::PACK_SHRINK);
    }
    for (const auto& entry : section.entries) {
      Gtk::Button* button = build_entry(entry);
      list_.pack_start(*button, Gtk::PACK_SHRINK);
      buttons_.push_back(button);
      routes_.push_back(entry.route);
    }
  }
  if (menu_.workspace) {
    list_.pack_start(*make_gap(8, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    auto* divider = Gtk::make_managed<Gtk::Box>();
    add_classes(*divider, {"frame-menu-divider"});
    list_.pack_start(*divider, Gtk::PACK_SHRINK);
    list_.pack_start(*make_gap(8, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    exit_ = build_exit();
    list_.pack_start(*exit_, Gtk::PACK_SHRINK);
    buttons_.push_back(exit_);
    list_.pack_start(*make_gap(20, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  } else {
    list_.pack_start(*make_gap(12, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
    list_.pack_start(*make_gap(20, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  }
  list_.show_all();
  mark_current();
}

Gtk::Button* LeftBar::build_entry(const MenuEntry& entry) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_relief(Gtk::RELIEF_NONE);
  keep_focus_on_click(*button);
  add_classes(*button, {"frame-menu-item"});
  use_hand_cursor(*button);
  if (condensed_) button->set_tooltip_text(tr(TrKey(entry.label_key)));

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  auto* indicator = Gtk::make_managed<Gtk::Box>();
  indicator->set_size_request(6, 26);
  add_classes(*indicator, {"frame-menu-indicator"});
  row->pack_start(*indicator, Gtk::PACK_SHRINK);
  row->pack_start(*make_gap(12), Gtk::PACK_SHRINK);

  const bool counted = entry.issue_badge && static_cast<bool>(frame_.slots.issue_badge);
  Gtk::Image* icon = make_glyph(entry.glyph, 20);
  if (counted && condensed_) {
    row->pack_start(*Gtk::manage(frame_.slots.issue_badge(icon).release()), Gtk::PACK_SHRINK);
  } else {
    row->pack_start(*icon, Gtk::PACK_SHRINK);
  }
  if (!condensed_) {
    row->pack_start(*make_gap(16), Gtk::PACK_SHRINK);
    // One line; a label longer than the bar is cut at the entry's end, so
    // every entry keeps the same height.
    auto* title = make_label(tr(TrKey(entry.label_key)), {"frame-menu-title"});
    title->set_xalign(0);
    row->pack_start(*Gtk::make_managed<MenuTitleLine>(*title), Gtk::PACK_EXPAND_WIDGET);
    if (counted) {
      row->pack_start(*Gtk::manage(frame_.slots.issue_badge(nullptr).release()), Gtk::PACK_SHRINK);
      row->pack_start(*make_gap(8), Gtk::PACK_SHRINK);
    }
  }
  button->add(*row);
  const std::string route = entry.route;
  button->signal_clicked().connect([this, route] { frame_.actions.open_menu_route(route); });
  return button;
}

Gtk::Button* LeftBar::build_exit() {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_relief(Gtk::RELIEF_NONE);
  keep_focus_on_click(*button);
  use_hand_cursor(*button);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  const bool expanded = !condensed_ && target_width() >= 120;
  if (expanded) {
    add_classes(*button, {"frame-menu-exit"});
    row->pack_start(*make_glyph(Glyph::log_out, 20), Gtk::PACK_SHRINK);
    row->pack_start(*make_gap(18), Gtk::PACK_SHRINK);
    auto* title = make_label(tr(TrKey(kWorkspaceExitKey)), {"frame-menu-title"});
    title->set_xalign(0);
    title->set_ellipsize(Pango::ELLIPSIZE_END);
    row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  } else {
    add_classes(*button, {"frame-menu-item"});
    button->set_tooltip_text(tr(TrKey(kWorkspaceExitKey)));
    auto* indicator = Gtk::make_managed<Gtk::Box>();
    indicator->set_size_request(6, 26);
    add_classes(*indicator, {"frame-menu-indicator"});
    row->pack_start(*indicator, Gtk::PACK_SHRINK);
    row->pack_start(*make_gap(12), Gtk::PACK_SHRINK);
    row->pack_start(*make_glyph(Glyph::log_out, 20), Gtk::PACK_SHRINK);
  }
  button->add(*row);
  button->signal_clicked().connect([this] { frame_.actions.leave_workspace(); });
  return button;
}

void LeftBar::mark_current() {
  const std::string current = frame_.navigation().current_url();
  for (std::size_t i = 0; i < routes_.size() && i < buttons_.size(); ++i) {
    auto context = buttons_[i]->get_style_context();
    if (routes_[i] == current) {
      context->add_class("current");
    } else {
      context->remove_class("current");
    }
  }
}

void LeftBar::animate_width(int from, int to) {
  anim_from_ = from;
  anim_to_ = to;
  anim_start_ = 0;
  if (!tick_) tick_ = add_tick_callback(sigc::mem_fun(*this, &LeftBar::on_tick));
}

bool LeftBar::on_tick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
  const gint64 now = clock->get_frame_time();
  if (anim_start_ == 0) anim_start_ = now;
  const double t = std::min(1.0, static_cast<double>(now - anim_start_) / (kAnimationMs * 1000.0));
  width_ = static_cast<int>(std::lround(anim_from_ + (anim_to_ - anim_from_) * ease_in_out(t)));
  set_size_request(width_, -1);
  if (t >= 1.0) {
    tick_ = 0;
    return false;
  }
  return true;
}

}  // namespace app
