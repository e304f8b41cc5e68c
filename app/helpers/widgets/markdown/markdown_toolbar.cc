/*
 * Builds a scrolling row of command buttons and reports the user's choices through one handler.
 * The constructor walks the requested commands and gives each a plain button, the heading panel, a
 * menu or a prompt. Choices end in emit; link and table first go to the value asker, and the owner
 * returns the answer through apply. The hint buttons, the wheel handler and the animation all move
 * the scroller's one horizontal adjustment, and its changes schedule sync_overflow, which shows or
 * hides the hints.
 */
#include "app/helpers/widgets/markdown/markdown_toolbar.h"

#include <gdkmm/frameclock.h>
#include <gdkmm/general.h>
#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/grid.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "app/helpers/widgets/markdown/markdown_tags.h"

namespace app {
namespace {

constexpr int kToolbarHeight = 44;
constexpr int kIconSize = 18;
constexpr int kMenuItemHeight = 48;
// In microseconds, the unit of g_get_monotonic_time, so a hint click scrolls for 0.22 seconds.
constexpr gint64 kScrollAnimationUs = 220'000;
constexpr double kWheelStep = 50;

// Describes a button drawn from the table below. Heading, colour and font size have no row there
// and get their icon and tooltip where they are added.
struct Tool {
  MarkdownType type;
  const char* icon;      // symbolic icon of the theme
  const char* fallback;  // shown when the theme lacks the icon
  const char* tooltip_key;
};

// The order here does not set the order on screen; the constructor's `commands` does. An empty
// icon name makes set_icon use the fallback text.
constexpr std::array<Tool, 13> kTools{{
    {MarkdownType::bold, "format-text-bold-symbolic", "B", "markdown_editor_bold"},
    {MarkdownType::italic, "format-text-italic-symbolic", "I", "markdown_editor_italic"},
    {MarkdownType::strikethrough, "format-text-strikethrough-symbolic", "S", "markdown_editor_strikethrough"},
    {MarkdownType::link, "insert-link-symbolic", "\xF0\x9F\x94\x97", "markdown_editor_link"},
    {MarkdownType::list, "view-list-bullet-symbolic", "\u2022", "markdown_editor_list"},
    {MarkdownType::code, "", "</>", "markdown_editor_code"},
    {MarkdownType::blockquote, "format-indent-more-symbolic", "\u201C", "markdown_editor_quote"},
    {MarkdownType::separator, "view-more-horizontal-symbolic", "\u2015", "markdown_editor_separator"},
    {MarkdownType::image, "insert-image-symbolic", "img", "markdown_editor_image"},
    {MarkdownType::table, "x-office-spreadsheet-symbolic", "\u25A6", "markdown_editor_table"},
    {MarkdownType::alignLeft, "format-justify-left-symbolic", "\u2190", "markdown_editor_align_left"},
    {MarkdownType::alignCenter, "format-justify-center-symbolic", "\u2194", "markdown_editor_align_center"},
    {MarkdownType::alignRight, "format-justify-right-symbolic", "\u2192", "markdown_editor_align_right"},
}};

struct NamedColor {
  const char* label_key;
  const char* hex;
};

// The hex string serves twice: it paints the dot in the menu and is the value sent with the
// command.
constexpr std::array<NamedColor, 6> kColors{{
    {"markdown_editor_color_primary", "#1E88E5"},
    {"markdown_editor_color_secondary", "#4A6078"},
    {"markdown_editor_color_success", "#2E7D32"},
    {"markdown_editor_color_danger", "#DC3545"},
    {"markdown_editor_color_warning", "#FFB74D"},
    {"markdown_editor_color_info", "#64B5F6"},
}};

constexpr std::array<int, 5> kSizes{14, 16, 18, 22, 28};

// The result points into kTools and stays valid for the whole program; it is null for a type
// without a row. The constructor uses the link and table results unchecked, so those two rows must
// stay.
const Tool* tool_of(MarkdownType type) {
  for (const Tool& t : kTools) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

Glib::RefPtr<Gtk::CssProvider> toolbar_css() {
  auto css = Gtk::CssProvider::create();
  css->load_from_data(
      ".markdown-tool { color: #1E88E5; padding: 4px 6px; min-height: 0; min-width: 0; }"
      ".markdown-heading-panel { background-color: rgba(30, 136, 229, 0.063); border-radius: 6px; }"
      ".markdown-hint { color: rgba(30, 136, 229, 0.78); padding: 0; min-width: 32px; }");
  return css;
}

// A provider added to a style context affects that widget alone, not its children, so each widget
// that uses a class of toolbar_css has to pass through here.
void style(Gtk::Widget& widget, const Glib::RefPtr<Gtk::CssProvider>& css, const char* css_class) {
  widget.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  widget.get_style_context()->add_class(css_class);
}

// A label drawn bold at `px` pixels; the text is set as text, not markup.
Gtk::Label& sized_label(const std::string& text, int px, bool bold) {
  auto& label = *Gtk::make_managed<Gtk::Label>(text);
  Pango::AttrList attrs;
  // Absolute sizes are in Pango units: 15 px becomes 15 * 1024 = 15360.
  auto size = Pango::Attribute::create_attr_size_absolute(px * PANGO_SCALE);
  attrs.insert(size);
  if (bold) {
    auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
    attrs.insert(weight);
  }
  label.set_attributes(attrs);
  return label;
}

void set_icon(Gtk::Button& button, const char* icon, const char* fallback) {
  // The empty name is ruled out before the theme is asked. `icon` may be empty but not null, since
  // its first character is read.
  if (*icon && Gtk::IconTheme::get_default()->has_icon(icon)) {
    auto& image = *Gtk::make_managed<Gtk::Image>();
    image.set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    image.set_pixel_size(kIconSize);
    button.set_image(image);
    button.set_always_show_image(true);
  } else {
    button.add(sized_label(fallback, 14, true));
  }
}

}  // namespace

MarkdownToolbar::MarkdownToolbar(const std::vector<MarkdownType>& commands, MarkdownTranslate translate,
                                 CommandHandler on_command, std::function<std::string()> selected_text,
                                 std::function<void()> focus_text)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4),
      translate_(translate ? std::move(translate) : [](const std::string& key) { return key; }),
      on_command_(std::move(on_command)),
      selected_text_(std::move(selected_text)),
      focus_text_(std::move(focus_text)),
      css_(toolbar_css()) {
  set_size_request(-1, kToolbarHeight);
  for (auto* hint : {&left_hint_, &right_hint_}) {
    hint->set_relief(Gtk::RELIEF_NONE);
    hint->set_focus_on_click(false);
    // Without this, a show_all on a parent would reveal both hints; their visibility belongs to
    // sync_overflow.
    hint->set_no_show_all(true);
    hint->set_size_request(32, kToolbarHeight);
    style(*hint, css_, "markdown-hint");
  }
  set_icon(left_hint_, "pan-start-symbolic", "\u25C0");
  set_icon(right_hint_, "pan-end-symbolic", "\u25B6");
  // One click moves the row by 70% of its visible width, held within 80..220 px: a width of 200
  // moves 140, 100 moves 80 (not 70) and 500 moves 220 (not 350).
  left_hint_.signal_clicked().connect(
      [this] { scroll_by(-std::clamp(scroller_.get_hadjustment()->get_page_size() * 0.7, 80.0, 220.0)); });
  right_hint_.signal_clicked().connect(
      [this] { scroll_by(std::clamp(scroller_.get_hadjustment()->get_page_size() * 0.7, 80.0, 220.0)); });

  // The external policy shows no scrollbar and does not force the scroller to the width of its
  // content, so the toolbar can be narrower than its buttons.
  scroller_.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
  scroller_.set_hexpand(true);
  scroller_.add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  // `false` connects on_wheel ahead of the scroller's default handler, so returning true keeps
  // that handler from scrolling a second time.
  scroller_.signal_scroll_event().connect(sigc::mem_fun(*this, &MarkdownToolbar::on_wheel), false);
  row_.set_valign(Gtk::ALIGN_CENTER);
  scroller_.add(row_);
  auto adjustment = scroller_.get_hadjustment();
  // The scroll metrics change while the toolbar is being allocated, when
  // showing or hiding a hint would upset the layout: the hints follow at
  // the next idle moment.
  auto later = [this] {
    // A burst of adjustment signals shares one pending idle call. The callback returns false,
    // which ends the connection and lets the next change schedule a new one.
    if (!overflow_idle_.connected()) {
      overflow_idle_ = Glib::signal_idle().connect([this] {
        sync_overflow();
        return false;
      });
    }
  };
  adjustment->signal_value_changed().connect(later);
  adjustment->signal_changed().connect(later);

  pack_start(left_hint_, Gtk::PACK_SHRINK);
  pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(right_hint_, Gtk::PACK_SHRINK);

  // Both menus are filled whether or not `commands` asks for them, so color_entry and size_entry
  // work in either case.
  build_color_menu();
  build_size_menu();
  for (Gtk::Popover* popover : {&color_menu_, &size_menu_}) {
    popover->signal_closed().connect([this, popover] { on_popover_closed(*popover); });
  }
  for (MarkdownType type : commands) {
    switch (type) {
      case MarkdownType::heading:
        add_heading_panel();
        break;
      case MarkdownType::color:
        add_menu(type, "color-select-symbolic", "markdown_editor_text_color", color_menu_);
        break;
      case MarkdownType::fontSize:
        add_menu(type, "", "markdown_editor_text_size", size_menu_);
        break;
      case MarkdownType::link:
        icon_button(type, tool_of(type)->icon, tool_of(type)->tooltip_key).signal_clicked().connect([this] {
          MarkdownCommandValues initial;
          // The selection is read at the click, not when the toolbar is built. ask_ is also looked
          // up then, so set_value_ask may be called after construction.
          initial.selected_text = selected_text_ ? selected_text_() : std::string();
          if (ask_) ask_(MarkdownType::link, std::move(initial));
        });
        break;
      case MarkdownType::table:
        icon_button(type, tool_of(type)->icon, tool_of(type)->tooltip_key).signal_clicked().connect([this] {
          if (ask_) ask_(MarkdownType::table, MarkdownCommandValues{});
        });
        break;
      default:
        // A type with neither a case above nor a row in kTools gets no button, and control() then
        // returns null for it.
        if (const Tool* tool = tool_of(type)) {
          icon_button(type, tool->icon, tool->tooltip_key).signal_clicked().connect([this, type] {
            emit(type);
          });
        }
        break;
    }
  }
}

MarkdownToolbar::~MarkdownToolbar() {
  // The idle callback captures `this`; left connected, it could run after the toolbar is gone.
  overflow_idle_.disconnect();
}

Gtk::Button* MarkdownToolbar::control(MarkdownType type) const {
  const auto found = controls_.find(type);
  return found == controls_.end() ? nullptr : found->second;
}

Gtk::Button& MarkdownToolbar::icon_button(MarkdownType type, const char* icon, const char* tooltip_key) {
  auto& button = *Gtk::make_managed<Gtk::Button>();
  const Tool* tool = tool_of(type);
  // Types without a kTools row fall back to "Aa": font size does so every time because its icon
  // name is empty, colour only when the theme lacks the icon.
  set_icon(button, icon, tool ? tool->fallback : "Aa");
  button.set_relief(Gtk::RELIEF_NONE);
  // The text keeps the focus and its selection while the toolbar is used.
  button.set_focus_on_click(false);
  button.set_tooltip_text(translate_(tooltip_key));
  style(button, css_, "markdown-tool");
  row_.pack_start(button, Gtk::PACK_SHRINK);
  // Holds a plain pointer, as the row owns the managed button. If a type is added twice, the later
  // button replaces the earlier one here.
  controls_[type] = &button;
  return button;
}

// Two widgets take turns in heading_box_: the "H#" button, and a revealer holding H1 to H6 plus a
// collapse button. Opening hides the button before the panel slides out; collapsing slides the
// panel in and shows the button again.
void MarkdownToolbar::add_heading_panel() {
  auto& collapsed = *Gtk::make_managed<Gtk::Button>();
  collapsed.add(sized_label("H#", 15, true));
  collapsed.set_relief(Gtk::RELIEF_NONE);
  collapsed.set_focus_on_click(false);
  collapsed.set_tooltip_text(translate_("markdown_editor_heading"));
  style(collapsed, css_, "markdown-tool");
  controls_[MarkdownType::heading] = &collapsed;

  auto& entries = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  style(entries, css_, "markdown-heading-panel");
  for (int level = 1; level <= 6; ++level) {
    auto& entry = *Gtk::make_managed<Gtk::Button>();
    // Higher levels are drawn smaller: 18 - level gives 17 px for H1 and 12 px for H6.
    entry.add(sized_label("H" + std::to_string(level), 18 - level, true));
    entry.set_relief(Gtk::RELIEF_NONE);
    entry.set_focus_on_click(false);
    style(entry, css_, "markdown-tool");
    // Choosing a level leaves the panel open; only the collapse button closes it.
    entry.signal_clicked().connect([this, level] {
      MarkdownCommandValues values;
      values.title_size = level;
      emit(MarkdownType::heading, values);
    });
    entries.pack_start(entry, Gtk::PACK_SHRINK);
    // Entries must be added in level order, because heading_entry(level) reads index level - 1.
    heading_entries_.push_back(&entry);
  }
  auto& collapse = *Gtk::make_managed<Gtk::Button>();
  set_icon(collapse, "pan-start-symbolic", "\u00D7");
  collapse.set_relief(Gtk::RELIEF_NONE);
  collapse.set_focus_on_click(false);
  style(collapse, css_, "markdown-tool");
  entries.pack_start(collapse, Gtk::PACK_SHRINK);

  heading_panel_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_RIGHT);
  heading_panel_.add(entries);
  // The capture refers to the managed button itself rather than to the local name, so it stays
  // valid after this method returns, for as long as heading_box_ holds the button.
  collapsed.signal_clicked().connect([this, &collapsed] {
    collapsed.hide();
    heading_panel_.set_reveal_child(true);
  });
  collapse.signal_clicked().connect([this, &collapsed] {
    heading_panel_.set_reveal_child(false);
    collapsed.show();
  });
  heading_box_.pack_start(collapsed, Gtk::PACK_SHRINK);
  heading_box_.pack_start(heading_panel_, Gtk::PACK_SHRINK);
  row_.pack_start(heading_box_, Gtk::PACK_SHRINK);
}

void MarkdownToolbar::add_menu(MarkdownType type, const char* icon, const char* tooltip_key,
                               Gtk::Popover& menu) {
  auto& button = icon_button(type, icon, tooltip_key);
  // `menu` is captured by reference and so must live as long as the button; the callers pass
  // members of the toolbar.
  button.signal_clicked().connect([this, &menu, &button] { open(menu, button); });
}

void MarkdownToolbar::open(Gtk::Popover& popover, Gtk::Widget& anchor) {
  // A popover follows its anchor only while it is open: one that tracks a
  // widget outside a real window (an off-screen preview) upsets GDK.
  popover.set_relative_to(anchor);
  popover.popup();
}

void MarkdownToolbar::on_popover_closed(Gtk::Popover& popover) {
  // Undoes the anchoring made by open(), which sets it anew each time the popover is shown.
  gtk_popover_set_relative_to(popover.gobj(), nullptr);
  // Dismissing a menu or prompt hands the focus back to the text.
  if (focus_text_) focus_text_();
}

void MarkdownToolbar::build_color_menu() {
  auto& list = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (const NamedColor& c : kColors) {
    auto& entry = *Gtk::make_managed<Gtk::Button>();
    entry.set_relief(Gtk::RELIEF_NONE);
    entry.set_size_request(-1, kMenuItemHeight);
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto& dot = *Gtk::make_managed<Gtk::DrawingArea>();
    dot.set_size_request(16, 16);
    dot.set_valign(Gtk::ALIGN_CENTER);
    const Gdk::RGBA fill(c.hex);
    dot.signal_draw().connect([&dot, fill](const Cairo::RefPtr<Cairo::Context>& cr) {
      const double r = std::min(dot.get_allocated_width(), dot.get_allocated_height()) / 2.0;
      // The radius is half a pixel short so that the 1 px outline stays inside the area: at 16 by
      // 16, r is 8, the path runs at 7.5 and the stroke covers 7 to 8.
      cr->arc(r, r, r - 0.5, 0, 2 * M_PI);
      Gdk::Cairo::set_source_rgba(cr, fill);
      // Keeps the path after filling, so the stroke below outlines the same circle.
      cr->fill_preserve();
      // The outline takes the theme's text colour at 40% opacity, read at each draw so that it
      // follows theme changes.
      Gdk::RGBA border = dot.get_style_context()->get_color(dot.get_state_flags());
      border.set_alpha(0.4);
      Gdk::Cairo::set_source_rgba(cr, border);
      cr->set_line_width(1);
      cr->stroke();
      return true;
    });
    row.pack_start(dot, Gtk::PACK_SHRINK);
    row.pack_start(*Gtk::make_managed<Gtk::Label>(translate_(c.label_key)), Gtk::PACK_SHRINK);
    entry.add(row);
    const std::string hex = c.hex;
    entry.signal_clicked().connect([this, hex] {
      color_menu_.popdown();
      MarkdownCommandValues values;
      values.color_hex = hex;
      emit(MarkdownType::color, values);
    });
    list.pack_start(entry, Gtk::PACK_SHRINK);
    color_entries_.push_back(&entry);
  }
  // popup() shows the popover but not the widgets inside it, so the list is made visible once
  // here.
  list.show_all();
  color_menu_.add(list);
}

void MarkdownToolbar::build_size_menu() {
  auto& list = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (int px : kSizes) {
    auto& entry = *Gtk::make_managed<Gtk::Button>();
    entry.set_relief(Gtk::RELIEF_NONE);
    entry.set_size_request(64, kMenuItemHeight);
    // The number is drawn near the size it stands for, but within 14..22 px: 28 is drawn at 22,
    // while the command still carries 28.
    entry.add(sized_label(std::to_string(px), std::clamp(px, 14, 22), false));
    entry.signal_clicked().connect([this, px] {
      size_menu_.popdown();
      MarkdownCommandValues values;
      values.font_size = px;
      emit(MarkdownType::fontSize, values);
    });
    list.pack_start(entry, Gtk::PACK_SHRINK);
    size_entries_.push_back(&entry);
  }
  list.show_all();
  size_menu_.add(list);
}

// The common end of button clicks, menu entries and apply(); without a handler the command is
// dropped.
void MarkdownToolbar::emit(MarkdownType type, const MarkdownCommandValues& values) {
  if (on_command_) on_command_(type, values);
}

void MarkdownToolbar::sync_overflow() {
  auto adj = scroller_.get_hadjustment();
  // How far the row can scroll. With a content width of 600 and a page of 400 it is 200: at
  // position 0 only the right hint shows, at 100 both, at 200 only the left.
  const double extent = adj->get_upper() - adj->get_page_size() - adj->get_lower();
  const double position = adj->get_value() - adj->get_lower();
  // One pixel of slack keeps fractional positions at either end from showing a hint with nothing
  // left to scroll to.
  const bool left = position > 1;
  const bool right = extent > 1 && position < extent - 1;
  // Set only on a change: a hint that appears or goes alters the scroller's width, which changes
  // the adjustment and schedules another pass.
  if (left != left_hint_.get_visible()) left_hint_.set_visible(left);
  if (right != right_hint_.get_visible()) right_hint_.set_visible(right);
}

void MarkdownToolbar::scroll_by(double delta) {
  auto adj = scroller_.get_hadjustment();
  const double from = adj->get_value();
  const double to = std::clamp(from + delta, adj->get_lower(), adj->get_upper() - adj->get_page_size());
  // A new click replaces a running animation and starts from wherever the row is now. The id is
  // zeroed at once so that the same callback is not removed twice.
  if (scroll_tick_) scroller_.remove_tick_callback(scroll_tick_);
  scroll_tick_ = 0;
  if (to == from) return;
  const gint64 start = g_get_monotonic_time();
  // The animation stops when something else (the wheel, a key) moves the row.
  auto last = std::make_shared<double>(from);
  scroll_tick_ =
      scroller_.add_tick_callback([this, adj, from, to, start, last](const Glib::RefPtr<Gdk::FrameClock>&) {
        if (std::abs(adj->get_value() - *last) > 0.5) {
          // Returning false removes the tick callback, so the id is cleared first; otherwise the
          // next scroll_by would try to remove one that no longer exists.
          scroll_tick_ = 0;
          return false;
        }
        const double t = std::min(1.0, double(g_get_monotonic_time() - start) / kScrollAnimationUs);
        // Fast at first, then slowing: after 110 ms t is 0.5 and eased is 1 - 0.125 = 0.875, so a
        // 200 px scroll has already covered 175 px.
        const double eased = 1 - std::pow(1 - t, 3);  // ease-out
        *last = from + (to - from) * eased;
        adj->set_value(*last);
        if (t < 1) return true;
        scroll_tick_ = 0;
        return false;
      });
}

bool MarkdownToolbar::on_wheel(GdkEventScroll* event) {
  double delta = 0;
  switch (event->direction) {
    case GDK_SCROLL_SMOOTH:
      // Both axes are added, so an ordinary vertical wheel moves the horizontal row: a delta_y of
      // 1.5 scrolls by 75 px.
      delta = (event->delta_x + event->delta_y) * kWheelStep;
      break;
    case GDK_SCROLL_UP:
    case GDK_SCROLL_LEFT:
      delta = -kWheelStep;
      break;
    case GDK_SCROLL_DOWN:
    case GDK_SCROLL_RIGHT:
      delta = kWheelStep;
      break;
  }
  auto adj = scroller_.get_hadjustment();
  const double to =
      std::clamp(adj->get_value() + delta, adj->get_lower(), adj->get_upper() - adj->get_page_size());
  // At the end of the row nothing moves, and returning false leaves the event to other handlers.
  if (to == adj->get_value()) return false;
  adj->set_value(to);
  return true;
}

}  // namespace app
