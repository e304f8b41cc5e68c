/*
 * Draws the backdrop of the sign-in screens and sizes the card on it to the window. The
 * constructor stacks the background, the scrolling card and the corner buttons in an overlay, with
 * the footer below it. From then on two paths change the look: rebuild_for_theme recolours the
 * parts and replaces the language menu, and on_metrics derives the form and card width from the
 * overlay's width. The latter leaves the resizing to apply_form in an idle callback, since sizes
 * must not change during an allocation.
 */
#include "app/view/auth/auth_layout.h"

#include <glibmm/main.h>

#include <algorithm>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_responsive.h"
#include "app/view/layouts/frame_popups.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {

// The picture scaled to cover the whole area, under a black veil.
class AuthLayout::Background : public Gtk::DrawingArea {
 public:
  explicit Background(FrameAssets& assets) : assets_(assets) {}
  void set_veil(double alpha) {
    veil_ = alpha;
    queue_draw();
  }

 protected:
  // Paints black first, so the area is filled even when no picture is available, and lays the veil
  // over whatever is there.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width();
    const double h = get_allocated_height();
    cr->set_source_rgb(0, 0, 0);
    cr->paint();
    const FrameAssets::Background picture = assets_.background(get_window());
    if (picture.surface) {
      // The larger ratio makes the picture cover both sides. For a 1000x800 area and a 2000x1000
      // picture the ratios are 0.5 and 0.8; 0.8 gives 1600x800, shifted by -300 so that the
      // overhang is cut equally left and right.
      const double scale = std::max(w / picture.width, h / picture.height);
      cr->save();
      cr->translate((w - picture.width * scale) / 2, (h - picture.height * scale) / 2);
      cr->scale(scale, scale);
      cr->set_source(picture.surface, 0, 0);
      cr->paint();
      cr->restore();
    }
    cr->set_source_rgba(0, 0, 0, veil_);
    cr->paint();
    return true;
  }

 private:
  FrameAssets& assets_;
  double veil_ = 0.10;
};

AuthLayout::AuthLayout(FrameContext& frame, Gtk::Widget& child)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ThemeRebuildMixin(*this, frame.customizer),
      frame_(frame),
      background_(std::make_unique<Background>(frame.assets)) {
  add_classes(*this, {"auth-layout"});
  overlay_.add(*background_);

  // No horizontal scrolling; vertically the content can scroll without a scrollbar being drawn.
  card_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  // Lets the card grow with its content, so scrolling starts when the window is too low for it.
  card_.set_propagate_natural_height(true);
  card_.set_halign(Gtk::ALIGN_CENTER);
  card_.set_valign(Gtk::ALIGN_CENTER);
  card_.set_shadow_type(Gtk::SHADOW_NONE);
  add_classes(card_, {"auth-card"});
  // The inner padding sits on the content, so the card's natural height is
  // the content's with it.
  inner_.set_margin_start(24);
  inner_.set_margin_end(24);
  inner_.set_margin_top(24);
  inner_.set_margin_bottom(24);
  inner_.pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  card_.add(inner_);
  overlay_.add_overlay(card_);

  actions_.set_halign(Gtk::ALIGN_END);
  actions_.set_valign(Gtk::ALIGN_START);
  theme_.set_relief(Gtk::RELIEF_NONE);
  add_classes(theme_, {"auth-theme-button"});
  theme_.add(theme_glyph_);
  use_hand_cursor(theme_);
  theme_.signal_clicked().connect([this] { frame_.actions.toggle_theme(); });
  actions_.pack_start(theme_, Gtk::PACK_SHRINK);
  overlay_.add_overlay(actions_);
  overlay_.signal_size_allocate().connect(sigc::mem_fun(*this, &AuthLayout::on_metrics), false);
  ime_.add(overlay_);
  pack_start(ime_, Gtk::PACK_EXPAND_WIDGET);

  // The legal footer stays at the bottom edge, outside the card.
  if (frame_.slots.legal_footer) legal_footer_ = frame_.slots.legal_footer();
  if (legal_footer_) pack_end(*legal_footer_, Gtk::PACK_SHRINK);

  // No width is known yet, so this first call sets the margins of the wide form and leaves the
  // card's size request alone.
  apply_form();
  rebuild_for_theme();
  show_all();
}

// The idle callback captures this, so a pending one must not run after the layout is gone.
AuthLayout::~AuthLayout() {
  resize_idle_.disconnect();
}

void AuthLayout::rebuild_for_theme() {
  const bool dark = frame_.customizer.theme() == ThemeMode::dark;
  set_glyph(theme_glyph_, dark ? Glyph::theme_dark_mode : Glyph::theme_light_mode, 20);
  // White in both themes, because the glyph lies on the darkened picture and not on a themed
  // surface.
  set_widget_css(theme_glyph_, "color: #FFFFFF;");
  theme_.set_tooltip_text(tr(dark ? TrKey("theme_switch_to_light") : TrKey("theme_switch_to_dark")));
  background_->set_veil(dark ? 0.34 : 0.10);
  const std::string surface = dark ? "alpha(@kit_surface, 0.92)" : "alpha(@kit_surface, 0.72)";
  const std::string border = dark ? "alpha(@kit_divider, 0.6)" : "alpha(@kit_divider, 0.35)";
  set_widget_css(card_,
                 "background-color: " + surface + "; border: 1px solid " + border + "; border-radius: 16px;");

  // The old menu is taken out of the box before the assignment below destroys it. The new one is
  // packed after the theme button, so the order of the two stays the same.
  if (language_ && language_->get_parent() == &actions_) actions_.remove(*language_);
  language_ = std::make_unique<LanguagePopup>(frame_, 125, -90, 28);
  actions_.pack_start(*language_, Gtk::PACK_SHRINK);
  actions_.show_all();
}

void AuthLayout::on_metrics(Gtk::Allocation& allocation) {
  const int width = allocation.get_width();
  // Changes of height alone end here; the form and the card depend on the width.
  if (width == last_width_) return;
  last_width_ = width;
  // A window that changes size closes an open language menu instead of
  // leaving it at a stale place.
  if (language_ && language_->is_open()) language_->close();
  const bool narrow = MyScreenMedia::type_from_width(width) == MyScreenMediaType::xs;
  const int margin = narrow ? 16 : 24;
  // In the narrow form a width of 400 gives 400 - 32 = 368; in the wide form 1000 gives 952,
  // capped at 520. The lower bound of 0 keeps a tiny width from giving a negative size.
  const int card_width = std::max(0, std::min(kCardMaxWidth, width - 2 * margin));
  // Going from 1000 to 1200 leaves the card at 520 in the same form, so no callback is scheduled.
  if (narrow == narrow_ && card_width == card_width_) return;
  narrow_ = narrow;
  card_width_ = card_width;
  // Sizes change after this allocation, never inside it.
  resize_idle_.disconnect();
  // Replaces a callback still waiting, so a quick run of size changes ends in one apply_form with
  // the latest values. Returning false makes it run once.
  resize_idle_ = Glib::signal_idle().connect([this] {
    apply_form();
    return false;
  });
}

void AuthLayout::apply_form() {
  const int margin = narrow_ ? 16 : 24;
  card_.set_margin_start(margin);
  card_.set_margin_end(margin);
  card_.set_margin_top(margin);
  card_.set_margin_bottom(margin);
  // The width is -1 until the first allocation has been measured. The height of -1 leaves the card
  // at its natural height.
  if (card_width_ >= 0) card_.set_size_request(card_width_, -1);
  actions_.set_margin_top(narrow_ ? 12 : 24);
  actions_.set_margin_end(narrow_ ? 16 : 24);
  set_widget_css(*this, narrow_ ? "background-color: #000000;" : "");
}

}  // namespace app
