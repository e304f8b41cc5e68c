#include "app/view/layouts/right_bar.h"

#include <gtkmm/separator.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {

RightBar::RightBar(FrameContext& frame, std::function<void()> close)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), frame_(frame), close_drawer_(std::move(close)) {
  add_classes(*this, {"frame-right-bar"});
  set_size_request(kWidth, -1);

  add_classes(header_, {"frame-right-bar-header"});
  header_.set_size_request(-1, 60);
  close_.set_relief(Gtk::RELIEF_NONE);
  add_classes(close_, {"frame-icon-button"});
  close_.add(*make_glyph(Glyph::close, 18));
  use_hand_cursor(close_);
  close_.signal_clicked().connect([this] {
    if (close_drawer_) close_drawer_();
  });

  add_classes(body_, {"frame-right-bar-body"});
  for (auto [control, mode] : {std::pair{&light_, ThemeMode::light}, std::pair{&dark_, ThemeMode::dark}}) {
    control->set_size_request(32, 16);
    control->set_valign(Gtk::ALIGN_CENTER);
    // The switch does not flip itself: a tap sets its mode, and the state
    // follows the settings.
    state_handlers_.push_back(control->signal_state_set().connect(
        [this, mode](bool) {
          frame_.actions.set_theme(mode);
          return true;
        },
        false));
  }
  pack_start(header_, Gtk::PACK_SHRINK);
  pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  rebuild();
  show_all();
}

Gtk::Box* RightBar::switch_row(Gtk::Switch& control, const char* key) {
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
  for (Gtk::Switch* control : {&light_, &dark_}) {
    if (auto* parent = control->get_parent()) static_cast<Gtk::Container*>(parent)->remove(*control);
  }
  clear_children(body_);
  body_.pack_start(*make_label(tr("color_scheme"), {"frame-right-bar-section"}), Gtk::PACK_SHRINK);
  static_cast<Gtk::Label*>(body_.get_children().back())->set_xalign(0);
  body_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  body_.pack_start(*make_gap(8, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  for (auto& handler : state_handlers_) handler.block();
  light_.set_active(frame_.customizer.theme() == ThemeMode::light);
  dark_.set_active(frame_.customizer.theme() == ThemeMode::dark);
  for (auto& handler : state_handlers_) handler.unblock();
  body_.pack_start(*switch_row(light_, "Light"), Gtk::PACK_SHRINK);
  body_.pack_start(*make_gap(8, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  body_.pack_start(*switch_row(dark_, "Dark"), Gtk::PACK_SHRINK);
  body_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  auto* top_bar = make_label(tr("top_bar"), {"frame-right-bar-text"});
  top_bar->set_xalign(0);
  body_.pack_start(*top_bar, Gtk::PACK_SHRINK);
  body_.pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  body_.show_all();
  header_.show_all();
}

}  // namespace app
