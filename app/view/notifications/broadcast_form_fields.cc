/*
 * Builds the input fields of the broadcast form and the two-step picker for its send time. The
 * text, Markdown and version fields share a text controller with their owner: edits go into it,
 * and a listener brings its changes back to the widget until the field's destructor removes it.
 * The select and platform fields work the other way: they report a choice through a callback and
 * leave their own state alone until the owner sets the new value. The Markdown field shows a short
 * preview and edits the full text in a dialog.
 */
#include "app/view/notifications/broadcast_form_fields.h"

#include <gdkmm/cursor.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/controller/notifications/broadcast_form.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/markdown/markdown_editor_dialog.h"
#include "app/helpers/widgets/one_line_entry.h"
#include "app/helpers/widgets/picker_dialogs.h"

namespace app {
namespace {

// The day in local time, which can differ from the UTC day: 23:30 UTC on the 4th is already the
// 5th in a zone three hours ahead.
CalendarDate date_of(const DateTime& t) {
  const CivilTime c = civil_time(t.to_local());
  return CalendarDate{static_cast<int>(c.year), c.month, c.day};
}

// Stops at the newline that ends the last wanted line, without copying it: "a\nb\nc\nd" with a
// count of 3 gives "a\nb\nc". Shorter text comes back whole, and so does any text when the count
// is zero or less, since the counter starts above it.
std::string first_lines(const std::string& text, int count) {
  std::string out;
  int lines = 0;
  for (char c : text) {
    if (c == '\n' && ++lines == count) break;
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string broadcast_target_option_label(const std::string& target) {
  return broadcast_target_label(target);
}

std::vector<std::string> broadcast_target_options_for_account(bool with_empty) {
  return broadcast_target_options(signed_in_user_root(), true, with_empty);
}

// Asks for the date, then the time; cancelling either one gives no value, so a half-made choice
// never gets out. The context widget is used again after the first wait and must live through both
// dialogs.
Task<std::optional<DateTime>> pick_broadcast_send_at(Gtk::Widget& context, std::optional<DateTime> current) {
  const auto now = std::chrono::system_clock::now();
  // Without a current value the pickers open one hour from now. Near midnight that also moves the
  // suggested date to the next day.
  const DateTime suggested = current ? *current : DateTime::from_time_point(now + std::chrono::hours(1));
  CalendarLimits limits;
  limits.first = date_of(DateTime::from_time_point(now));
  // 31,536,000 seconds are 365 days, so the last day offered is 365 days ahead of today.
  limits.last = date_of(DateTime::from_time_point(now + std::chrono::seconds(31'536'000)));
  auto ask_date = show_app_date_picker(context, date_of(suggested), limits);
  std::optional<CalendarDate> date = co_await std::move(ask_date);
  if (!date) co_return std::nullopt;
  const CivilTime at = civil_time(suggested.to_local());
  auto ask_time = show_app_time_picker(context, TimeOfDay{at.hour, at.minute});
  std::optional<TimeOfDay> time = co_await std::move(ask_time);
  if (!time) co_return std::nullopt;
  char text[32];
  // Zero padding keeps the ISO form: 7 March 2025 at 9:05 becomes "2025-03-07T09:05:00". The text
  // carries no zone, and the seconds are always zero.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00", date->year, date->month, date->day,
                time->hour, time->minute);
  co_return parse_iso_date_time(text);
}

LocaleMap locale_map_from_controllers(const TextController& english, const TextController& russian) {
  return locale_map(english.text(), russian.text());
}

// The order of the body matters: set_value writes to the caption text in shown_, and set_enabled
// works on menu_, so both must exist before those calls. The option_label function is called
// without a check and must not be empty. A value outside the options is still shown, but no menu
// row is marked for it.
BroadcastSelectField::BroadcastSelectField(const UiText& caption, std::string value,
                                           std::vector<std::string> options,
                                           std::function<std::string(const std::string&)> option_label,
                                           std::function<void(const std::string&)> on_change, bool enabled)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      options_(std::move(options)),
      option_label_(std::move(option_label)),
      on_change_(std::move(on_change)) {
  pack_start(*broadcast_form_label(caption), Gtk::PACK_SHRINK);
  box_.set_border_width(12);
  shown_ = Gtk::make_managed<MyText>(UiText::plain(""), MyTextOptions{.ellipsis = true});
  shown_->set_xalign(0);
  box_.pack_start(*shown_, Gtk::PACK_EXPAND_WIDGET);
  auto* arrow = Gtk::make_managed<Gtk::Image>();
  arrow->set_from_icon_name("pan-down-symbolic", Gtk::ICON_SIZE_BUTTON);
  arrow->set_pixel_size(16);
  arrow->set_opacity(160.0 / 255.0);
  box_.pack_end(*arrow, Gtk::PACK_SHRINK);
  // The height repeats what build_menu lays out: 44 pixels a row plus a margin of 6 above and
  // below, so three options give 144. Change the two together. The close function received in
  // on_ready is kept for choose().
  menu_ = std::make_unique<CustomPopupMenu>(
      box_, CustomPopupMenuOptions{
                .menu_builder = [this] { return build_menu(); },
                .offset_y = 4,
                .on_ready = [this](std::function<void()> close) { close_menu_ = std::move(close); },
                .select_menu_height = [this] { return static_cast<double>(options_.size()) * 44 + 6 + 6; },
                .close_on_scroll = true});
  // The cursor belongs to the window, which exists once the menu is realized; the call made from
  // the constructor may come too early to set it.
  menu_->signal_realize().connect([this] { show_cursor(); });
  pack_start(*menu_, Gtk::PACK_SHRINK);
  set_value(std::move(value));
  set_enabled(enabled);
  show_all();
}

BroadcastSelectField::~BroadcastSelectField() = default;

// Shows the value without calling on_change_, so an owner can set it from that callback without
// starting a loop. Rows already built keep their old mark, as build_menu compares with value_ when
// it makes them.
void BroadcastSelectField::set_value(const std::string& value) {
  value_ = value;
  shown_->set_value(UiText::plain(option_label_(value_)));
}

void BroadcastSelectField::set_enabled(bool enabled) {
  enabled_ = enabled;
  // An open menu is closed before the field goes insensitive, so no row stays on offer in a
  // disabled field.
  if (!enabled_ && menu_->is_open()) menu_->close();
  menu_->set_sensitive(enabled_);
  set_widget_css(*menu_, broadcast_field_css(!enabled_));
  show_cursor();
}

// The pointing hand while the field can be opened, the arrow otherwise.
void BroadcastSelectField::show_cursor() {
  if (!menu_->get_realized() || !menu_->get_window()) return;
  menu_->get_window()->set_cursor(Gdk::Cursor::create(get_display(), enabled_ ? "pointer" : "default"));
}

void BroadcastSelectField::tap() {
  if (enabled_) menu_->toggle();
}

bool BroadcastSelectField::menu_open() const {
  return menu_->is_open();
}

Gtk::Button* BroadcastSelectField::entry(const std::string& option) {
  // The stored buttons belong to the menu's last list and may be gone once it is closed, so they
  // are not looked at then.
  if (!menu_->is_open()) return nullptr;
  for (auto& [key, button] : entries_)
    if (key == option) return button;
  return nullptr;
}

Gtk::Widget* BroadcastSelectField::build_menu() {
  // The pointers of the previous list are dropped before new rows are made; entry() would
  // otherwise find an old button first.
  entries_.clear();
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  list->set_margin_top(6);
  list->set_margin_bottom(6);
  for (const auto& option : options_) {
    const bool current = option == value_;
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* text = Gtk::make_managed<MyText>(
        UiText::plain(option_label_(option)),
        MyTextOptions{.type = MyTextType::bodySmall,
                      .font_weight = 600,
                      .color = current ? std::optional<CssColor>(CssColor("#1E88E5")) : std::nullopt});
    text->set_xalign(0);
    row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    if (current) {
      auto* mark = Gtk::make_managed<Gtk::Image>();
      mark->set_from_icon_name("object-select-symbolic", Gtk::ICON_SIZE_BUTTON);
      mark->set_pixel_size(16);
      set_widget_css(*mark, "color: #1E88E5;");
      row->pack_end(*mark, Gtk::PACK_SHRINK);
    }
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_size_request(-1, 44);
    button->add(*row);
    // The option is captured by value, so the handler has its own copy and does not depend on the
    // list it came from.
    button->signal_clicked().connect([this, option] { choose(option); });
    list->pack_start(*button, Gtk::PACK_SHRINK);
    entries_.emplace_back(option, button);
  }
  list->show_all();
  return list;
}

// Reports the choice but does not store it: value_ stays as it was until the owner calls
// set_value. The argument can be the copy held by the clicked row's handler, which may go away
// with the menu, hence the local copy. The callback comes last, and no member is read after it.
void BroadcastSelectField::choose(const std::string& option) {
  // The menu closes first; the owner may rebuild the field from the callback.
  const std::string chosen = option;
  if (close_menu_) close_menu_();
  entries_.clear();
  if (on_change_) on_change_(chosen);
}

// Without a holder the field makes its own controller, so the rest of the code can use holder_
// unchecked. The preview must exist before the listener is added, because refresh() writes to it.
BroadcastMarkdownField::BroadcastMarkdownField(UiText caption, std::shared_ptr<TextController> holder,
                                               bool read_only)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      caption_(std::move(caption)),
      holder_(holder ? std::move(holder) : std::make_shared<TextController>()),
      read_only_(read_only) {
  pack_start(*broadcast_form_label(caption_), Gtk::PACK_SHRINK);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  inner->set_border_width(12);
  preview_ = Gtk::make_managed<MyText>(UiText::plain(""),
                                       MyTextOptions{.type = MyTextType::bodySmall, .max_lines = 3});
  preview_->set_xalign(0);
  inner->pack_start(*preview_, Gtk::PACK_EXPAND_WIDGET);
  // Icons of the theme: a pictograph character needs an emoji font the
  // desktop may not have.
  auto* mark = Gtk::make_managed<Gtk::Image>();
  mark->set_from_icon_name(read_only_ ? "view-reveal-symbolic" : "document-edit-symbolic",
                           Gtk::ICON_SIZE_BUTTON);
  mark->set_pixel_size(16);
  mark->set_valign(Gtk::ALIGN_CENTER);
  set_widget_css(*mark, "color: #1E88E5;");
  inner->pack_end(*mark, Gtk::PACK_SHRINK);
  box_.add(*inner);
  set_widget_css(box_, broadcast_field_css(read_only_));
  // A click released anywhere on the box opens the editor, also when read-only, where it serves
  // for reading the full text. Returning true stops the event from going on to the parent widgets.
  box_.signal_button_release_event().connect([this](GdkEventButton*) {
    open();
    return true;
  });
  pack_start(box_, Gtk::PACK_SHRINK);
  listener_ = holder_->add_listener([this] { refresh(); });
  refresh();
  show_all();
}

// The holder is shared and may outlive the field, while the listener holds a bare pointer to it.
BroadcastMarkdownField::~BroadcastMarkdownField() {
  holder_->remove_listener(listener_);
}

void BroadcastMarkdownField::refresh() {
  // Trimming is for the preview alone; the holder keeps its text untouched. Leading blank lines
  // therefore do not use up the three lines shown, and text of nothing but white space gets the
  // dimmed prompt.
  const std::string text = text::trim(holder_->text());
  if (text.empty()) {
    preview_->set_value(UiText::key("markdown_editor_open"));
    preview_->set_opacity(0.7);
  } else {
    preview_->set_value(UiText::plain(first_lines(text, 3)));
    preview_->set_opacity(1.0);
  }
}

void BroadcastMarkdownField::open() {
  scope_.spawn(run_editor());
}

// The dialog works on a copy of the text taken as it opens. No text in the result leaves the
// holder as it is; otherwise the new text goes into the holder, whose listener updates the
// preview.
Task<void> BroadcastMarkdownField::run_editor() {
  MarkdownEditorOptions options;
  options.title = caption_;
  options.text = holder_->text();
  options.read_only = read_only_;
  options.initial_mode = read_only_ ? MarkdownEditorMode::view : MarkdownEditorMode::split;
  auto edit = show_markdown_editor_dialog(*this, std::move(options));
  std::optional<std::string> text = co_await std::move(edit);
  // The scope dies with the field, so reaching here means it is still shown.
  if (text && !read_only_) holder_->set_text(std::move(*text));
}

namespace {

MyText* hint_text(const char* key) {
  auto* hint = Gtk::make_managed<MyText>(UiText::key(key),
                                         MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
  hint->set_xalign(0);
  hint->set_line_wrap(true);
  return hint;
}

// The entry shows the holder's text and writes its edits back.
TextController::ListenerId bind_entry(Gtk::Entry& entry, TextController& holder) {
  keep_one_line(entry);
  entry.set_text(holder.text());
  // Both directions compare before they write, which ends the round trip. Typing "ab" puts "ab"
  // into the holder, its listener finds the entry already equal, and nothing more is set.
  entry.signal_changed().connect([&entry, &holder] {
    if (entry.get_text() != holder.text()) holder.set_text(entry.get_text());
  });
  // Entry and holder are captured by reference: the caller must remove the returned listener
  // before the entry dies, and keep the holder alive while the entry can still report changes.
  return holder.add_listener([&entry, &holder] {
    if (entry.get_text() != holder.text()) entry.set_text(holder.text());
  });
}

}  // namespace

BroadcastTextField::BroadcastTextField(const UiText& caption, std::shared_ptr<TextController> holder,
                                       bool read_only)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      holder_(holder ? std::move(holder) : std::make_shared<TextController>()) {
  pack_start(*broadcast_form_label(caption), Gtk::PACK_SHRINK);
  // Read-only text can still be selected.
  entry_.set_editable(!read_only);
  broadcast_form_decoration(entry_, read_only);
  listener_ = bind_entry(entry_, *holder_);
  pack_start(entry_, Gtk::PACK_SHRINK);
  show_all();
}

// The listener refers to entry_, so it has to leave a holder that others may keep using.
BroadcastTextField::~BroadcastTextField() {
  holder_->remove_listener(listener_);
}

BroadcastLocaleFields::BroadcastLocaleFields(std::shared_ptr<TextController> title_en,
                                             std::shared_ptr<TextController> title_ru,
                                             std::shared_ptr<TextController> body_en,
                                             std::shared_ptr<TextController> body_ru, bool read_only)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 14) {
  // The pairs in the braces are const, so each is copied into the loop variables and the move
  // takes that copy. English comes before Russian, which fixes the order in titles_, as in bodies_
  // below.
  for (auto [key, holder] : {std::pair{"admin_broadcast_title_en", std::move(title_en)},
                             std::pair{"admin_broadcast_title_ru", std::move(title_ru)}}) {
    auto* title = Gtk::make_managed<BroadcastTextField>(UiText::key(key), std::move(holder), read_only);
    pack_start(*title, Gtk::PACK_SHRINK);
    titles_.push_back(title);
  }
  for (auto [key, holder] : {std::pair{"admin_broadcast_body_en", std::move(body_en)},
                             std::pair{"admin_broadcast_body_ru", std::move(body_ru)}}) {
    auto* body = Gtk::make_managed<BroadcastMarkdownField>(UiText::key(key), std::move(holder), read_only);
    pack_start(*body, Gtk::PACK_SHRINK);
    bodies_.push_back(body);
  }
  show_all();
}

// A tick reports the set that would result, but selected_ changes only in set_selected. With "web"
// selected, ticking "linux" reports both, and the owner must pass that set back, or the next tick
// starts again from "web" alone.
BroadcastPlatformsField::BroadcastPlatformsField(std::set<std::string> selected,
                                                 std::function<void(std::set<std::string>)> on_change)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      selected_(std::move(selected)),
      on_change_(std::move(on_change)) {
  pack_start(*broadcast_form_label(UiText::key("admin_broadcast_platforms")), Gtk::PACK_SHRINK);
  auto* hint = hint_text("admin_broadcast_platforms_hint");
  hint->set_margin_bottom(4);
  pack_start(*hint, Gtk::PACK_SHRINK);
  auto* chips = Gtk::make_managed<Gtk::FlowBox>();
  chips->set_selection_mode(Gtk::SELECTION_NONE);
  chips->set_column_spacing(8);
  chips->set_row_spacing(8);
  chips->set_max_children_per_line(6);
  chips->set_homogeneous(false);
  // The order here must match the keys in set_selected, which pairs chips with platforms by index.
  for (const char* key : {"web", "android", "ios", "linux", "windows", "macos"}) {
    const std::string platform = key;
    auto* chip = Gtk::make_managed<BroadcastLabeledCheckbox>(
        selected_.count(platform) > 0, broadcast_platform_label(platform), [this, platform](bool on) {
          // Starting from a copy of the whole set carries along names that have no chip, so a tick
          // does not drop them.
          std::set<std::string> next = selected_;
          if (on)
            next.insert(platform);
          else
            next.erase(platform);
          if (on_change_) on_change_(std::move(next));
        });
    chips->add(*chip);
    chips_.push_back(chip);
  }
  pack_start(*chips, Gtk::PACK_SHRINK);
  show_all();
}

void BroadcastPlatformsField::set_selected(std::set<std::string> selected) {
  selected_ = std::move(selected);
  static const char* keys[] = {"web", "android", "ios", "linux", "windows", "macos"};
  // A platform missing from the set has its chip cleared, so the new set replaces the old one
  // rather than adding to it.
  for (std::size_t i = 0; i < chips_.size(); ++i) chips_[i]->set_value(selected_.count(keys[i]) > 0);
}

BroadcastVersionField::BroadcastVersionField(std::shared_ptr<TextController> holder)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      holder_(holder ? std::move(holder) : std::make_shared<TextController>()) {
  pack_start(*broadcast_form_label(UiText::key("admin_broadcast_version")), Gtk::PACK_SHRINK);
  auto* hint = hint_text("admin_broadcast_version_hint");
  hint->set_margin_bottom(4);
  pack_start(*hint, Gtk::PACK_SHRINK);
  // An example of the form, shown while the entry is empty; it never becomes the holder's text.
  // What is typed goes to the holder without a check of its form here.
  entry_.set_placeholder_text("1.6.0");
  broadcast_form_decoration(entry_);
  listener_ = bind_entry(entry_, *holder_);
  pack_start(entry_, Gtk::PACK_SHRINK);
  show_all();
}

// As in the other text fields, the listener must go before the entry it writes to.
BroadcastVersionField::~BroadcastVersionField() {
  holder_->remove_listener(listener_);
}

}  // namespace app
