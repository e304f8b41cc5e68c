/*
 * Builds the report dialog's panel (title bar, content, lifted closing buttons, resize handles)
 * and keeps it placed within its host. User actions and host size changes alter one geometry state
 * through the report_modal functions, and apply() then carries that state to the widgets and the
 * dialog card. refit() is the path for a changed window: it reads the metrics, derives the layout
 * class, places the panel if that has not happened yet, fits it and applies. The size the panel
 * requests from GTK comes from the state, not from its children.
 */
#include "app/helpers/widgets/report_modal_template.h"

#include <glibmm/main.h>

#include <cmath>

#include "app/helpers/widgets/dialog_actions.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_spacing.h"

namespace app {
namespace {

constexpr int kEdge = 6;
constexpr int kCorner = 18;

// Negative values become 0 and halves round up, so 559.5 gives 560.
int round_px(double v) {
  return static_cast<int>(std::lround(non_negative(v)));
}

}  // namespace

// A resize handle: an edge strip or the corner square, with its cursor; the
// corner draws the grip.
class ReportModalTemplate::Handle : public Gtk::DrawingArea {
 public:
  Handle(ReportModalTemplate& owner, ReportResizeEdge edge) : owner_(owner), edge_(edge) {
    add_style_class(*this, "kit-resize-handle");
    switch (edge) {
      case ReportResizeEdge::left:
      case ReportResizeEdge::right:
        set_size_request(kEdge, -1);
        set_halign(edge == ReportResizeEdge::left ? Gtk::ALIGN_START : Gtk::ALIGN_END);
        set_valign(Gtk::ALIGN_FILL);
        // The strips stop short of the bottom by the corner's size, so they do not cover the
        // corner square and its diagonal cursor.
        set_margin_top(kEdge);
        set_margin_bottom(kCorner);
        set_widget_cursor(*this, "ew-resize");
        break;
      case ReportResizeEdge::bottom:
        set_size_request(-1, kEdge);
        set_halign(Gtk::ALIGN_FILL);
        set_valign(Gtk::ALIGN_END);
        set_margin_start(kEdge);
        set_margin_end(kCorner);
        set_widget_cursor(*this, "ns-resize");
        break;
      case ReportResizeEdge::corner:
        set_size_request(kCorner, kCorner);
        set_halign(Gtk::ALIGN_END);
        set_valign(Gtk::ALIGN_END);
        set_widget_cursor(*this, "nwse-resize");
        break;
    }
    pan_ = std::make_unique<PanTracker>(*this, [this](Offset d) { owner_.resize(edge_, d); });
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The edge strips stay invisible; they exist for the cursor and the drag.
    if (edge_ != ReportResizeEdge::corner) return false;
    Gdk::RGBA color = lookup_color(*this, "kit_on_surface", get_style_context()->get_color());
    color.set_alpha(80 / 255.0);
    const double w = get_allocated_width();
    const double h = get_allocated_height();
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    cr->set_line_width(1.4);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    // Three marks growing from the lower right. In an 18 x 18 square the first starts and ends at
    // (14, 14), which the round cap turns into a dot; the next run from (10, 14) to (14, 10) and
    // from (6, 14) to (14, 6).
    for (int i = 0; i < 3; ++i) {
      cr->move_to(w - (4 * i + 4), h - 4);
      cr->line_to(w - 4, h - (4 * i + 4));
    }
    cr->stroke();
    return true;
  }

 private:
  ReportModalTemplate& owner_;
  ReportResizeEdge edge_;
  std::unique_ptr<PanTracker> pan_;
};

ReportModalTemplate::ReportModalTemplate(Gtk::Widget& child, ReportModalOptions options)
    : options_(std::move(options)),
      title_(options_.title,
             MyTextOptions{.type = MyTextType::titleLarge, .font_weight = 600, .max_lines = 1}),
      maximize_("view-fullscreen-symbolic", UiText::key("rpt_modal_maximize")),
      close_("window-close-symbolic", UiText::key("rpt_modal_close")) {
  add_style_class(*this, "kit-report-panel");

  column_.pack_start(sink_, Gtk::PACK_SHRINK);
  add_style_class(header_, "kit-report-header");
  header_.set_visible_window(true);
  add_style_class(title_, "kit-dialog-title");
  title_.set_hexpand(true);
  header_row_.pack_start(title_, Gtk::PACK_EXPAND_WIDGET);
  maximize_.set_margin_start(8);
  maximize_.signal_clicked().connect([this] { toggle_maximize(); });
  close_.set_margin_start(4);
  close_.signal_clicked().connect([this] { close(); });
  header_row_.pack_start(maximize_, Gtk::PACK_SHRINK);
  header_row_.pack_start(close_, Gtk::PACK_SHRINK);
  header_.add(header_row_);
  column_.pack_start(header_, Gtk::PACK_SHRINK);
  header_pan_ = std::make_unique<PanTracker>(
      header_, [this](Offset d) { drag_header(d); }, [this] { toggle_maximize(); });

  child.set_vexpand(true);
  content_.add(child);
  content_.set_vexpand(true);
  column_.pack_start(content_, Gtk::PACK_EXPAND_WIDGET);
  // A body that scrolls as a whole keeps its closing buttons in view under it.
  if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(&child); scroller && scroller->get_child())
    lift_dialog_actions(*scroller->get_child(), footer_);
  footer_.set_margin_top(8);
  footer_.set_margin_bottom(16);
  column_.pack_start(footer_, Gtk::PACK_SHRINK);
  add(column_);
  column_.show_all();
  // Must follow show_all(), which would show the footer again. When no buttons were lifted, hiding
  // it also removes its 24 pixels of margin.
  footer_.set_visible(!footer_.get_children().empty());

  handles_ = {std::make_unique<Handle>(*this, ReportResizeEdge::left),
              std::make_unique<Handle>(*this, ReportResizeEdge::right),
              std::make_unique<Handle>(*this, ReportResizeEdge::bottom),
              std::make_unique<Handle>(*this, ReportResizeEdge::corner)};
  for (auto& handle : handles_) {
    add_overlay(*handle);
    // Keeps a show_all() from outside from revealing handles that apply() has hidden.
    handle->set_no_show_all(true);
  }

  // There may be no host yet; the signals below repeat the refit once the panel enters a dialog or
  // is mapped.
  refit();
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { watch_host(); });
  signal_map().connect([this] { watch_host(); });
}

// The host can outlive the panel, so the callbacks holding this are cut first. The handles belong
// to handles_ and are taken out of the overlay before they are destroyed.
ReportModalTemplate::~ReportModalTemplate() {
  host_allocate_.disconnect();
  pending_.disconnect();
  for (auto& handle : handles_) {
    if (handle && handle->get_parent()) static_cast<Gtk::Container*>(this)->remove(*handle);
  }
}

void ReportModalTemplate::close() {
  enclosing_dialog(*this).close();
}

void ReportModalTemplate::watch_host() {
  // Runs on hierarchy changes and on every map, so the old connection is dropped first: one host
  // is watched, once.
  host_allocate_.disconnect();
  if (Gtk::Widget* host = find_dialog_host(*this)) {
    host_allocate_ = host->signal_size_allocate().connect([this](Gtk::Allocation&) { host_resized(); });
  }
  refit();
}

void ReportModalTemplate::host_resized() {
  const auto metrics = dialog_host_metrics(*this);
  // An unchanged view size is ignored, so allocations caused by the panel's own layout do not
  // start another refit. A refit already waiting covers further allocations, since it reads the
  // metrics when it runs.
  if (!metrics || (have_metrics_ && metrics->view.size == metrics_.view.size) || pending_.connected()) return;
  // Put off until the allocation is over, because a resize queued during it can be lost. The
  // priority places it ahead of GTK's redraw, and returning false makes it run once.
  pending_ = Glib::signal_idle().connect(
      [this] {
        refit();
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

void ReportModalTemplate::refit() {
  // Without a host the last known metrics stay in use.
  if (const auto metrics = dialog_host_metrics(*this)) {
    metrics_ = *metrics;
    have_metrics_ = true;
  }
  class_ = report_modal_class(metrics_, options_.sizing);
  // The first placement waits for the real window size.
  if (have_metrics_) report_modal_place(state_, class_, options_.sizing);
  if (state_.initialized) report_modal_fit(state_, class_, options_.sizing, metrics_);
  apply();
}

void ReportModalTemplate::drag_header(Offset delta) {
  report_modal_drag(state_, class_, delta);
  apply();
}

void ReportModalTemplate::toggle_maximize() {
  report_modal_toggle_maximize(state_, class_);
  // The refit pulls a restored panel inside the window.
  report_modal_fit(state_, class_, options_.sizing, metrics_);
  apply();
}

void ReportModalTemplate::resize(ReportResizeEdge edge, Offset delta) {
  report_modal_resize(state_, class_, options_.sizing, edge, delta);
  apply();
}

bool ReportModalTemplate::handles_shown() const {
  // Matches the condition under which report_modal_resize() acts, so no handle is shown that would
  // do nothing.
  return !state_.maximized && class_.desktop;
}

// Every change of state_ or class_ has to end here, or the widgets keep showing the previous
// geometry.
void ReportModalTemplate::apply() {
  const bool desktop = class_.desktop;
  maximize_.set_visible(!class_.compact_phone);
  maximize_.set_icon(state_.maximized ? "view-restore-symbolic" : "view-fullscreen-symbolic");
  maximize_.set_tooltip(UiText::key(state_.maximized ? "rpt_modal_restore" : "rpt_modal_maximize"));
  set_widget_cursor(header_, !state_.maximized && desktop ? "move" : "");
  for (auto& handle : handles_) handle->set_visible(handles_shown());

  MySpacing::apply_margin(header_row_, report_modal_header_padding(class_));
  MySpacing::apply_margin(content_, report_modal_content_padding(class_, metrics_));
  // Makes GTK ask for the preferred size again, which now comes from the new state.
  queue_resize();

  Gtk::Widget* card = find_dialog_card(*this);
  // Outside a dialog there is no card to place, but the title bar, handles and padding are already
  // up to date.
  if (!card) return;
  EdgeInsets margins;
  // The compact panel ignores state_.offset and is centred between its insets. With a safe height
  // of 800, insets of 24 above and below and a panel 560 high, 752 is available, so the top margin
  // is 24 + 96 = 120 and the bottom one 120 as well.
  if (class_.compact_phone) {
    const EdgeInsets insets = class_.compact_insets;
    const double aw = non_negative(class_.safe.width - insets.horizontal());
    const double ah = non_negative(class_.safe.height - insets.vertical());
    const double w = std::min(state_.size.width, aw);
    const double h = std::min(state_.size.height, ah);
    margins.left = insets.left + (aw - w) / 2;
    margins.top = insets.top + (ah - h) / 2;
    margins.right = non_negative(class_.safe.width - margins.left - w);
    margins.bottom = non_negative(class_.safe.height - margins.top - h);
  } else {
    // The state's offset counts from the safe origin while the card's margins count from the
    // view's edges, hence the added origin. Right and bottom are what remains: a view 1000 wide
    // with the panel 800 wide at 100 leaves 100.
    margins.left = class_.safe_origin.x + state_.offset.x;
    margins.top = class_.safe_origin.y + state_.offset.y;
    margins.right = non_negative(metrics_.view.size.width - margins.left - state_.size.width);
    margins.bottom = non_negative(metrics_.view.size.height - margins.top - state_.size.height);
  }
  place_dialog_card(*card, margins, report_modal_radius(class_));
}

// Width and height do not depend on each other here, so GTK need not ask for one in terms of the
// other.
Gtk::SizeRequestMode ReportModalTemplate::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_CONSTANT_SIZE;
}

void ReportModalTemplate::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // Minimum equals natural, so content with a larger request cannot push the panel beyond the size
  // in the state.
  minimum = natural = round_px(state_.size.width);
}

void ReportModalTemplate::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = round_px(state_.size.height);
}

void ReportModalTemplate::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}

void ReportModalTemplate::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

}  // namespace app
