/*
 * Fills the settings drawer: a header with the title and the closing cross, and a body with one
 * switch for each of the light and dark modes. The constructor sets up what stays for the drawer's
 * life, then calls rebuild(), which lays out both parts again with the current language and theme.
 * A tap goes out through the frame's actions, and the switches are set from the stored theme at
 * the next rebuild().
 */
#include "app/view/layouts/right_bar.h"

#include <gtkmm/separator.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {

namespace {

// The kit's switch at the drawer's size. It keeps no state: a tap sets the
// switch's own mode, also when it is on already (the settings are stored
// again and every listener hears of it), and the drawer shows the result.
CustomSwitchOptions mode_switch(FrameContext& frame, ThemeMode mode) {
  // The handler keeps a reference to the frame context, so the context must outlive the switch.
  // The bool it receives is ignored: what counts is which switch was tapped.
  return CustomSwitchOptions{.value = frame.customizer.theme() == mode,
                             .on_changed = [&frame, mode](bool) { frame.actions.set_theme(mode); },
                             .width = 32,
                             .height = 16,
                             .thumb_size = 13.5,
                             .padding = 2.5};
}

}  // namespace

RightBar::RightBar(FrameContext& frame, std::function<void()> close)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      frame_(frame),
      close_drawer_(std::move(close)),
      light_(mode_switch(frame, ThemeMode::light)),
      dark_(mode_switch(frame, ThemeMode::dark)) {
  add_classes(*this, {"frame-right-bar"});
  set_size_request(kWidth, -1);

  add_classes(header_, {"frame-right-bar-header"});
  header_.set_size_request(-1, 60);
  close_.set_relief(Gtk::RELIEF_NONE);
  add_classes(close_, {"frame-icon-button"});
  close_.add(*make_glyph(Glyph::close, 18));
  use_hand_cursor(close_);
  close_.signal_clicked().connect([this] {
    // Calling an empty std::function throws, so without a callback the cross does nothing.
    if (close_drawer_) close_drawer_();
  });

  add_classes(body_, {"frame-right-bar-body"});
  pack_start(header_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
  show_all();
}

// The row is managed and goes to the box it is packed into, but the switch stays a member of the
// bar. It must have no parent when it arrives here.
Gtk::Box* RightBar::switch_row(CustomSwitch& control, const char* key) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->pack_start(control, Gtk::PACK_SHRINK);
  row->pack_start(*make_gap(12), Gtk::PACK_SHRINK);
  auto* label = make_label(tr(TrKey(key)), {"frame-right-bar-text"});
  label->set_xalign(0);
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

void RightBar::rebuild() {
  clear_children(header_);
  auto* title = make_label(tr("settings"), {"frame-right-bar-title"});
  title->set_xalign(0);
  header_.pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  header_.pack_end(close_, Gtk::PACK_SHRINK);

  // The switches are owned here; take them out of their old rows first.
  for (CustomSwitch* control : {&light_, &dark_}) {
    // On the first call there is no parent yet. Later it is the row made by the previous call, and
    // GTK refuses to pack a widget that still has one.
    if (auto* parent = control->get_parent()) static_cast<Gtk::Container*>(parent)->remove(*control);
  }
  clear_children(body_);
  body_.pack_start(*make_label(tr("color_scheme"), {"frame-right-bar-section"}), Gtk::PACK_SHRINK);
  // The cast holds only while the heading is the last child packed, so nothing may be packed
  // between these two lines.
  static_cast<Gtk::Label*>(body_.get_children().back())->set_xalign(0);
  body_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  body_.pack_start(*make_gap(8, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  // Both values come from the same theme, so at most one switch is on: with dark stored, light
  // gets false and dark gets true.
  light_.set_value(frame_.customizer.theme() == ThemeMode::light);
  dark_.set_value(frame_.customizer.theme() == ThemeMode::dark);
  body_.pack_start(*switch_row(light_, "Light"), Gtk::PACK_SHRINK);
  body_.pack_start(*make_gap(8, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  body_.pack_start(*switch_row(dark_, "Dark"), Gtk::PACK_SHRINK);
  body_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  auto* top_bar = make_label(tr("top_bar"), {"frame-right-bar-text"});
  top_bar->set_xalign(0);
  body_.pack_start(*top_bar, Gtk::PACK_SHRINK);
  body_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  // New GTK 3 widgets start hidden, and the constructor's show_all() covers only the first build.
  body_.show_all();
  header_.show_all();
}

}  // namespace app
