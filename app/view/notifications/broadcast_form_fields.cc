#include "app/view/notifications/broadcast_form_fields.h"

#include <algorithm>

#include "app/controller/notifications/broadcast_form.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/markdown/markdown_editor_dialog.h"

namespace app {
namespace {

// #4A6078 at alpha 36 of 255, or 18 for read-only and disabled fields.
std::string field_css(bool read_only) {
  return std::string("background-color: rgba(74, 96, 120, ") + (read_only ? "0.07" : "0.14") +
         "); background-image: none; border: none; box-shadow: none; border-radius: 8px;";
}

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

MyText* broadcast_form_label(const UiText& text) {
  auto* label = Gtk::make_managed<MyText>(text, MyTextOptions{.font_weight = 600});
  label->set_xalign(0);
  return label;
}

void broadcast_form_decoration(Gtk::Widget& field, bool read_only) {
  set_widget_css(field, field_css(read_only));
}

std::string broadcast_target_option_label(const std::string& target) {
  return target.empty() ? "\u2014" : tr(TrKey(broadcast_target_option_key(target)));
}

BroadcastLabeledCheckbox::BroadcastLabeledCheckbox(bool value, const std::string& label,
                                                   std::function<void(bool)> on_change) {
  box_.set_active(value);
  // The row takes the taps, not the box.
  box_.set_can_focus(false);
  box_.signal_button_press_event().connect([this](GdkEventButton*) { return true; }, false);
  row_.pack_start(box_, Gtk::PACK_SHRINK);
  if (!label.empty()) {
    auto* text = Gtk::make_managed<MyText>(UiText::plain(label),
                                           MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 500});
    text->set_xalign(0);
    row_.pack_start(*text, Gtk::PACK_SHRINK);
  }
  add(row_);
  signal_button_release_event().connect([this](GdkEventButton*) {
    tap();
    return true;
  });
  set_on_change(std::move(on_change));
  show_all();
}

void BroadcastLabeledCheckbox::set_value(bool value) {
  box_.set_active(value);
}

void BroadcastLabeledCheckbox::set_on_change(std::function<void(bool)> on_change) {
  on_change_ = std::move(on_change);
  box_.set_sensitive(static_cast<bool>(on_change_));
}

void BroadcastLabeledCheckbox::tap() {
  if (on_change_) on_change_(!box_.get_active());
}

BroadcastSelectField::BroadcastSelectField(const UiText& caption, std::string value,
                                           std::vector<std::string> options,
                                           std::function<std::string(const std::string&)> option_label,
                                           std::function<void(const std::string&)> on_change, bool enabled)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), on_change_(std::move(on_change)) {
  pack_start(*broadcast_form_label(caption), Gtk::PACK_SHRINK);
  for (const auto& option : options) combo_.append(option, option_label(option));
  // A value outside the options is still shown with its label.
  if (std::find(options.begin(), options.end(), value) == options.end())
    combo_.append(value, option_label(value));
  set_value(value);
  combo_.set_sensitive(enabled);
  combo_.signal_changed().connect([this] {
    if (!quiet_ && on_change_) on_change_(combo_.get_active_id());
  });
  pack_start(combo_, Gtk::PACK_SHRINK);
}

void BroadcastSelectField::set_value(const std::string& value) {
  quiet_ = true;
  combo_.set_active_id(value);
  quiet_ = false;
}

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
  auto* mark = Gtk::make_managed<MyText>(UiText::plain(read_only_ ? "\U0001F441" : "\u270E"),
                                         MyTextOptions{.color = CssColor("#1E88E5")});
  inner->pack_end(*mark, Gtk::PACK_SHRINK);
  box_.add(*inner);
  set_widget_css(box_, field_css(read_only_));
  box_.signal_button_release_event().connect([this](GdkEventButton*) {
    open();
    return true;
  });
  pack_start(box_, Gtk::PACK_SHRINK);
  listener_ = holder_->add_listener([this] { refresh(); });
  refresh();
  show_all();
}

BroadcastMarkdownField::~BroadcastMarkdownField() {
  holder_->remove_listener(listener_);
}

void BroadcastMarkdownField::refresh() {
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

}  // namespace app
