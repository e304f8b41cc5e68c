/*
 * Builds the shared pieces of the catalogue dialogs: titled fields, section headers, list rows, a
 * delete button, time lines and the frame around a list. CatalogListArea switches between three
 * named pages: a spinner, the rows, and a message with an optional retry button. Its show_ methods
 * change the page and keep the spinner running only while loading. The widget builders return
 * managed widgets, which belong to the container they are packed into; finish_catalog_list hands
 * over a unique_ptr instead.
 */
#include "app/helpers/widgets/admin/catalog_form_parts.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <cstdio>

#include "app/helpers/widgets/kit_css.h"

namespace app {

Gtk::Widget* catalog_field(const UiText& title, QuenloTextField& field, bool read_only) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  box->pack_start(*Gtk::make_managed<MyText>(title, MyTextOptions{.font_weight = 600}), Gtk::PACK_SHRINK);
  box->pack_start(field, Gtk::PACK_SHRINK);
  if (read_only) {
    // Not editable rather than insensitive: the text can still be selected and copied, and the
    // lower opacity marks the field as locked.
    field.entry().set_editable(false);
    field.set_opacity(0.7);
  }
  return box;
}

QuenloTextField* catalog_text_field(UiText hint, QuenloTextFieldOptions options) {
  options.hint = std::move(hint);
  return Gtk::make_managed<QuenloTextField>(std::move(options));
}

Gtk::Widget* catalog_section_header(const UiText& title) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_margin_top(20);
  row->set_margin_bottom(12);
  auto* left = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  auto* right = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  left->set_valign(Gtk::ALIGN_CENTER);
  right->set_valign(Gtk::ALIGN_CENTER);
  // Both lines expand and the title does not, so they share the spare width equally and the title
  // stays centred.
  row->pack_start(*left, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*Gtk::make_managed<MyText>(title, MyTextOptions{.font_weight = 700}), Gtk::PACK_SHRINK);
  row->pack_start(*right, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

CatalogListArea::CatalogListArea(int height)
    : empty_(UiText{}, MyTextOptions{.muted = true}),
      retry_(FormButtonOptions{.label = UiText::key("refresh")}) {
  set_size_request(-1, height);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  spinner_.set_valign(Gtk::ALIGN_CENTER);
  spinner_.set_size_request(24, 24);
  add(spinner_, "loading");
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_ = scroller;
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(rows_);
  add(*scroller, "rows");
  auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  empty->set_halign(Gtk::ALIGN_CENTER);
  empty->set_valign(Gtk::ALIGN_CENTER);
  empty_.set_halign(Gtk::ALIGN_CENTER);
  retry_.set_halign(Gtk::ALIGN_CENTER);
  empty->pack_start(empty_, Gtk::PACK_SHRINK);
  empty->pack_start(retry_, Gtk::PACK_SHRINK);
  add(*empty, "empty");
  // A stack switches only to a child that is visible, so the pages are shown here; retry_ is shown
  // along with them and has to be hidden again afterwards.
  show_all();
  retry_.hide();
}

// Rows already there stay packed behind the spinner until show_rows or show_empty removes them.
void CatalogListArea::show_loading() {
  spinner_.start();
  set_visible_child("loading");
}

void CatalogListArea::show_rows(const std::vector<Gtk::Widget*>& rows) {
  spinner_.stop();
  // The old rows go first, and a managed row that nobody else holds is freed by that, so the
  // vector has to bring new widgets.
  for (auto* child : rows_.get_children()) rows_.remove(*child);
  for (auto* row : rows) rows_.pack_start(*row, Gtk::PACK_SHRINK);
  rows_.show_all();
  set_visible_child("rows");
}

void CatalogListArea::show_empty(const UiText& text) {
  spinner_.stop();
  for (auto* child : rows_.get_children()) rows_.remove(*child);
  empty_.set_value(text);
  retry_.hide();
  // Drops the handler of an earlier failure, along with whatever it captured.
  retry_.set_on_pressed({});
  set_visible_child("empty");
}

void CatalogListArea::show_failed(const UiText& text, std::function<void()> retry) {
  // Has to come first: show_empty clears the handler and hides the button that the next two lines
  // set and show.
  show_empty(text);
  retry_.set_on_pressed(std::move(retry));
  retry_.show();
}

// Appends the buttons to the end of body, so the other content has to be packed before the call.
// The caller owns the returned frame.
std::unique_ptr<FormModalTemplate> finish_catalog_list(Gtk::Box& body, Gtk::Widget& add, Gtk::Widget& cancel,
                                                       UiText title) {
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  buttons->set_margin_top(12);
  buttons->pack_start(add, Gtk::PACK_SHRINK);
  buttons->pack_start(cancel, Gtk::PACK_SHRINK);
  body.pack_start(*buttons, Gtk::PACK_SHRINK);
  body.show_all();
  FormModalOptions frame;
  frame.title = std::move(title);
  frame.sizing = FormModalSizing{.max_width = 600, .min_width = 440, .min_height = 460};
  return std::make_unique<FormModalTemplate>(body, std::move(frame));
}

FormTextActionButton* catalog_delete_button(std::function<void()> on_pressed, UiText label) {
  auto* button =
      Gtk::make_managed<FormTextActionButton>(FormButtonOptions{.on_pressed = std::move(on_pressed),
                                                                .label = std::move(label),
                                                                .color = CssColor("#DC3545"),
                                                                .label_color = CssColor("#DC3545")});
  button->set_halign(Gtk::ALIGN_END);
  button->set_margin_top(16);
  return button;
}

Gtk::Widget* catalog_list_row(const char* icon, const std::string& title, const std::string& subtitle,
                              std::function<void()> on_click) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_relief(Gtk::RELIEF_NONE);
  // The whole line is the button's child, so a click anywhere on it, icon and texts included, runs
  // on_click.
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  set_widget_css(*image, "color: #1E88E5;");
  image->set_valign(Gtk::ALIGN_START);
  line->pack_start(*image, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(title), MyTextOptions{.font_weight = 600}),
                    Gtk::PACK_SHRINK);
  // Without a subtitle no second label is made, so the row has no blank line.
  if (!subtitle.empty()) {
    texts->pack_start(*Gtk::make_managed<MyText>(UiText::plain(subtitle),
                                                 MyTextOptions{.type = MyTextType::bodySmall, .muted = true}),
                      Gtk::PACK_SHRINK);
  }
  line->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  button->add(*line);
  button->signal_clicked().connect(std::move(on_click));
  return button;
}

// An absent time gives "-", so catalog_time_row still shows a value beside its caption.
std::string catalog_dialog_time(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "dd/MM/y HH:mm:ss") : std::string("-");
}

Gtk::Widget* catalog_time_row(const char* caption_key, const std::optional<DateTime>& time) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* label = Gtk::make_managed<MyText>(
      UiText::key(caption_key),
      MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600, .muted = true});
  // The caption keeps its 120 and wraps within it: the values of all rows
  // start in one column, each at its caption's first line.
  label->set_size_request(120, -1);
  // Cuts the label's natural width to about one character, which leaves the 120 requested above to
  // decide; otherwise a long caption would ask for more and push its value to the right.
  label->set_max_width_chars(1);
  label->set_xalign(0);
  label->set_valign(Gtk::ALIGN_START);
  row->pack_start(*label, Gtk::PACK_SHRINK);
  auto* value = Gtk::make_managed<MyText>(UiText::plain(catalog_dialog_time(time)),
                                          MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 500});
  value->set_xalign(0);
  value->set_valign(Gtk::ALIGN_START);
  row->pack_start(*value, Gtk::PACK_SHRINK);
  return row;
}

}  // namespace app
