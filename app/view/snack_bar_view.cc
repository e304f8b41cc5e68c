/*
 * Shows the queue's current notice as a card at the bottom centre and fades it by opacity. Each
 * queue change runs refresh, which restyles and refills the card and picks a target opacity; a
 * frame-clock callback then moves the opacity there. The callback id is non-zero only while a fade
 * runs, and the other methods rely on that to start or remove it.
 */
#include "app/view/snack_bar_view.h"

#include <algorithm>
#include <cmath>

namespace app {

SnackBarView::SnackBarView(SnackBarQueue& queue) : queue_(queue) {
  // The revealer only says whether the bar is on its way in; the drawing
  // follows the tick callback.
  // (a slide of no duration: hidden, the card keeps its own size inside).
  set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_UP);
  set_transition_duration(0);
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
  add(frame_);
  apply(0);
  frame_.show_all();

  changed_ = queue_.signal_changed().connect(sigc::mem_fun(*this, &SnackBarView::refresh));
  // Picks up a notice that was already queued before the signal was connected.
  refresh();
}

SnackBarView::~SnackBarView() {
  changed_.disconnect();
  if (tick_) remove_tick_callback(tick_);
}

// Fast at first, slowing towards the end: t = 0.5 becomes -0.5, giving sqrt(0.75), about 0.87 of
// the way.
double SnackBarView::ease_out_circular(double t) {
  t = std::clamp(t, 0.0, 1.0) - 1.0;
  return std::sqrt(1.0 - t * t);
}

void SnackBarView::apply(double shown) {
  shown_ = shown;
  frame_.set_opacity(shown);
}

void SnackBarView::animate_to(double target) {
  // A repeated refresh with the same target must not restart a running fade or start one that has
  // already arrived.
  if (target == target_ && (tick_ || shown_ == target)) return;
  // Starting from the present opacity avoids a jump when a fade is reversed midway: at 0.4 and
  // heading for 0, half the time leaves about 0.05.
  from_ = shown_;
  target_ = target;
  // Negative means not yet started; the first tick puts its own frame time here, so waiting for
  // that frame uses up none of the fade.
  started_ = -1;
  if (!tick_) tick_ = add_tick_callback(sigc::mem_fun(*this, &SnackBarView::on_tick));
}

bool SnackBarView::on_tick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
  const gint64 now = clock->get_frame_time();
  if (started_ < 0) started_ = now;
  const double length = static_cast<double>(queue_.animation().count()) * 1000.0;  // microseconds
  // A zero duration goes straight to the end, avoiding a division by zero.
  const double t = length > 0 ? static_cast<double>(now - started_) / length : 1.0;
  apply(from_ + (target_ - from_) * ease_out_circular(t));
  if (t < 1.0) return true;
  // Returning false makes GTK remove the callback, so the id is cleared first; a stale one would
  // block the next fade and be removed twice.
  tick_ = 0;
  return false;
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
    if (tick_) remove_tick_callback(tick_);
    tick_ = 0;
    target_ = 0;
    apply(0);
    set_reveal_child(false);
    hide();
    return;
  }
  auto context = card_.get_style_context();
  // The card is reused between notices, so the previous style class has to go before the new one
  // is added.
  if (!style_class_.empty()) context->remove_class(style_class_);
  style_class_ = style_class_of(bar->style);
  context->add_class(style_class_);
  title_.set_text(bar->title);
  title_.set_visible(!bar->title.empty());
  message_.set_text(bar->message);
  show();
  set_reveal_child(!queue_.leaving());
  animate_to(queue_.leaving() ? 0.0 : 1.0);
}

}  // namespace app
