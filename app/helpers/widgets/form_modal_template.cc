/*
 * Builds a dialog card from a draggable header, a scrolling body and a footer, then sizes and
 * places it within its host. relayout() computes layout_ from the host's metrics, and the size
 * vfuncs answer GTK from it. A change of the host's size reaches relayout() through an idle
 * callback, while a header drag changes offset_; both end in apply_placement(), which turns the
 * result into margins.
 */
#include "app/helpers/widgets/form_modal_template.h"

#include <glibmm/main.h>

#include <cmath>

#include "app/helpers/widgets/dialog_actions.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_spacing.h"

namespace app {
namespace {

int round_px(double v) {
  return static_cast<int>(std::lround(non_negative(v)));
}

}  // namespace

FormModalTemplate::FormModalTemplate(Gtk::Widget& child, FormModalOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      close_("window-close-symbolic", std::nullopt, 4) {
  add_style_class(*this, "kit-form-card");
  // The card has no dialog around it during construction, so an assumed 1280 by 800 desktop gives
  // layout_ usable values.
  layout_ = form_modal_layout(ModalMetrics::desktop(1280, 800), options_.sizing);

  pack_start(sink_, Gtk::PACK_SHRINK);

  add_style_class(header_, "kit-form-header");
  header_.set_visible_window(true);
  header_.add(header_row_);
  if (options_.title) {
    title_ = std::make_unique<MyText>(*options_.title,
                                      MyTextOptions{.type = MyTextType::titleLarge,
                                                    .font_weight = 600,
                                                    .max_lines = std::max(1, options_.title_max_lines)});
    add_style_class(*title_, "kit-dialog-title");
    title_->set_hexpand(true);
    header_row_.pack_start(*title_, Gtk::PACK_EXPAND_WIDGET);
  } else {
    header_row_.set_halign(Gtk::ALIGN_END);
  }
  if (options_.header_action) {
    options_.header_action->set_valign(Gtk::ALIGN_CENTER);
    header_row_.pack_start(*options_.header_action, Gtk::PACK_SHRINK);
  }
  close_.set_valign(Gtk::ALIGN_START);
  close_.signal_clicked().connect([this] { close(); });
  header_row_.pack_end(close_, Gtk::PACK_SHRINK);
  pack_start(header_, Gtk::PACK_SHRINK);
  set_widget_cursor(header_, "move");
  pan_ = std::make_unique<PanTracker>(header_, [this](Offset d) { drag_header(d); });

  scroller_.set_vexpand(true);
  add_style_class(scroller_, "kit-form-body");
  body_.pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  ime_scope_.add(body_);
  scroller_.add(ime_scope_);
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  if (options_.footer) {
    footer_.pack_start(*options_.footer, Gtk::PACK_SHRINK);
  } else {
    lift_dialog_actions(child, footer_);
  }
  pack_start(footer_, Gtk::PACK_SHRINK);
  show_all_children();
  // Must follow show_all_children(), which would show an empty footer again.
  footer_.set_visible(!footer_.get_children().empty());
  relayout();

  // The card may be put into its dialog, or moved, after construction. Both signals may fire for
  // one opening; watch_host() can be repeated because it drops its former connection first.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { watch_host(); });
  signal_map().connect([this] { watch_host(); });
}

// These callbacks hold `this`, and the host and the main loop can outlive the card, so a
// connection left in place would call into a destroyed object.
FormModalTemplate::~FormModalTemplate() {
  host_allocate_.disconnect();
  pending_.disconnect();
  reclamp_.disconnect();
}

void FormModalTemplate::close() {
  enclosing_dialog(*this).close();
}

void FormModalTemplate::watch_host() {
  host_allocate_.disconnect();
  if (Gtk::Widget* host = find_dialog_host(*this)) {
    host_allocate_ = host->signal_size_allocate().connect([this](Gtk::Allocation&) { host_resized(); });
  }
  relayout();
}

void FormModalTemplate::host_resized() {
  const auto metrics = dialog_host_metrics(*this);
  // Comparing with host_size_ breaks a loop, as relayout() queues a resize that can allocate the
  // host again. While an idle is pending nothing more is queued, since it reads the metrics afresh
  // when it runs.
  if (!metrics || metrics->view.size == host_size_ || pending_.connected()) return;
  // Layout changes wait until the allocation that reported them is over.
  pending_ = Glib::signal_idle().connect(
      [this] {
        relayout();
        // After the card has its new size: back inside the window, and the
        // focused field in view.
        reclamp_.disconnect();
        // GTK ranks its resize and redraw work between the two idle priorities used here, so the
        // new layout is set ahead of that work and this clamp, which needs the card's new size,
        // yields to it.
        reclamp_ = Glib::signal_idle().connect(
            [this] {
              if (!layout_.is_mobile) {
                const Offset clamped = form_modal_clamp_offset(offset_, layout_.safe, card_size());
                if (clamped != offset_) {
                  offset_ = clamped;
                  apply_placement();
                }
              }
              ensure_focused_ime_field_visible(*this);
              return false;
            },
            Glib::PRIORITY_DEFAULT_IDLE);
        // Ends the idle after one run; pending_ then counts as disconnected, so a later size
        // change can queue again.
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

void FormModalTemplate::relayout() {
  const auto metrics = dialog_host_metrics(*this);
  if (metrics) host_size_ = metrics->view.size;
  layout_ = form_modal_layout(metrics ? *metrics : ModalMetrics::desktop(1280, 800), options_.sizing);
  const double p = layout_.spacing;
  const bool titled = static_cast<bool>(title_);
  // With spacing 24 a titled header has 12 at the right, beside the close button, and 24 on the
  // other sides. The body then adds 12 above itself.
  MySpacing::apply_margin(header_row_, titled ? EdgeInsets{p, p, p / 2, p} : EdgeInsets{0, p / 2, p / 2, 0});
  // With a footer the body's lower padding goes under the footer instead.
  const bool footed = !footer_.get_children().empty();
  MySpacing::apply_margin(body_, EdgeInsets{p, titled ? p / 2 : 0, p, footed ? 0 : p});
  MySpacing::apply_margin(footer_, EdgeInsets{p, p / 2, p, p});
  // GTK caches size requests and cannot see that layout_ changed, so the vfuncs would not be asked
  // again without this.
  queue_resize();
  apply_placement();
}

std::optional<Size> FormModalTemplate::card_size() const {
  const int w = get_allocated_width();
  const int h = get_allocated_height();
  // GTK reports 1 by 1 for a widget not yet allocated. Such a size counts as unmeasured, and
  // clamping then leaves the offset alone.
  if (!get_realized() || w <= 1 || h <= 1) return std::nullopt;
  return Size{static_cast<double>(w), static_cast<double>(h)};
}

void FormModalTemplate::drag_header(Offset delta) {
  if (layout_.is_mobile) return;
  // The clamped sum is stored, so movement past the edge is not saved up and dragging back moves
  // the card at once.
  offset_ = form_modal_clamp_offset({offset_.x + delta.x, offset_.y + delta.y}, layout_.safe, card_size());
  apply_placement();
}

void FormModalTemplate::apply_placement() {
  Gtk::Widget* card = find_dialog_card(*this);
  if (!card) return;
  EdgeInsets margins;
  // A floating card ignores offset_ but does not reset it, so an earlier drag can take effect
  // again when the window grows.
  if (layout_.floating) {
    margins = layout_.floating_insets;
  } else {
    // A margin on one side shifts a centred card by half of it, hence the doubling: an offset of
    // {30, -10} gives 60 at the left and 20 at the bottom.
    margins = {std::max(0.0, 2 * offset_.x), std::max(0.0, 2 * offset_.y), std::max(0.0, -2 * offset_.x),
               std::max(0.0, -2 * offset_.y)};
  }
  place_dialog_card(*card, margins, 8);
}

Gtk::SizeRequestMode FormModalTemplate::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

int FormModalTemplate::card_width() const {
  if (!options_.width_from_title || !title_ || layout_.floating) return round_px(layout_.width);
  // The header as wide as its title on one line, with the card's own edges.
  int header_min = 0;
  int header_nat = 0;
  // The natural width includes the margins that relayout() put on the header row, so only the
  // card's own padding and border are added below.
  header_.get_preferred_width(header_min, header_nat);
  auto style = get_style_context();
  const Gtk::StateFlags state = style->get_state();
  const Gtk::Border padding = style->get_padding(state);
  const Gtk::Border border = style->get_border(state);
  const double wanted =
      header_nat + padding.get_left() + padding.get_right() + border.get_left() + border.get_right();
  const double room = non_negative(layout_.safe.width - 2 * layout_.margin);
  const double most = std::min(options_.sizing.max_width, room);
  // The upper limit is applied last, so a narrow window beats min_width. With limits 440 and 600,
  // a wanted 522 stays, 300 becomes 440 and 700 becomes 600.
  return round_px(clamp_to(std::max(wanted, options_.sizing.min_width), 0, most));
}

void FormModalTemplate::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // Equal minimum and natural widths make the request exact, so long content cannot widen the
  // card.
  minimum = natural = card_width();
}

void FormModalTemplate::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void FormModalTemplate::get_preferred_height_vfunc(int& minimum, int& natural) const {
  get_preferred_height_for_width_vfunc(card_width(), minimum, natural);
}

void FormModalTemplate::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  int box_min = 0;
  int box_nat = 0;
  Gtk::Box::get_preferred_height_for_width_vfunc(width, box_min, box_nat);
  const double lo = layout_.min_height;
  const double hi = std::max(lo, layout_.max_height);
  // With a safe height of 800 and a factor of 0.9, content of 900 gets 720 and the body scrolls
  // the rest.
  natural = round_px(clamp_to(box_nat, lo, hi));
  // Never less than the header, the footer and the scrolled fields' own
  // least height need: given less, the box would hand its parts negative
  // heights while the window's limit lags behind a resize.
  minimum = std::max(box_min, std::min(natural, round_px(clamp_to(box_min, lo, hi))));
  // The minimum may exceed the limit: with box_min 200 and hi 150, natural starts at 150 and
  // minimum is 200, so natural is raised to 200 because GTK expects it never to be below the
  // minimum.
  natural = std::max(natural, minimum);
}

}  // namespace app
