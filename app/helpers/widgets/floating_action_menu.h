// The floating button of a list screen, in its lower right corner: a round
// main button and, above it, the actions it unfolds (a label chip beside a
// small round button each). The main button's plus turns with the menu's
// run, by 0.75 radian when open, where it shows a cross; each action fades
// in, grows from its lower right corner and slides up on its own eased
// share of the run (FloatingMenuMotion). A chosen action closes the menu
// and runs once the menu has closed. Folded, only the main button takes
// clicks; the frame lets every other click through to the page beneath.
//
// Without actions the main button runs the screen's action itself; while
// the screen prepares that action the button shows a progress ring.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/helpers/widgets/my_text.h"

namespace app {

struct FloatingMenuAction {
  const char* icon = "";       // the small button's icon
  const char* label_key = "";  // the chip's text
  const char* name = "";       // the small button's widget name
  std::function<void()> run;
  // The share of the menu's run over which the action comes in.
  double begin = 0;
  double end = 1;
};

// What the main button shows: a plus (a cross while open), or a progress
// ring while the screen prepares its action.
class FloatingMenuGlyph : public Gtk::DrawingArea {
 public:
  static constexpr int kRingSize = 22;
  static constexpr double kRingStroke = 2;

  FloatingMenuGlyph();
  ~FloatingMenuGlyph() override;

  void set_turn(double radians, bool cross);
  void set_busy(bool busy);
  bool busy() const noexcept { return busy_; }
  bool cross() const noexcept { return cross_; }
  double turn() const noexcept { return turn_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double turn_ = 0;
  bool cross_ = false;
  bool busy_ = false;
  double spin_ = 0;
  guint spin_tick_ = 0;
};

class FloatingActionMenu : public Gtk::Box {
 public:
  // `actions` from the top down; `main_action` runs on the main button when
  // there are none.
  FloatingActionMenu(const char* main_name, UiText main_tooltip, std::vector<FloatingMenuAction> actions,
                     std::function<void()> main_action = {});
  ~FloatingActionMenu() override;

  void toggle();
  // Disabled, neither the main button nor the actions act.
  void set_enabled(bool enabled);
  bool enabled() const noexcept { return enabled_; }
  void set_busy(bool busy) { glyph_.set_busy(busy); }

  bool open() const noexcept { return open_; }
  // The run's value: 0 folded, 1 unfolded.
  double value() const noexcept { return value_; }
  // Whether the run still moves towards open() (or the folded state).
  bool moving() const noexcept { return tick_ != 0; }
  double action_value(std::size_t i) const;
  std::size_t action_count() const noexcept { return rows_.size(); }
  Gtk::Button& main_button() noexcept { return main_; }
  FloatingMenuGlyph& glyph() noexcept { return glyph_; }
  Gtk::Button& action_button(std::size_t i) { return *rows_.at(i)->button; }
  Gtk::Button& action_chip(std::size_t i) { return *rows_.at(i)->chip; }
  // Whether action `i` can be seen and clicked.
  bool action_shown(std::size_t i) const { return rows_.at(i)->row.get_visible(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  struct Row {
    explicit Row(FloatingMenuAction a);
    FloatingMenuAction action;
    Gtk::Box row{Gtk::ORIENTATION_HORIZONTAL, 8};
    std::unique_ptr<Gtk::Button> chip;
    std::unique_ptr<Gtk::Button> button;
    int position = 1;  // counted up from the main button
  };
  void choose(std::size_t i);
  void start_run();
  void step(gint64 now_us);
  void apply_value();

  std::vector<std::unique_ptr<Row>> rows_;
  Gtk::Button main_;
  FloatingMenuGlyph glyph_;
  std::function<void()> main_action_;
  bool open_ = false;
  bool enabled_ = true;
  double value_ = 0;
  double run_from_ = 0;
  gint64 run_start_us_ = -1;
  guint tick_ = 0;
  // The action chosen, run once the menu has folded.
  std::function<void()> after_close_;
};

}  // namespace app
