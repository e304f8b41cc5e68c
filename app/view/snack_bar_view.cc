#include "app/view/snack_bar_view.h"

namespace app {

SnackBarView::SnackBarView(SnackBarQueue& queue) : queue_(queue) {
  set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_UP);
  set_transition_duration(static_cast<guint>(queue_.animation().count()));
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_END);

  title_.set_xalign(0);
  title_.set_line_wrap(true);
  title_.set_use_markup(false);
  title_.get_style_context()->add_class("quenlo-notice-title");
  message_.set_xalign(0);
  message_.set_line_wrap(true);
  message_.set_use_markup(false);
  message_.set_selectable(false);
  message_.get_style_context()->add_class("quenlo-notice-message");

  card_.get_style_context()->add_class("quenlo-notice");
  card_.pack_start(title_, Gtk::PACK_SHRINK);
  card_.pack_start(message_, Gtk::PACK_SHRINK);
  frame_.add(card_);
  frame_.add_events(Gdk::BUTTON_PRESS_MASK);
  // A click sends the notice on its way out, as a swipe would.
  frame_.signal_button_press_event().connect([this](GdkEventButton*) {
    queue_.dismiss_current();
    return true;
  });
  add(frame_);
  frame_.show_all();

  changed_ = queue_.signal_changed().connect(sigc::mem_fun(*this, &SnackBarView::refresh));
  refresh();
}

SnackBarView::~SnackBarView() {
  changed_.disconnect();
}

const char* SnackBarView::style_class_of(SnackBarStyle style) {
  switch (style) {
    case SnackBarStyle::error:
      return "quenlo-notice-error";
    case SnackBarStyle::info:
      return "quenlo-notice-info";
    case SnackBarStyle::warn:
      return "quenlo-notice-warn";
    case SnackBarStyle::plain:
      break;
  }
  return "quenlo-notice-plain";
}

void SnackBarView::refresh() {
  const auto& bar = queue_.current();
  if (!bar) {
    set_reveal_child(false);
    hide();
    return;
  }
  auto context = card_.get_style_context();
  if (!style_class_.empty()) context->remove_class(style_class_);
  style_class_ = style_class_of(bar->style);
  context->add_class(style_class_);
  title_.set_text(bar->title);
  title_.set_visible(!bar->title.empty());
  message_.set_text(bar->message);
  show();
  set_reveal_child(!queue_.leaving());
}

}  // namespace app
