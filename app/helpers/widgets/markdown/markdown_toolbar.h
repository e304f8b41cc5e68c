// The one-line toolbar of the markdown input: a horizontally scrolling row of
// command controls with overflow hints at both ends. It only reports the
// command and the values the user chose; the input applies them.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/popover.h>
#include <gtkmm/revealer.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/helpers/utils/markdown/markdown_commands.h"

namespace app {

using MarkdownTranslate = std::function<std::string(const std::string& key)>;

class MarkdownToolbar : public Gtk::Box {
 public:
  using CommandHandler = std::function<void(MarkdownType, const MarkdownCommandValues&)>;

  MarkdownToolbar(const std::vector<MarkdownType>& commands, MarkdownTranslate translate,
                  CommandHandler on_command, std::function<std::string()> selected_text,
                  std::function<void()> focus_text);
  ~MarkdownToolbar() override;
  MarkdownToolbar(const MarkdownToolbar&) = delete;
  MarkdownToolbar& operator=(const MarkdownToolbar&) = delete;

  // The control of a command: its button, or the button that opens its
  // panel, menu or prompt.
  Gtk::Button* control(MarkdownType type) const;
  // Entries of the heading panel (level 1..6), the colour menu and the size
  // menu, in display order.
  Gtk::Button& heading_entry(int level) { return *heading_entries_.at(level - 1); }
  Gtk::Button& color_entry(std::size_t index) { return *color_entries_.at(index); }
  Gtk::Button& size_entry(std::size_t index) { return *size_entries_.at(index); }
  Gtk::Revealer& heading_panel() { return heading_panel_; }
  // The link and table commands ask for their values through the owner
  // (a dialog of its own), starting from `initial`; the owner hands the
  // chosen values back with apply(). Without an asker they do nothing.
  using ValueAsk = std::function<void(MarkdownType type, MarkdownCommandValues initial)>;
  void set_value_ask(ValueAsk ask) { ask_ = std::move(ask); }
  void apply(MarkdownType type, const MarkdownCommandValues& values) { emit(type, values); }
  // The hints are brought up to date at the next idle moment.
  bool can_scroll_left() const { return left_hint_.get_visible(); }
  bool can_scroll_right() const { return right_hint_.get_visible(); }
  Gtk::ScrolledWindow& scroller() { return scroller_; }
  Gtk::Button& left_hint() { return left_hint_; }
  Gtk::Button& right_hint() { return right_hint_; }

 private:
  Gtk::Button& icon_button(MarkdownType type, const char* icon, const char* tooltip_key);
  void add_heading_panel();
  void add_menu(MarkdownType type, const char* icon, const char* tooltip_key, Gtk::Popover& menu);
  void build_color_menu();
  void build_size_menu();
  void emit(MarkdownType type, const MarkdownCommandValues& values = {});
  void open(Gtk::Popover& popover, Gtk::Widget& anchor);
  void on_popover_closed(Gtk::Popover& popover);
  void sync_overflow();
  void scroll_by(double delta);
  bool on_wheel(GdkEventScroll* event);

  MarkdownTranslate translate_;
  CommandHandler on_command_;
  std::function<std::string()> selected_text_;
  std::function<void()> focus_text_;
  Glib::RefPtr<Gtk::CssProvider> css_;

  Gtk::Button left_hint_;
  Gtk::Button right_hint_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 2};
  std::map<MarkdownType, Gtk::Button*> controls_;

  Gtk::Box heading_box_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Revealer heading_panel_;
  std::vector<Gtk::Button*> heading_entries_;

  Gtk::Popover color_menu_;
  Gtk::Popover size_menu_;
  std::vector<Gtk::Button*> color_entries_;
  std::vector<Gtk::Button*> size_entries_;

  ValueAsk ask_;

  guint scroll_tick_ = 0;
  sigc::connection overflow_idle_;
};

}  // namespace app
