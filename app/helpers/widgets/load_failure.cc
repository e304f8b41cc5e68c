/*
 * Stacks a muted, centred message over a retry button; the constructor sets the button's caption
 * through the same retranslate() that later language switches use, because the button holds an
 * already resolved string.
 */
#include "app/helpers/widgets/load_failure.h"

namespace app {

LoadFailure::LoadFailure(UiText what, std::function<void()> retry)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      text_(std::move(what), MyTextOptions{.muted = true, .text_align = Gtk::JUSTIFY_CENTER}) {
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  set_margin_top(24);
  set_margin_bottom(24);
  text_.set_halign(Gtk::ALIGN_CENTER);
  retranslate();
  retry_.set_halign(Gtk::ALIGN_CENTER);
  retry_.signal_clicked().connect(std::move(retry));
  pack_start(text_, Gtk::PACK_SHRINK);
  pack_start(retry_, Gtk::PACK_SHRINK);
  show_all();
}

void LoadFailure::retranslate() {
  retry_.set_label(UiText::key("table_retry").resolve());
}

}  // namespace app
