/*
 * Draws a round main button that unfolds a column of actions above it, or runs a single action
 * when there are none. toggle() flips open_ and starts a run; each frame then goes through step(),
 * which moves value_ between 0 (folded) and 1 (open), and apply_value(), which turns the glyph and
 * finishes the run. on_draw reads value_ to place, scale and fade each row. A chosen action waits
 * in after_close_ until the menu has folded.
 */
#include "app/helpers/widgets/floating_action_menu.h"

#include <gdkmm/frameclock.h>

#include <cmath>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/floating_menu_motion.h"
#include "app/helpers/widgets/kit_css.h"

namespace app {
namespace {

constexpr int kMainSize = 56;
constexpr int kActionSize = 40;
constexpr int kGlyphSize = 24;
// One turn of the progress ring.
constexpr double kSpinMs = 1000;

void style_round(Gtk::Button& button, int size) {
  button.set_size_request(size, size);
  button.set_halign(Gtk::ALIGN_END);
  button.set_valign(Gtk::ALIGN_CENTER);
  // Half the size as radius makes a circle: 28px for the 56 px button.
  set_widget_css(button, "border-radius: " + std::to_string(size / 2) +
                             "px; background: #1E88E5; color: #FFFFFF; padding: 0; min-width: 0;"
                             " min-height: 0;");
}

}  // namespace

// --- the main button's glyph ---------------------------------------------------------

FloatingMenuGlyph::FloatingMenuGlyph() {
  set_size_request(kGlyphSize, kGlyphSize);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
}

FloatingMenuGlyph::~FloatingMenuGlyph() {
  // The callback captures this, so it must not outlive the glyph.
  if (spin_tick_) remove_tick_callback(spin_tick_);
}

void FloatingMenuGlyph::set_turn(double radians, bool cross) {
  if (radians == turn_ && cross == cross_) return;
  turn_ = radians;
  cross_ = cross;
  queue_draw();
}

void FloatingMenuGlyph::set_busy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy_ && !spin_tick_) {
    spin_tick_ =
        add_tick_callback([this, start = gint64{-1}](const Glib::RefPtr<Gdk::FrameClock>& clock) mutable {
          const gint64 now = clock->get_frame_time();
          if (start < 0) start = now;
          spin_ = std::fmod(static_cast<double>(now - start) / 1000.0 / kSpinMs, 1.0) * 2 * M_PI;
          queue_draw();
          return true;
        });
  } else if (!busy_ && spin_tick_) {
    remove_tick_callback(spin_tick_);
    spin_tick_ = 0;
  }
  queue_draw();
}

bool FloatingMenuGlyph::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const Gdk::RGBA colour = get_style_context()->get_color(get_state_flags());
  cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
  cr->translate(w / 2, h / 2);
  if (busy_) {
    // The ring: 22 across its outer edge, its stroke 2 wide.
    const double radius = (kRingSize - kRingStroke) / 2;
    cr->set_line_width(kRingStroke);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    // Three quarters of a circle, leaving a gap that makes the turning visible.
    cr->arc(0, 0, radius, spin_, spin_ + 1.5 * M_PI);
    cr->stroke();
    return true;
  }
  // The same two strokes serve both signs: an extra eighth of a turn makes the plus a cross.
  cr->rotate(turn_ + (cross_ ? M_PI / 4 : 0));
  const double arm = 7;
  cr->set_line_width(2.5);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->move_to(-arm, 0);
  cr->line_to(arm, 0);
  cr->move_to(0, -arm);
  cr->line_to(0, arm);
  cr->stroke();
  return true;
}

// --- the menu ---------------------------------------------------------------------------

FloatingActionMenu::Row::Row(FloatingMenuAction a)
    : action(std::move(a)), chip(std::make_unique<Gtk::Button>()), button(std::make_unique<Gtk::Button>()) {}

FloatingActionMenu::FloatingActionMenu(const char* main_name, UiText main_tooltip,
                                       std::vector<FloatingMenuAction> actions,
                                       std::function<void()> main_action)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), main_action_(std::move(main_action)) {
  set_size_request(220, -1);
  set_halign(Gtk::ALIGN_END);
  set_valign(Gtk::ALIGN_END);
  set_margin_end(44);
  set_margin_bottom(56);
  const std::size_t count = actions.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto row = std::make_unique<Row>(std::move(actions[i]));
    // Counts from the main button upwards: of three actions the first gets 3 and the last, packed
    // right above the button, gets 1.
    row->position = static_cast<int>(count - i);
    row->row.set_halign(Gtk::ALIGN_END);
    // The action has been moved into the row, so from here on it is read from there and not from
    // actions[i].
    auto* text =
        Gtk::make_managed<MyText>(UiText::key(row->action.label_key), MyTextOptions{.font_weight = 600});
    row->chip->add(*text);
    row->chip->set_valign(Gtk::ALIGN_CENTER);
    set_widget_css(*row->chip,
                   "background: @theme_base_color; border-radius: 8px; padding: 4px 10px; min-height: 0;"
                   " box-shadow: 0 2px 4px rgba(0, 0, 0, 0.3);");
    row->button->set_image_from_icon_name(row->action.icon);
    row->button->set_tooltip_text(tr(TrKey(row->action.label_key)));
    row->button->set_name(row->action.name);
    style_round(*row->button, kActionSize);
    row->chip->signal_clicked().connect([this, i] { choose(i); });
    row->button->signal_clicked().connect([this, i] { choose(i); });
    row->row.pack_start(*row->chip, Gtk::PACK_SHRINK);
    row->row.pack_start(*row->button, Gtk::PACK_SHRINK);
    // Has to come before set_no_show_all, after which show_all would pass this row over.
    row->row.show_all();
    // Folded, the actions are neither seen nor hit.
    row->row.set_no_show_all(true);
    row->row.hide();
    pack_start(row->row, Gtk::PACK_SHRINK);
    rows_.push_back(std::move(row));
  }
  main_.set_name(main_name);
  if (!main_tooltip.empty()) main_.set_tooltip_text(main_tooltip.resolve());
  style_round(main_, kMainSize);
  main_.add(glyph_);
  main_.signal_clicked().connect([this] {
    // A busy glyph blocks the main button altogether, so an open menu cannot be folded with it
    // meanwhile.
    if (!enabled_ || glyph_.busy()) return;
    if (rows_.empty()) {
      if (main_action_) main_action_();
      return;
    }
    toggle();
  });
  pack_start(main_, Gtk::PACK_SHRINK);
  main_.show_all();
  show();
}

FloatingActionMenu::~FloatingActionMenu() {
  if (tick_) remove_tick_callback(tick_);
}

double FloatingActionMenu::action_value(std::size_t i) const {
  const Row& row = *rows_.at(i);
  return floating_action_value(value_, row.action.begin, row.action.end);
}

void FloatingActionMenu::toggle() {
  if (rows_.empty()) return;
  // A disabled menu may still fold, never unfold.
  if (!enabled_ && !open_) return;
  open_ = !open_;
  // Opening again before the fold has finished drops the action chosen earlier.
  if (open_) after_close_ = nullptr;
  start_run();
}

void FloatingActionMenu::choose(std::size_t i) {
  if (!enabled_ || !open_) return;
  // Stored before toggle(), because a menu that is not mapped folds within that call and runs the
  // action there.
  after_close_ = rows_.at(i)->action.run;
  toggle();
}

void FloatingActionMenu::set_enabled(bool enabled) {
  enabled_ = enabled;
  main_.set_sensitive(enabled);
  for (auto& row : rows_) row->row.set_sensitive(enabled);
  // Folding still works although enabled_ is already false, since toggle() refuses only to unfold.
  if (!enabled && open_) toggle();
}

void FloatingActionMenu::start_run() {
  // Starting from the current value lets a toggle in mid-run turn back without a jump: folding at
  // 0.6 runs from 0.6 to 0. The -1 makes step() take its start time from the next frame.
  run_from_ = value_;
  run_start_us_ = -1;
  // Needed for folding as well as unfolding, as the rows stay visible until apply_value() hides
  // them at the end.
  for (auto& row : rows_) row->row.show();
  if (!get_mapped()) {
    // Nothing is drawn: the run ends at once.
    value_ = open_ ? 1 : 0;
    apply_value();
    return;
  }
  // A run that is turned round keeps its callback; a second one would step the same values twice
  // per frame.
  if (!tick_) {
    tick_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
      step(clock->get_frame_time());
      // When the run ends, apply_value() removes the callback and sets tick_ to 0, which makes
      // this false.
      return tick_ != 0;
    });
  }
}

void FloatingActionMenu::step(gint64 now_us) {
  if (run_start_us_ < 0) run_start_us_ = now_us;
  const double ms = static_cast<double>(now_us - run_start_us_) / 1000.0;
  value_ = floating_menu_value(run_from_, open_ ? 1 : 0, ms);
  apply_value();
}

void FloatingActionMenu::apply_value() {
  glyph_.set_turn(FloatingMenuMotion::kTurn * value_, open_);
  const double target = open_ ? 1 : 0;
  // Compared exactly, so floating_menu_value has to return the target itself at the end of a run;
  // a value merely close to it would keep the callback going and the rows shown.
  const bool done = value_ == target;
  if (done && tick_) {
    remove_tick_callback(tick_);
    tick_ = 0;
  }
  if (done && !open_) {
    for (auto& row : rows_) row->row.hide();
    // The chosen action runs once the menu has folded.
    if (auto run = std::exchange(after_close_, nullptr)) run();
  }
  queue_draw();
}

bool FloatingActionMenu::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Gtk::Allocation self = get_allocation();
  for (auto& row : rows_) {
    if (!row->row.get_visible()) continue;
    const double v = floating_action_value(value_, row->action.begin, row->action.end);
    const FloatingActionLook look = floating_action_look(v, row->position);
    // A fully faded row is skipped, though it is still shown and keeps its place in the box.
    if (look.opacity <= 0) continue;
    const Gtk::Allocation at = row->row.get_allocation();
    const double right = at.get_x() - self.get_x() + at.get_width();
    const double bottom = at.get_y() - self.get_y() + at.get_height();
    cr->save();
    cr->translate(0, look.down);
    // Scales about the row's bottom right corner, so that corner stays put: with right = 200 and a
    // scale of 0.5, x = 200 stays and x = 100 moves to 150.
    cr->translate(right, bottom);
    cr->scale(look.scale, look.scale);
    cr->translate(-right, -bottom);
    // The row is drawn as one group and faded as a whole; fading its parts one by one would let
    // them show through where they overlap.
    cr->push_group();
    propagate_draw(row->row, cr);
    cr->pop_group_to_source();
    cr->paint_with_alpha(look.opacity);
    cr->restore();
  }
  // Drawn last, so rows sliding past the main button go beneath it.
  propagate_draw(main_, cr);
  return true;
}

}  // namespace app
