#include "app/view/notifications/inbox_count_badge.h"

#include <cmath>

#include "app/controller/notifications/inbox_badge_model.h"

namespace app {
namespace {

constexpr double kRed[3] = {0.898, 0.224, 0.208};
// How far rings may reach beyond the mark's area.
constexpr int kRingReach = 22;

}  // namespace

InboxCountBadge::InboxCountBadge(bool overlay, bool compact) : overlay_(overlay), compact_(compact) {
  get_style_context()->add_class("inbox-count-badge");
  if (!overlay_) {
    const int side = compact_ ? static_cast<int>(kBadgeMark) : static_cast<int>(kBadgeArea);
    set_size_request(side, side);
  }
  set_no_show_all(true);
}

void InboxCountBadge::set_count(std::int64_t count) {
  count_ = count;
  set_visible(count_ > 0);
  queue_draw();
}

void InboxCountBadge::set_progress(double t) {
  progress_ = t;
  queue_draw();
}

void InboxCountBadge::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  // The mark and its rings may reach beyond the allocation.
  Gtk::Allocation clip(allocation.get_x() - kRingReach, allocation.get_y() - kRingReach,
                       allocation.get_width() + 2 * kRingReach, allocation.get_height() + 2 * kRingReach);
  set_clip(clip);
}

bool InboxCountBadge::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (count_ <= 0) return true;
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  // The centre of the 36 by 36 area: over an icon 14 beyond its top-right
  // corner, otherwise the middle of the widget.
  double cx = w / 2, cy = h / 2;
  if (overlay_) {
    cx = w + 14 - kBadgeArea / 2;
    cy = -14 + kBadgeArea / 2;
  }
  for (const BadgeRing& ring : badge_rings(progress_)) {
    cr->set_source_rgba(kRed[0], kRed[1], kRed[2], ring.opacity);
    cr->set_line_width(ring.line_width);
    cr->arc(cx, cy, ring.radius, 0, 2 * M_PI);
    cr->stroke();
  }
  const double scale = badge_pulse(progress_);
  cr->save();
  cr->translate(cx, cy);
  cr->scale(scale, scale);
  const double half = kBadgeMark / 2;
  cr->set_source_rgb(kRed[0], kRed[1], kRed[2]);
  cr->arc(0, 0, half, 0, 2 * M_PI);  // a 16 by 16 square with radius 8 is a disc
  cr->fill();
  auto layout = create_pango_layout(badge_label(count_));
  Pango::FontDescription font("Sans Bold 9");
  font.set_absolute_size(9 * PANGO_SCALE);
  layout->set_font_description(font);
  int tw = 0, th = 0;
  layout->get_pixel_size(tw, th);
  cr->set_source_rgb(1, 1, 1);
  cr->move_to(-tw / 2.0, -th / 2.0);
  layout->show_in_cairo_context(cr);
  cr->restore();
  return true;
}

InboxCountBadgeHost::InboxCountBadgeHost(ObservableValue<std::int64_t>& source, Gtk::Widget* icon,
                                         bool overlay, bool compact)
    : source_(&source), overlay_(overlay && icon), badge_(overlay && icon, compact) {
  get_style_context()->add_class("inbox-count-badge-host");
  add(row_);
  if (icon) row_.pack_start(*icon, Gtk::PACK_SHRINK);
  if (overlay_) {
    add_overlay(badge_);
    set_overlay_pass_through(badge_, true);
    // The mark is placed from the icon's corner: the host keeps to the
    // icon's size instead of filling a taller bar, where the mark would sit
    // at the bar's top edge and be cut by the window's.
    set_valign(Gtk::ALIGN_CENTER);
    set_halign(Gtk::ALIGN_CENTER);
  } else {
    row_.pack_start(badge_, Gtk::PACK_SHRINK);
  }
  row_.show_all();
  take(source_->value(), false);
  subscription_ = source_->signal_changed().connect([this] { take(source_->value(), true); });
}

InboxCountBadgeHost::~InboxCountBadgeHost() {
  subscription_.disconnect();
  stop_ripple();
}

void InboxCountBadgeHost::set_source(ObservableValue<std::int64_t>& source) {
  subscription_.disconnect();
  source_ = &source;
  take(source_->value(), false);
  subscription_ = source_->signal_changed().connect([this] { take(source_->value(), true); });
}

void InboxCountBadgeHost::take(std::int64_t count, bool may_ripple) {
  const std::int64_t previous = badge_.count();
  badge_.set_count(count);
  if (may_ripple && badge_ripples(previous, count)) start_ripple();
}

void InboxCountBadgeHost::start_ripple() {
  ripple_start_ = -1;
  badge_.set_progress(0);
  if (tick_ == 0) tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(gobj()), &on_tick, this, nullptr);
}

void InboxCountBadgeHost::stop_ripple() {
  // Destroyed through its container, the widget has already dropped its
  // tick callbacks and the C++ object no longer has its GTK half.
  if (tick_ != 0 && gobj()) {
    gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tick_);
    tick_ = 0;
  }
}

gboolean InboxCountBadgeHost::on_tick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
  auto* self = static_cast<InboxCountBadgeHost*>(data);
  const gint64 now = gdk_frame_clock_get_frame_time(clock);
  if (self->ripple_start_ < 0) self->ripple_start_ = now;
  const double t = static_cast<double>(now - self->ripple_start_) / (kBadgeRippleMillis * 1000.0);
  if (t >= 1) {
    self->badge_.set_progress(0);
    self->tick_ = 0;
    return G_SOURCE_REMOVE;
  }
  self->badge_.set_progress(t);
  return G_SOURCE_CONTINUE;
}

}  // namespace app
